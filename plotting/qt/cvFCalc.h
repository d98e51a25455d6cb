// The calculator window FCalc ("Calculator"): the widgets of its "Interpolation" and
// "Regression" groups over TCalc (plotting/cvCalc.h), which holds their values and handlers. A
// value written from code is shown with the widget's signals blocked; an edit typed by the user
// stores its text; a button runs its handler. Stays on top of the main window.
#pragma once
#include <string>

#include "platform/qt/FormRegistry.h"
#include "plotting/cvCalc.h"
#include "plotting/qt/cvToolWidgets.h"

// Its widgets are built at their first need or right after the main window's first paint.
class TFCalc : public TToolWidgets {
 public:
  explicit TFCalc(QWidget* Parent = nullptr);
  TCalc Model;

 protected:
  void showEvent(QShowEvent* Event) override;
  void changeEvent(QEvent* Event) override;
  void Build() override;
  void ShowOnWidget(const std::string& Name, const std::string& Value) override;

 private:
  // the calculator's controls as the gate's actions of the window "Calc"
  platform::TActionSource Actions_{"Calc"};
};

// The program's calculator, made by the main block with the other tool windows.
extern TFCalc* FCalc;
