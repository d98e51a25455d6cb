/*
 * Compares what is drawn with what should be drawn, at pixel level. A window grab is polled
 * against the widget's own rendering until both agree, while the curve check turns each graph's
 * numbers into pixel positions and tests the picture both ways: from curve to ink, then from ink
 * back to a curve. Helpers for ink and segment distance serve that check. Waits run the event loop
 * under one shared time limit, so painting and blinking go on meanwhile.
 */
#include "mainwindow/support/PictScreen.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "foundation/cvStr.h"
#include "plotting/cvGraph.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFPict.h"

namespace mwtest {

bool OnXcb() { return QGuiApplication::platformName() == "xcb"; }

namespace {

// A loaded machine may take seconds for what takes milliseconds alone.
constexpr int kScreenWaitMs = 20000;

// Window id 0 means the whole screen, so whatever covers W is grabbed too. The fixed format lets
// the result be compared directly with the widget's rendering.
QImage ScreenUnder(QWidget* W) {
  QScreen* S = W->screen() ? W->screen() : QGuiApplication::primaryScreen();
  const QPoint G = W->mapToGlobal(QPoint(0, 0));
  return S->grabWindow(0, G.x(), G.y(), W->width(), W->height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage OnScreen(QWidget* W) {
  if (!W) return QImage();
  QApplication::processEvents();
  if (!OnXcb()) return W->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Raised first, since a window lying above would appear in the grab and the comparison would not
  // settle.
  W->raise();
  W->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(W, kScreenWaitMs));
  // the X server has drawn what the window painted: the screen under it is its own rendering
  QImage Screen;
  // Each poll takes both images anew, so a repaint during the wait is followed. Screen is captured
  // by reference and keeps the latest grab.
  const bool Same = QTest::qWaitFor(
      [&] {
        QApplication::processEvents();
        const QImage Own = W->grab().toImage().convertToFormat(QImage::Format_RGB32);
        Screen = ScreenUnder(W);
        // (a window reaching past the screen's edge: its part on the screen)
        return Screen == Own.copy(QRect(QPoint(0, 0), Screen.size()));
      },
      kScreenWaitMs);
  // Running out of time only leaves a note; the caller still gets the last grab.
  if (!Same)
    std::fprintf(stderr, "OnScreen: after %d ms the screen under %s still differs from its painting\n",
                 kScreenWaitMs, W->objectName().toLocal8Bit().constData());
  return Screen;
}

bool Replayed(TFPict* W, int Times) {
  if (!W || !W->isVisible() || !W->State().BlinkTimerOn) return true;
  int Seen = 0, Last = W->State().Phase;
  const bool Done = QTest::qWaitFor(
      [&] {
        const int Now = W->State().Phase;
        // Phase counts modulo 4, so a step from 3 to 0 gives (0 - 3 + 4) % 4 = 1. Four full steps
        // between two polls would count as none.
        Seen += (Now - Last + 4) % 4;
        Last = Now;
        return Seen >= Times;
      },
      kScreenWaitMs);
  EXPECT_TRUE(Done) << "the picture window's blink replayed " << Seen << " of " << Times
                    << " times in " << kScreenWaitMs << " ms";
  return Done;
}

int Colours(const QImage& I, int Cap) {
  std::set<QRgb> c;
  for (int y = 0; y < I.height(); ++y)
    for (int x = 0; x < I.width(); ++x) {
      // The mask drops alpha, so pixels differing only there count as one colour.
      c.insert(I.pixel(x, y) & 0xFFFFFF);
      if (static_cast<int>(c.size()) >= Cap) return Cap;
    }
  return static_cast<int>(c.size());
}

namespace {

struct TPt {
  double x, y;
};

// Projects p on the segment and clamps to its ends. For a (0,0), b (10,0), p (13,4), t is 1.3,
// clamped to 1, and the distance is 5. A segment of zero length gives the distance to a.
double SegDist(const TPt& p, const TPt& a, const TPt& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, l = dx * dx + dy * dy;
  double t = l > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / l : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The threshold is on the sum over three channels: against white, grey 235 sums to 60 and is
// background, grey 234 sums to 63 and is ink.
bool Ink(QRgb c, QRgb Bk) {
  const int d = std::abs(qRed(c) - qRed(Bk)) + std::abs(qGreen(c) - qGreen(Bk)) +
                std::abs(qBlue(c) - qBlue(Bk));
  return d > 60;
}

// One graph in picture pixels, kept fractional until a sample is rounded.
struct TCurve {
  std::vector<TPt> Pts;
  double Marker = 0;  // the marker's radius in pixels
  TRect View;
  std::string Name;
};

}  // namespace

::testing::AssertionResult CurvesWhereValuesPutThem(const QImage& Pict, TPLOTTER& P,
                                                    bool Outside) {
  if (Pict.isNull()) return ::testing::AssertionFailure() << "no picture";
  if (!P.Gra) return ::testing::AssertionFailure() << "the plotter has no device";
  const uint32_t b = P.bkColor;
  // bkColor holds red in its lowest byte: 0xFF8040 gives red 64, green 128, blue 255.
  const QRgb Bk = qRgb(b & 0xFF, (b >> 8) & 0xFF, (b >> 16) & 0xFF);
  std::vector<TCurve> Curves;
  for (int32_t i = 1; i <= P.GraphCount(); ++i) {
    const TOneGraph& G = *P.Graph(i);
    // A graph with TimeIndex 0 belongs to every frame, others only to frame kT.
    if (!G.QViz || (G.TimeIndex != 0 && G.TimeIndex != P.kT) || G.N < 1) continue;
    // Must precede the reads of ViewRect and the pixel conversions below, which go by the view set
    // last.
    P.SetGraphView(G);
    TCurve C;
    C.Name = G.Name;
    C.View = P.Gra->ViewRect;
    C.Marker = G.MarkCh == '.' ? 0 : G.MarkSize * std::max(P.Gra->PixPerMmX, P.Gra->PixPerMmY);
    // The graph's arrays are read from index 1 to N.
    for (int32_t k = 1; k <= G.N; ++k)
      C.Pts.push_back({P.Gra->WXToPixR(G.AX[static_cast<size_t>(k)]),
                       P.Gra->WYToPixR(G.AY[static_cast<size_t>(k)])});
    Curves.push_back(std::move(C));
  }
  if (Curves.empty()) return ::testing::AssertionFailure() << "the plotter shows no graph";
  auto Inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < Pict.width() && y < Pict.height(); };
  // 1. Along every curve: ink within 2 pixels of each step of one pixel.
  int checked = 0;
  for (const TCurve& C : Curves) {
    int samples = 0, missed = 0;
    TPt first{0, 0};
    bool any = false;
    for (size_t k = 0; k < C.Pts.size(); ++k) {
      // The last point is paired with itself and gives one sample, so a graph of a single point is
      // checked too.
      const TPt a = C.Pts[k], e = k + 1 < C.Pts.size() ? C.Pts[k + 1] : a;
      // The length is truncated: 3.9 pixels give 3 steps of 1.3.
      const int n = std::max(1, static_cast<int>(std::hypot(e.x - a.x, e.y - a.y)));
      for (int s = 0; s < n; ++s) {
        const TPt p{a.x + (e.x - a.x) * s / n, a.y + (e.y - a.y) * s / n};
        const int px = static_cast<int>(std::lround(p.x)), py = static_cast<int>(std::lround(p.y));
        // Parts of a curve beyond its tile are not expected to show and are not counted.
        if (px < C.View.Left || px > C.View.Right || py < C.View.Top || py > C.View.Bottom) continue;
        if (!Inside(px, py)) continue;
        ++samples;
        bool found = false;
        for (int dy = -2; dy <= 2 && !found; ++dy)
          for (int dx = -2; dx <= 2 && !found; ++dx)
            found = Inside(px + dx, py + dy) && Ink(Pict.pixel(px + dx, py + dy), Bk);
        if (!found) {
          if (!any) first = p;
          any = true;
          ++missed;
        }
      }
    }
    if (samples == 0 && Outside) continue;
    if (samples == 0)
      return ::testing::AssertionFailure() << C.Name << ": no point of the curve inside its tile";
    ++checked;
    if (missed > 0)
      return ::testing::AssertionFailure()
             << C.Name << ": " << missed << " of " << samples
             << " steps along the curve without ink within 2 px, the first at (" << first.x
             << ", " << first.y << ")";
  }
  // Reached only with Outside, when every graph was passed over.
  if (checked == 0) return ::testing::AssertionFailure() << "no curve inside its tile";
  // 2. Coloured pixels inside the tiles, 12 pixels away from their edges (axes, ticks), lie on
  // some curve: within 2 pixels of its line, or within its marker around a point.
  int inked = 0;
  for (int y = 0; y < Pict.height(); ++y)
    for (int x = 0; x < Pict.width(); ++x) {
      if (!Ink(Pict.pixel(x, y), Bk)) continue;
      bool inTile = false, near = false;
      const TPt p{static_cast<double>(x), static_cast<double>(y)};
      for (const TCurve& C : Curves) {
        // With a tile from 100 to 300, only x from 112 to 288 is examined.
        if (x < C.View.Left + 12 || x > C.View.Right - 12 || y < C.View.Top + 12 ||
            y > C.View.Bottom - 12)
          continue;
        inTile = true;
        for (size_t k = 0; k < C.Pts.size() && !near; ++k) {
          const TPt& a = C.Pts[k];
          if (std::hypot(p.x - a.x, p.y - a.y) <= C.Marker + 2.5) near = true;
          else if (k + 1 < C.Pts.size() && SegDist(p, a, C.Pts[k + 1]) <= 2.5) near = true;
        }
        // One curve nearby is enough, whichever tile it belongs to.
        if (near) break;
      }
      if (!inTile) continue;
      ++inked;
      if (!near)
        return ::testing::AssertionFailure()
               << "ink at (" << x << ", " << y << ") is more than 2 px from every curve";
    }
  // Without this, a picture blank in the examined area could pass the second test.
  if (inked == 0) return ::testing::AssertionFailure() << "no ink inside the tiles";
  return ::testing::AssertionSuccess();
}

// Name follows the variable's value directly, so a directory needs its closing slash: "shots/" and
// "a" give shots/a.png.
void Shot(const std::string& Name) {
  const char* Dir = std::getenv("CORVESTA_SHOTS");
  if (!Dir || !*Dir) return;
  QApplication::processEvents();
  QTest::qWait(100);
  if (QScreen* S = QGuiApplication::primaryScreen())
    S->grabWindow(0).save(QString::fromStdString(std::string(Dir) + Name + ".png"));
}

}  // namespace mwtest
