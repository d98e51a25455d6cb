// What reaches the screen of the program's pictures: the screen's own pixels under a window (on
// a real X server), the curves of the plotter checked against the pixels their values give by
// the axes' own scale, and screenshots kept for a look when asked for.
#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <string>

class QWidget;
class TFPict;
class TPLOTTER;

namespace mwtest {

// True on a real X server (the xcb platform), where the screen's pixels are grabbed.
bool OnXcb();
// The pixels of window W (its client area) as they reach the screen: under xcb the window is
// raised and exposed and the screen under it grabbed once it shows what the window paints (or
// after a generous limit, with a note); elsewhere the widget renders itself.
QImage OnScreen(QWidget* W);
// Waits until the picture window's blink has replayed the picture Times times since the call
// (at once when its blink is off or it is hidden: nothing replays then). False after a generous
// limit, with a failure.
bool Replayed(TFPict* W, int Times = 1);
// The number of distinct colours of I, counted up to Cap.
int Colours(const QImage& I, int Cap = 3);
// Every graph the plotter shows in its current frame, checked in Pict (the client pixels of
// the window the plotter draws into): along each curve, computed from the graph's numbers by its
// tile and world windows, ink lies within 2 pixels; and every coloured pixel inside the tiles
// (away from the axes at their edges) lies within 2 pixels of some curve, or of a marker around
// a point. Fails when no graph is shown. With Outside, a graph whose every point lies beyond its
// tile (a level outside the window's range that another graph set) is passed over; at least one
// graph must still be checked.
::testing::AssertionResult CurvesWhereValuesPutThem(const QImage& Pict, TPLOTTER& P,
                                                    bool Outside = false);
// The whole screen saved as <$CORVESTA_SHOTS><Name>.png when that variable is set.
void Shot(const std::string& Name);

}  // namespace mwtest
