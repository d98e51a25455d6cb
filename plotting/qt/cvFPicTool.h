// The picture tool window FPicTool: the widgets of the tool's controls over TPicTool
// (plotting/cvPicTool.h), which holds their values and handlers. A value written from code is
// shown with the widget's signals blocked; a change by the user stores the value and runs the
// control's handler. The widgets are built at their first need (a control looked up or written,
// the window shown or measured) or by BuildWidgets; what was written to a control before is
// shown on it then, in the order it was written.
#pragma once
#include <functional>
#include <map>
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
  // The object a control's value belongs to now: the current curve, its plot area or a scale
  // window of it.
  platform::TShownObject ShownNow(const std::string& Control);
  // A change of the user's passed through the gate as the action (Name, Event). A control whose
  // value belongs to the current curve keeps the curve its first change was for while that
  // change waits for a job's end (the job's steps may make another curve current meanwhile),
  // until the user moves to another curve (TPicTool::UserMoves); its later changes replace that
  // one. True when it ran now.
  bool PassChange(const std::string& Name, const std::string& Event, const std::string& Kind,
                  std::function<void()> Act, QObject* Sender);
  // the tool's controls as the gate's actions of the window "PicTool"
  platform::TActionSource Actions_{"PicTool"};
  // (the fields follow the curve made current again after a kept change acted on another one,
  // the field the user is in too: what it shows was that curve's)
  bool Following_ = false;
  // (what each control's waiting change is for, with the user's moves counted then; the control
  // whose change passes the gate now)
  struct TTypedFor {
    platform::TShownObject Object;
    uint32_t Serial = 0;
    uint64_t Moves = 0;
  };
  std::map<std::string, TTypedFor> TypedFor_;
  std::string Passing_;
};
