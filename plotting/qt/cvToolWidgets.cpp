/*
 * Puts off building a tool window's controls until something needs them. Looking up a control,
 * showing the window and asking for its size hints all lead to BuildWidgets, which runs Build once
 * and then replays the values Show had queued.
 */
#include "plotting/qt/cvToolWidgets.h"

#include "platform/qt/QtCanvas.h"
#include "platform/qt/UserPlace.h"

QWidget* TToolWidgets::Control(const std::string& Name) const {
  const_cast<TToolWidgets*>(this)->BuildWidgets();
  const auto It = Ctl_.find(Name);
  return It == Ctl_.end() ? nullptr : It->second;
}

void TToolWidgets::BuildWidgets() {
  if (built_) return;
  // Set before Build, so a Control call made inside it does not start a second build.
  built_ = true;
  Build();
  for (const auto& [Name, Value] : std::exchange(pending_, {})) ShowOnWidget(Name, Value);
}

void TToolWidgets::setVisible(bool Visible) {
  if (Visible) BuildWidgets();
  QWidget::setVisible(Visible);
}

QSize TToolWidgets::sizeHint() const {
  const_cast<TToolWidgets*>(this)->BuildWidgets();
  return QWidget::sizeHint();
}

QSize TToolWidgets::minimumSizeHint() const {
  const_cast<TToolWidgets*>(this)->BuildWidgets();
  return QWidget::minimumSizeHint();
}

void TToolWidgets::Show(const std::string& Name, const std::string& Value) {
  if (!built_) {
    pending_.emplace_back(Name, Value);
    return;
  }
  // A field whose change by the user waits for the running job's end shows the user's value.
  if (Name.find('.') == std::string::npos)
    if (QWidget* W = Control(Name); W && !platform::ProgramMayWrite(*W, platform::QtStr(Value)))
      return;
  ShowOnWidget(Name, Value);
}
