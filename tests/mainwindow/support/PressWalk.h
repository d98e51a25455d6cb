// What a user can press in the program, taken from its windows: every named button of every
// sheet (the hidden inner sheets of a tab's page controls too, the panels the Texts tab's "CTRL"
// list shows) and every menu item, grouped by
// the main window's tabs, the main window's frame and the program's other top-level windows;
// and a press made as a user makes it (the window shown, the sheets clicked to the front, the
// menu opened and its item clicked).
#pragma once
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace presswalk {

// A button or a menu item, found again by its window's and its own name (a restart makes the
// controls anew). Text: a menu item's caption (for the messages).
struct TPress {
  std::string Window;
  std::string Name;
  bool Item = false;
  std::string Text;
};

// The groups of the walk: the main window's tabs by their sheet names, "Corvesta" (its frame,
// what lies outside the tabs), then the other top-level windows by name.
std::vector<std::string> Units();

// Every named button and menu item of a group, in the order of the windows' children.
std::vector<TPress> Presses(const std::string& Unit);

// The top-level window of that name (nullptr when none).
QWidget* Window(const std::string& Name);

// The control of a press (nullptr when the program has none now).
QObject* Find(const TPress& P);

// Brings P before the user and presses it: its window shown (Open opens a window that is not),
// its tab and inner sheets clicked to the front (a Texts tab's panel shown through "CTRL"), a
// menu item's menu opened; false (nothing pressed) when the control stays hidden or disabled.
bool Press(const TPress& P, const std::string& Unit);

// Closes the popups and modal dialogs a press opened, also from inside a nested loop; paused
// while a press opens a menu itself.
class TCloser {
 public:
  TCloser();
  ~TCloser();
  TCloser(const TCloser&) = delete;
  TCloser& operator=(const TCloser&) = delete;
  void Start();
  void Stop();

 private:
  struct TImpl;
  TImpl* impl_;
};

// The closer in use (Press pauses it around its own menu).
TCloser*& ActiveCloser();

}  // namespace presswalk
