#include "platform/qt/QtClipboard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include "platform/CodePage.h"

namespace platform {

namespace {
QClipboard* SystemClipboard() {
  return QGuiApplication::instance() ? QGuiApplication::clipboard() : nullptr;
}

// CR LF, CR and LF all become CR LF.
std::string ToCrLf(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 16);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += "\r\n";
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else if (s[i] == '\n') {
      out += "\r\n";
    } else {
      out += s[i];
    }
  }
  return out;
}

// CR LF and CR become LF.
std::string ToLf(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      out += '\n';
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}
}  // namespace

std::string QtClipboard::Text() const {
  QClipboard* cb = SystemClipboard();
  if (!cb) return {};
  // (a line or paragraph separator is a line break, as the code page has no such character)
  QString t = cb->text();
  t.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
  t.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
  const QByteArray utf8 = t.toUtf8();
  return ToCrLf(Utf8ToCp1251(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size()))));
}

void QtClipboard::SetText(const std::string& text) {
  QClipboard* cb = SystemClipboard();
  if (!cb) return;
  cb->setText(QString::fromStdString(Cp1251ToUtf8(ToLf(text))));
}

bool QtClipboard::HasSpreadsheet() const {
  QClipboard* cb = SystemClipboard();
  if (!cb) return false;
  const QMimeData* md = cb->mimeData();
  return md && md->hasText() && md->text().contains(QLatin1Char('\t'));
}

namespace {
// A paste key in a text field with no text on the clipboard changes nothing (the field's own
// paste would delete its selected text).
class TEmptyPasteGuard : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* O, QEvent* E) override {
    if (E->type() != QEvent::KeyPress || !O->isWidgetType()) return false;
    auto* k = static_cast<QKeyEvent*>(E);
    if (!k->matches(QKeySequence::Paste)) return false;
    QLineEdit* e = qobject_cast<QLineEdit*>(O);
    if (auto* c = qobject_cast<QComboBox*>(O); !e && c) e = c->lineEdit();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(O); !e && s)
      e = s->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (!e || e->isReadOnly()) return false;
    QClipboard* cb = SystemClipboard();
    if (cb && !cb->text(QClipboard::Clipboard).isEmpty()) return false;
    k->accept();
    return true;
  }
};
}  // namespace

void RefuseEmptyPastes(QApplication& App) { App.installEventFilter(new TEmptyPasteGuard(&App)); }

void InstallQtClipboard() {
  static QtClipboard clipboard;
  SetClipboardService(&clipboard);
}

}  // namespace platform
