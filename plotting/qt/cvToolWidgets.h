// A tool window whose widgets are built at their first need (a control looked up or written, the
// window shown or measured) or by BuildWidgets; what was written to a control before is shown on
// it then, in the order it was written.
#pragma once
#include <QWidget>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TToolWidgets : public QWidget {
 public:
  using QWidget::QWidget;
  // The widget of a control by name (nullptr: none); builds the widgets first.
  QWidget* Control(const std::string& Name) const;
  // Builds the widgets now (once).
  void BuildWidgets();
  bool WidgetsBuilt() const { return built_; }
  void setVisible(bool Visible) override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  // The controls by name, filled by Build.
  std::map<std::string, QWidget*> Ctl_;
  // Makes the widgets.
  virtual void Build() = 0;
  // Writes a value to a built control.
  virtual void ShowOnWidget(const std::string& Name, const std::string& Value) = 0;
  // Writes a value to a control now, or once the widgets are built; a field whose change by the
  // user waits for the running job's end is left as the user has it (platform::ProgramMayWrite).
  void Show(const std::string& Name, const std::string& Value);

 private:
  bool built_ = false;
  std::vector<std::pair<std::string, std::string>> pending_;
};
