/*
 * Answers the program's requests for a file, a colour or a font with modal Qt dialogs. Each
 * handler first refuses calls from outside the GUI thread, then converts the request to Qt's
 * types, runs the dialog above the window that asked, and converts the choice back. An empty
 * optional means that nothing was chosen, and callers cannot tell a refusal from a cancel. The
 * handlers are reached only after InstallQtDialogs has registered them.
 */
#include "platform/qt/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QThread>
#include <cstdio>

#include "platform/CodePage.h"
#include "platform/qt/FormRegistry.h"
#include "platform/FileErr.h"
#include "platform/MsgBox.h"
#include "platform/qt/QtMsgBox.h"

namespace platform {

namespace {

QString ToQt(const std::string& Cp1251) { return QString::fromStdString(Cp1251ToUtf8(Cp1251)); }
QString SysQt(const std::string& Name) { return QString::fromStdString(SysPath(Name)); }

// Also false while no application object exists, so a dialog asked for too early is refused
// instead of being built.
bool OnGuiThread() {
  const QCoreApplication* A = QCoreApplication::instance();
  return A && QThread::currentThread() == A->thread();
}

std::string Trimmed(const std::string& S) {
  const size_t a = S.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  // At least one character is not a space here, so find_last_not_of finds a position at or after
  // a.
  return S.substr(a, S.find_last_not_of(' ') - a + 1);
}

std::optional<std::string> QtOpenFile(const TFileAsk& Ask) {
  if (!OnGuiThread()) {
    std::fprintf(stderr, "[open file] %s: %s (cancelled: asked outside the GUI thread)\n",
                 Cp1251ToUtf8(Ask.Title).c_str(), Cp1251ToUtf8(Ask.FileName).c_str());
    return std::nullopt;
  }
  QFileDialog D(ModalBoxOwner());
  KeepOnTopWhenShown(D);
  D.setAcceptMode(QFileDialog::AcceptOpen);
  D.setFileMode(Ask.Folder ? QFileDialog::Directory : QFileDialog::AnyFile);
  // The folder shown first is always set: left alone, Qt opens the folder of the last dialog of
  // the process (or of an earlier session, from its own settings file).
  const QString initial = Ask.InitialDir.empty() ? QDir::currentPath() : SysQt(Ask.InitialDir);
  if (Ask.Folder) {
    D.setOption(QFileDialog::ShowDirsOnly);
    D.setDirectory(initial);
  }
  if (!Ask.Title.empty()) D.setWindowTitle(ToQt(Ask.Title));
  const QStringList filters = QtNameFilters(Ask.Filter);
  if (!filters.isEmpty()) {
    D.setNameFilters(filters);
    // FilterIndex counts from 1, so 1 selects filters[0]; a value outside the list leaves Qt's own
    // choice.
    if (Ask.FilterIndex >= 1 && Ask.FilterIndex <= filters.size())
      D.selectNameFilter(filters[Ask.FilterIndex - 1]);
  }
  // A preset name with a folder opens that folder (a relative one below the current folder); a
  // bare name opens the initial folder.
  const std::string sys = SysPath(Ask.FileName);
  // With the current folder /work, "maps/a.txt" becomes /work/maps/a.txt and opens /work/maps,
  // while "a.txt" is only filled in as the name in the initial folder.
  const bool hasFolder = sys.find('/') != std::string::npos;
  if (!hasFolder) D.setDirectory(initial);
  if (!Ask.FileName.empty())
    D.selectFile(hasFolder ? QDir::current().absoluteFilePath(QString::fromStdString(sys))
                           : QString::fromStdString(sys));
  // The lambda limits the life of the TLoopTurn to the dialog's own event loop, so it has ended
  // before the message box below can open.
  const int rc = [&] {
    const TLoopTurn turn;
    return D.exec();
  }();
  if (rc != QDialog::Accepted || D.selectedFiles().isEmpty()) return std::nullopt;

  const std::string chosen = D.selectedFiles().front().toStdString();
  const std::string name = FromSysPath(chosen);
  // The name must survive the way into the program's form and back unchanged. If a character is
  // lost or altered, the name would point to a different file or to none, so it is refused.
  if (SysPath(name) != chosen) {
    ShowMsgBox(Utf8ToCp1251("Имя файла нельзя использовать в программе "
                            "(символы вне кодовой страницы 1251 или \"\\\"):\n") +
                   name,
               "Corvesta");
    return std::nullopt;
  }
  return name;
}

std::optional<uint32_t> QtColor(uint32_t Color) {
  if (!OnGuiThread()) {
    std::fprintf(stderr, "[colour] %06X (cancelled: asked outside the GUI thread)\n",
                 static_cast<unsigned>(Color & 0xFFFFFF));
    return std::nullopt;
  }
  // The colour holds red in the lowest byte, then green, then blue: 0x3264C8 is red 0xC8, green
  // 0x64, blue 0x32. The return below packs it in the same order, with the top byte 0.
  QColorDialog D(QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF),
                 ModalBoxOwner());
  KeepOnTopWhenShown(D);
  // Declared in the if statement, the TLoopTurn lives while exec runs and ends with that
  // statement.
  if (const TLoopTurn turn; D.exec() != QDialog::Accepted) return std::nullopt;
  const QColor C = D.selectedColor();
  return static_cast<uint32_t>(C.red()) | static_cast<uint32_t>(C.green()) << 8 |
         static_cast<uint32_t>(C.blue()) << 16;
}

std::optional<TFont> QtFont(const TFont& Font) {
  if (!OnGuiThread()) {
    std::fprintf(stderr, "[font] %s (cancelled: asked outside the GUI thread)\n",
                 Cp1251ToUtf8(Font.Name).c_str());
    return std::nullopt;
  }
  QFont F(ToQt(Font.Name));
  // Qt does not accept a point size of 0 or less, so such a font is shown at 10 points.
  F.setPointSize(Font.Size > 0 ? Font.Size : 10);
  F.setBold(Font.Style & fsBold);
  F.setItalic(Font.Style & fsItalic);
  F.setUnderline(Font.Style & fsUnderline);
  F.setStrikeOut(Font.Style & fsStrikeOut);
  QFontDialog D(F, ModalBoxOwner());
  KeepOnTopWhenShown(D);
  if (const TLoopTurn turn; D.exec() != QDialog::Accepted) return std::nullopt;
  const QFont C = D.selectedFont();
  TFont R = Font;  // colour, character set and resolution stay
  R.Name = Utf8ToCp1251(C.family().toStdString());
  // pointSize() is -1 for a font sized in pixels; the old size is kept then.
  R.Size = C.pointSize() > 0 ? C.pointSize() : Font.Size;
  R.Style = static_cast<uint8_t>((C.bold() ? fsBold : 0) | (C.italic() ? fsItalic : 0) |
                                 (C.underline() ? fsUnderline : 0) |
                                 (C.strikeOut() ? fsStrikeOut : 0));
  return R;
}

}  // namespace

// Splits the text at each bar, then reads the parts in pairs of description and masks. A last
// description without a partner is left out.
QStringList QtNameFilters(const std::string& Filter) {
  QStringList out;
  if (Filter.empty()) return out;
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t bar = Filter.find('|', from);
    parts.push_back(Filter.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string masks, word;
    // The added semicolon ends the last mask, so no extra step is needed after the loop. Empty
    // pieces vanish: "*.a;; *.b" gives "*.a *.b".
    for (const char c : parts[i + 1] + ";") {
      if (c != ';' && c != ' ') {
        word += c;
      } else if (!word.empty()) {
        masks += (masks.empty() ? "" : " ") + word;
        word.clear();
      }
    }
    if (masks.empty()) continue;
    const std::string desc = Trimmed(parts[i]);
    // "Maps (*.map)" already ends in "(*.map)" and stays as it is, while "Maps" gets the brackets
    // added. Without a description the bare masks are the filter.
    const std::string shown = "(" + masks + ")";
    std::string f;
    if (desc.empty())
      f = masks;
    else if (desc.size() > shown.size() &&
             desc.compare(desc.size() - shown.size(), std::string::npos, shown) == 0)
      f = desc;
    else
      f = desc + " (" + masks + ")";
    out << ToQt(f);
  }
  return out;
}

void InstallQtDialogs() {
  SetFileDialogHandler(QtOpenFile);
  SetColorDialogHandler(QtColor);
  SetFontDialogHandler(QtFont);
}

}  // namespace platform
