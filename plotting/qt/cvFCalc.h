// The calculator window FCalc ("Calculator"): the widgets of its "Interpolation" and
// "Regression" groups over TCalc (plotting/cvCalc.h), which holds their values and handlers. A
// value written from code is shown with the widget's signals blocked; an edit typed by the user
// stores its text; a button runs its handler. Stays on top of the main window.
#pragma once
#include <QWidget>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "plotting/cvCalc.h"

class TFCalc : public QWidget {
 public:
  explicit TFCalc(QWidget* Parent = nullptr);
  TCalc Model;
  // The widget of a control by name (nullptr: none); builds the widgets first.
  QWidget* Control(const std::string& Name) const;
  // Builds the widgets now (once): at their first need (a control looked up, the window shown or
  // measured) or right after the window's first paint; what was written to a control before is
  // shown on it then, in order.
  void BuildWidgets();
  bool WidgetsBuilt() const { return built_; }
  void setVisible(bool Visible) override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void showEvent(QShowEvent* Event) override;

 private:
  std::map<std::string, QWidget*> Ctl_;
  bool built_ = false;
  std::vector<std::pair<std::string, std::string>> pending_;
  void Show(const std::string& Name, const std::string& Value);
};

// The program's calculator, made by the main block with the other tool windows.
extern TFCalc* FCalc;
