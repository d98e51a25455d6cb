// The picture tool window FPicTool: the widgets of the tool's controls over TPicTool
// (plotting/cvPicTool.h), which holds their values and handlers. A value written from code is
// shown with the widget's signals blocked; a change by the user stores the value and runs the
// control's handler. The widgets are built at their first need (a control looked up or written,
// the window shown or measured) or by BuildWidgets; what was written to a control before is
// shown on it then, in the order it was written.
#pragma once
#include <QWidget>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "plotting/cvPicTool.h"

class TFPict;

class TFPicTool : public QWidget {
 public:
  explicit TFPicTool(QWidget* Parent = nullptr);

  TPicTool Model;
  // The widget of a control by name (nullptr: none); builds the widgets first.
  QWidget* Control(const std::string& Name) const;
  // Builds the widgets now (once).
  void BuildWidgets();
  bool WidgetsBuilt() const { return built_; }
  void setVisible(bool Visible) override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Binds the tool to the plotter and the picture window.
  void Attach(TPLOTTER* Plotter, TFPict* Pict);

 protected:
  void showEvent(QShowEvent* Event) override;
  void hideEvent(QHideEvent* Event) override;

 private:
  std::map<std::string, QWidget*> Ctl_;
  bool built_ = false;
  // what was written to the controls before the widgets were built
  std::vector<std::pair<std::string, std::string>> pending_;
  void Build();
  void Show(const std::string& Name, const std::string& Value);
  void LoadStyleItems();
};
