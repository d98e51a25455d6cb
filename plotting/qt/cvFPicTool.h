// The picture tool window FPicTool: the widgets of the tool's controls over TPicTool
// (plotting/cvPicTool.h), which holds their values and handlers. A value written from code is
// shown with the widget's signals blocked; a change by the user stores the value and runs the
// control's handler. The widgets are built at their first need (a control looked up or written,
// the window shown or measured) or by BuildWidgets; what was written to a control before is
// shown on it then, in the order it was written.
#pragma once
#include <string>

#include "platform/qt/FormRegistry.h"
#include "plotting/cvPicTool.h"
#include "plotting/qt/cvToolWidgets.h"

class TFPict;

class TFPicTool : public TToolWidgets {
 public:
  explicit TFPicTool(QWidget* Parent = nullptr);

  TPicTool Model;
  // Binds the tool to the plotter and the picture window.
  void Attach(TPLOTTER* Plotter, TFPict* Pict);

 protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;
  void Build() override;
  void ShowOnWidget(const std::string& Name, const std::string& Value) override;

 private:
  void LoadStyleItems();
  // the tool's controls as the gate's actions of the window "PicTool"
  platform::TActionSource Actions_{"PicTool"};
  // (the fields follow the curve made current again after a kept change acted on another one,
  // the field the user is in too: what it shows was that curve's)
  bool Following_ = false;
};
