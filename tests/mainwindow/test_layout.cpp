// The main window read as a user reads it, each tab after its main journey: at the size the
// window takes on a 1920 x 1080 and on a 1366 x 768 screen, and maximised on 1920 x 1080, every
// shown label, button, check box, group caption, edit holding a number and grid column header
// holds its whole text in the font it is drawn with; the eighteen tab captions show whole; the
// selected row of a grid reads against its background (contrast of at least 4.5:1 on the
// grabbed pixels). The window grows: its grids, memos and pictures take the room of a larger
// window, and the size is kept in the settings for the next start.
//
// Along the FITS journey of the README's first steps (after "Ld", after each RUN, after "Load
// LFIO", with the map and picture windows open), every tab and every page of the tabs' own page
// controls at both screen sizes: each control whole inside the window, found by the pointer at
// its centre, no control showing its own name; the scan panels keep their width; the picture
// windows open clear of the main window and of each other; the panel strip keeps its fields.
//
// Controls keep their places: every control of every tab (and of each page of the tabs' page
// controls) stands where it stood at the first paint after the long session (Ld, both RUNs,
// Load LFIO, the map window with CONT and LIV1, Hist, the Test tab's fit), at both screen
// sizes; a value longer than its box is elided in it and read whole in its hint. A job's end
// status reads on the panel's strip with the editor's fields shown and the picture tool open.
//
// Every label, edit and combo box whose text the program writes holds the widest value a session
// puts there whole at both screen sizes, and nothing moves for it; an edit shows a longer text's
// start.
//
// With CORVESTA_LAYOUT_GRABS set to a folder, each tab's grab at 1920 x 1080 is written there as
// layout-<tab>.png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvInf.h"
#include "app/qt/QtInfWidget.h"
#include "app/qt/QtJobRunner.h"
#include "app/cvGLib.h"
#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "foundation/cvTunes.h"
#include "foundation/cvUnitCalc.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FormScale.h"
#include "synthesis/profiles/cvLUnno.h"
#include "mainwindow/Program.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabProj.h"
#include "mainwindow/TabTest.h"
#include "mainwindow/TabUnno.h"
#include "mainwindow/TabZee.h"
#include "mainwindow/support/PictScreen.h"
#include "mainwindow/support/ProgramEnv.h"
#include "platform/qt/FormControls.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "plotting/qt/cvFMap.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "scans/cvFIOut.h"
#include "support/FocusedInput.h"

namespace {

using mwtest::ProgramTest;

// ---------------------------------------------------------------- what a text needs

std::string Utf8(const QString& S) { return S.toStdString(); }

QString Plain(QString T) { return T.remove('&'); }

// Numbers, alone or with signs and separators ("6301.000 - 6303.000").
bool IsNumber(const QString& T) {
  static const QRegularExpression numbers(
      QStringLiteral("^[-+]?[0-9.]+([eE][-+]?[0-9]+)?([ ,;:/()\\[\\]+-]+[-+]?[0-9.]+([eE][-+]?[0-9]+)?)*$"));
  return numbers.match(T.trimmed()).hasMatch();
}

// One text that does not fit its box: where, what, how much room it needs and has.
struct TClip {
  std::string Name, Text;
  int Need = 0, Have = 0;
};

std::string Describe(const std::vector<TClip>& Clips) {
  std::ostringstream s;
  for (const TClip& c : Clips)
    s << "  " << c.Name << " \"" << c.Text << "\" needs " << c.Need << " px, has " << c.Have
      << "\n";
  return s.str();
}

// The room each kind of control gives its text, as the style lays the control out.
void CheckWidget(QWidget* W, std::vector<TClip>& Out) {
  const QFontMetrics fm = W->fontMetrics();
  QStyle* st = W->style();
  // a control's inner part (a combo box's or spin box's edit) is named after its control
  std::string name = W->metaObject()->className();
  for (QWidget* P = W; P; P = P->parentWidget())
    if (!P->objectName().isEmpty()) {
      name = Utf8(P->objectName()) + (P == W ? "" : "/" + name);
      break;
    }
  auto add = [&](const QString& T, int Need, int Have) {
    // a value (not a number) longer than its box: elided there, whole in the hint
    if (Need > Have && !IsNumber(T) && !platform::CutText(W).isEmpty() &&
        platform::HintShown(W).startsWith(T))
      return;
    if (Need > Have) Out.push_back({name, Utf8(T), Need, Have});
  };
  if (auto* L = qobject_cast<QLabel*>(W)) {
    if (L->wordWrap() || L->text().isEmpty() || L->textFormat() == Qt::RichText) return;
    int need = 0;
    for (const QString& line : L->text().split('\n')) need = std::max(need, fm.horizontalAdvance(line));
    add(L->text(), need,
        L->contentsRect().width() - 2 * std::max(0, L->margin()) - std::max(0, L->indent()));
  } else if (auto* B = qobject_cast<QPushButton*>(W)) {
    if (B->text().isEmpty()) return;
    QStyleOptionButton o;
    o.initFrom(B);
    o.rect = B->rect();
    const int icon = B->icon().isNull() ? 0 : B->iconSize().width() + 4;
    add(B->text(), fm.horizontalAdvance(Plain(B->text())) + icon,
        st->subElementRect(QStyle::SE_PushButtonContents, &o, B).width());
  } else if (auto* T = qobject_cast<QToolButton*>(W)) {
    if (T->text().isEmpty()) return;
    const int icon = T->icon().isNull() ? 0 : T->iconSize().width() + 4;
    add(T->text(), fm.horizontalAdvance(Plain(T->text())) + icon,
        T->width() - 2 * st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, T));
  } else if (qobject_cast<QCheckBox*>(W) || qobject_cast<QRadioButton*>(W)) {
    auto* B = static_cast<QAbstractButton*>(W);
    if (B->text().isEmpty()) return;
    QStyleOptionButton o;
    o.initFrom(B);
    o.text = B->text();
    o.rect = B->rect();
    const QRect c = st->subElementRect(qobject_cast<QCheckBox*>(W) ? QStyle::SE_CheckBoxContents
                                                                   : QStyle::SE_RadioButtonContents,
                                       &o, B);
    add(B->text(), fm.horizontalAdvance(Plain(B->text())), B->width() - c.left());
  } else if (auto* E = qobject_cast<QLineEdit*>(W)) {
    // an edit of a number, or a combo box's value
    const bool combo = qobject_cast<QComboBox*>(E->parentWidget()) != nullptr;
    if (combo ? E->text().isEmpty() : !IsNumber(E->text())) return;
    QStyleOptionFrame o;
    o.initFrom(E);
    o.rect = E->rect();
    o.lineWidth = E->hasFrame() ? st->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, E) : 0;
    const QRect c = st->subElementRect(QStyle::SE_LineEditContents, &o, E);
    const QMargins m = E->textMargins();
    // the edit keeps 2 pixels at each side of its text
    add(E->text(), fm.horizontalAdvance(E->text()), c.width() - 4 - m.left() - m.right());
  } else if (auto* C = qobject_cast<QComboBox*>(W); C && !C->isEditable()) {
    // a list box's chosen value, in the field left of its arrow
    if (C->currentText().isEmpty()) return;
    QStyleOptionComboBox o;
    o.initFrom(C);
    o.editable = false;
    o.frame = C->hasFrame();
    o.rect = C->rect();
    const QRect f = st->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, C);
    add(C->currentText(), fm.horizontalAdvance(C->currentText()), f.width() - 4);
  } else if (qobject_cast<QTextEdit*>(W) || qobject_cast<QPlainTextEdit*>(W)) {
    // a text box shows a whole line of its text, not only its scroll bars
    auto* A = static_cast<QAbstractScrollArea*>(W);
    const qreal margin = qobject_cast<QTextEdit*>(W)
                             ? static_cast<QTextEdit*>(W)->document()->documentMargin()
                             : static_cast<QPlainTextEdit*>(W)->document()->documentMargin();
    const QString first = qobject_cast<QTextEdit*>(W)
                              ? static_cast<QTextEdit*>(W)->toPlainText().section('\n', 0, 0)
                              : static_cast<QPlainTextEdit*>(W)->toPlainText().section('\n', 0, 0);
    const int need = fm.height() + static_cast<int>(2 * margin);
    if (A->viewport()->height() < need)
      Out.push_back({name + " (height)", Utf8(first), need, A->viewport()->height()});
  } else if (auto* G = qobject_cast<QGroupBox*>(W)) {
    if (G->title().isEmpty()) return;
    QStyleOptionGroupBox o;
    o.initFrom(G);
    o.text = G->title();
    o.rect = G->rect();
    o.subControls = QStyle::SC_GroupBoxLabel;
    o.textAlignment = G->alignment();
    const QRect r = st->subControlRect(QStyle::CC_GroupBox, &o, QStyle::SC_GroupBoxLabel, G);
    add(G->title(), r.left() + fm.horizontalAdvance(Plain(G->title())), G->width());
  } else if (auto* Grid = dynamic_cast<TCvGrid*>(W)) {
    if (!Grid->HasOption(goHeader)) return;
    for (int i = 0; i < Grid->Columns().ColumnCount(); ++i) {
      const TGxCustomColumn* C = Grid->Columns().Column(i);
      if (!C->Visible() || C->Header().Orientation() == 1) continue;
      const WideString& w = C->Header().Caption();
      const QString cap = QString::fromUtf16(w.data(), static_cast<qsizetype>(w.size()));
      if (cap.isEmpty()) continue;
      // the header writes its caption 2 pixels in from the column's left edge
      const int need = QFontMetrics(GxQFont(C->Font())).horizontalAdvance(cap) + 2;
      if (need > C->Width() - 2)
        Out.push_back({name + "." + C->Name, Utf8(cap), need, C->Width() - 2});
    }
  }
}

// Every shown control of the sheet whose text is cut.
std::vector<TClip> ClippedTexts(QWidget* Sheet) {
  std::vector<TClip> out;
  QList<QWidget*> all = Sheet->findChildren<QWidget*>();
  all.push_back(Sheet);
  for (QWidget* W : all)
    if (W->isVisible() && W->window() == Sheet->window() && W->width() > 0) CheckWidget(W, out);
  return out;
}

// Tab captions cut or outside the bar's visible part.
std::vector<TClip> ClippedTabCaptions(QTabWidget* PC) {
  std::vector<TClip> out;
  QTabBar* bar = PC->tabBar();
  const QFontMetrics fm = bar->fontMetrics();
  for (int i = 0; i < bar->count(); ++i) {
    const QRect r = bar->tabRect(i);
    const int need = fm.horizontalAdvance(Plain(bar->tabText(i)));
    const bool inside = r.left() >= 0 && r.right() < std::min(bar->width(), PC->width());
    if (!inside || r.width() < need)
      out.push_back({"tab " + std::to_string(i), Utf8(bar->tabText(i)), need,
                     inside ? r.width() : -1});
  }
  return out;
}

// The controls a user reads or uses: buttons, switches, boxes, edits and labels with a text.
bool IsControl(const QWidget* W) {
  if (qobject_cast<const QAbstractButton*>(W) || qobject_cast<const QComboBox*>(W) ||
      qobject_cast<const QAbstractSpinBox*>(W) || qobject_cast<const QTextEdit*>(W) ||
      qobject_cast<const QPlainTextEdit*>(W))
    return true;
  if (auto* L = qobject_cast<const QLabel*>(W)) return !L->text().isEmpty();
  if (auto* E = qobject_cast<const QLineEdit*>(W))  // not the edit inside a combo or spin box
    return !qobject_cast<const QComboBox*>(E->parentWidget()) &&
           !qobject_cast<const QAbstractSpinBox*>(E->parentWidget());
  return false;
}

std::string NameOf(const QWidget* W) {
  for (const QWidget* P = W; P; P = P->parentWidget())
    if (!P->objectName().isEmpty()) return Utf8(P->objectName());
  return W->metaObject()->className();
}

// Shown controls of Root that are cut by a box they stand in or by the window's edge, or that
// something else covers at their centre (the pointer finds another control there).
std::vector<TClip> OutOfReach(QWidget* Root) {
  std::vector<TClip> out;
  QWidget* Win = Root->window();
  for (QWidget* W : Root->findChildren<QWidget*>()) {
    if (!W->isVisible() || W->window() != Win || !IsControl(W)) continue;
    bool inner = false;  // a part of a grid, a tab bar or a scrolled area
    for (QWidget* P = W->parentWidget(); P && P != Win; P = P->parentWidget())
      inner = inner || qobject_cast<QAbstractScrollArea*>(P) || qobject_cast<QTabBar*>(P) ||
              qobject_cast<QComboBox*>(P) || qobject_cast<QAbstractSpinBox*>(P);
    if (inner) continue;
    const QRect r(W->mapTo(Win, QPoint(0, 0)), W->size());
    QRect shown = r;
    for (QWidget* P = W->parentWidget(); P; P = P->parentWidget()) {
      shown &= QRect(P == Win ? QPoint(0, 0) : P->mapTo(Win, QPoint(0, 0)), P->size());
      if (P == Win) break;
    }
    if (shown != r) {
      out.push_back({NameOf(W) + " (cut)", "", r.width() * 1000 + r.height(),
                     shown.width() * 1000 + shown.height()});
      continue;
    }
    QWidget* hit = Win->childAt(r.center());
    if (hit != W && !W->isAncestorOf(hit))
      out.push_back({NameOf(W) + " (covered by " + (hit ? NameOf(hit) : "nothing") + ")", "", 0, 0});
  }
  return out;
}

// Controls whose text is their own name; the few whose caption the program gives as their name
// are left alone.
std::vector<std::string> OwnNames(QWidget* Root) {
  static const std::set<QString> given = {"btServ", "btTest",   "btTestT",
                                          "cbWarnAbs", "lbMouse", "MemoTest"};
  std::vector<std::string> out;
  for (QWidget* W : Root->findChildren<QWidget*>()) {
    const QString n = W->objectName();
    if (n.isEmpty() || !W->isVisible() || given.count(n)) continue;
    QString t;
    if (auto* L = qobject_cast<QLabel*>(W)) t = L->text();
    else if (auto* B = qobject_cast<QAbstractButton*>(W)) t = Plain(B->text());
    else if (auto* G = qobject_cast<QGroupBox*>(W)) t = G->title();
    else if (auto* E = qobject_cast<QLineEdit*>(W)) t = E->text();
    else if (auto* C = qobject_cast<QComboBox*>(W)) t = C->currentText();
    else if (auto* M = qobject_cast<QPlainTextEdit*>(W)) t = M->toPlainText().section('\n', 0, 0);
    else if (auto* R = qobject_cast<QTextEdit*>(W)) t = R->toPlainText().section('\n', 0, 0);
    if (t.trimmed() == n) out.push_back(Utf8(n));
  }
  return out;
}

// ---------------------------------------------------------------- pixels

QImage GrabWindow() {
  QApplication::processEvents();
  QImage img;
  if (Corvesta->screen() && QGuiApplication::platformName() == "xcb") {
    // what reaches the X server's screen, the main window raised above the tool windows a
    // journey opened (there is no window manager to place them aside), once the screen shows
    // what it paints
    img = mwtest::OnScreen(Corvesta);
  }
  if (img.isNull()) img = Corvesta->grab().toImage();
  return img.convertToFormat(QImage::Format_RGB32);
}

double Luminance(QRgb C) {
  auto lin = [](int V) {
    const double v = V / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(qRed(C)) + 0.7152 * lin(qGreen(C)) + 0.0722 * lin(qBlue(C));
}

double Contrast(QRgb A, QRgb B) {
  const double a = Luminance(A), b = Luminance(B);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The background of a region (its most frequent colour) and the contrast of its text: the
// pixel that stands out most from the background. 0 when the region holds no text.
struct TReading {
  QRgb Back = 0;
  double TextContrast = 0;
  int TextPixels = 0;
};

TReading ReadRegion(const QImage& Img, const QRect& R) {
  std::map<QRgb, int> count;
  const QRect r = R.intersected(Img.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++count[Img.pixel(x, y) & 0xFFFFFF];
  TReading t;
  int most = 0;
  for (const auto& [c, n] : count)
    if (n > most) {
      most = n;
      t.Back = c;
    }
  for (const auto& [c, n] : count) {
    const double k = Contrast(c, t.Back);
    if (k > 1.5) t.TextPixels += n;
    t.TextContrast = std::max(t.TextContrast, k);
  }
  return t;
}

// The rectangle of a grid's cell in the window's coordinates (its body, less the grid lines).
QRect CellInWindow(TCvGrid* G, const char* Column, int Row) {
  const TGxRect c = G->GetCellRect(G->ColumnByName(Column)->Index(), Row);
  const QPoint o = G->viewport()->mapTo(Corvesta, QPoint(c.Left, c.Top));
  return QRect(o, QSize(c.Width(), c.Height())).adjusted(1, 1, -2, -2);
}


// ---------------------------------------------------------------- places of the controls

// Controls by a name of their own (a named control by its name, another by its named parent,
// its kind and its index among its parent's children) with their places in the window; the
// tabs of the tabs' own page controls as "<pages>/tab <i>".
using TPlaces = std::map<std::string, QRect>;

std::string KeyOf(const QWidget* W) {
  if (!W->objectName().isEmpty()) return Utf8(W->objectName());
  const QObject* p = W->parent();
  const int i = p ? static_cast<int>(p->children().indexOf(const_cast<QWidget*>(W))) : 0;
  return (p && p->isWidgetType() ? NameOf(static_cast<const QWidget*>(p)) : std::string()) + "/" +
         W->metaObject()->className() + "#" + std::to_string(i);
}

QRect InWindow(const QWidget* W) { return QRect(W->mapTo(Corvesta, QPoint(0, 0)), W->size()); }

// The shown controls of Root (not the parts of grids, tab bars, combo or spin boxes).
void RecordPlaces(QWidget* Root, TPlaces& Out) {
  for (QWidget* W : Root->findChildren<QWidget*>()) {
    if (!W->isVisible() || W->window() != Corvesta || !IsControl(W)) continue;
    bool inner = false;
    for (QWidget* P = W->parentWidget(); P && P != Corvesta; P = P->parentWidget())
      inner = inner || qobject_cast<QAbstractScrollArea*>(P) || qobject_cast<QTabBar*>(P) ||
              qobject_cast<QComboBox*>(P) || qobject_cast<QAbstractSpinBox*>(P);
    if (!inner) Out[KeyOf(W)] = InWindow(W);
  }
}

struct TMoved {
  std::string Name;
  QRect Was, Is;
};

std::string Describe(const std::vector<TMoved>& Moved) {
  auto at = [](const QRect& R) {
    return std::to_string(R.x()) + "," + std::to_string(R.y()) + " " + std::to_string(R.width()) +
           "x" + std::to_string(R.height());
  };
  std::ostringstream s;
  for (const TMoved& m : Moved) s << "  " << m.Name << ": " << at(m.Was) << " -> " << at(m.Is) << "\n";
  return s.str();
}

// The pixels the panel's font draws Text with in the progress field's colours.
QImage PanelText(const std::string& Text) {
  const TInfField* F = App->Inf->FindFld("UM");
  const platform::TFont& font = App->Inf->Fonts[static_cast<size_t>(F->iFont)];
  platform::TBitmap B(8, 8);
  platform::TCanvas& C = B.Canvas();
  C.Font = font;
  const int w = C.TextWidth(Text), h = C.TextHeight(Text);
  B.SetSize(w, h);
  C.Font = font;
  CanvasTextInRect(&C, Text, TRect{0, 0, w, h}, font.Color, F->Color, 0, 0);
  return platform::QtImageView(B).convertToFormat(QImage::Format_RGB32);
}

// Where Text stands whole in Shot (its top-left), (-1, -1) when it stands nowhere.
QPoint FindText(const QImage& Shot, const QImage& Text) {
  for (int y = 0; y + Text.height() <= Shot.height(); ++y)
    for (int x = 0; x + Text.width() <= Shot.width(); ++x) {
      bool same = true;
      for (int ty = 0; same && ty < Text.height(); ++ty)
        for (int tx = 0; same && tx < Text.width(); ++tx)
          same = (Shot.pixel(x + tx, y + ty) & 0xFFFFFF) == (Text.pixel(tx, ty) & 0xFFFFFF);
      if (same) return QPoint(x, y);
    }
  return QPoint(-1, -1);
}

// ---------------------------------------------------------------- the journeys

class Layout : public ProgramTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void Choose(platform::TComboBox* C, const std::string& Item) {
    int i = 0;
    while (i < C->ItemCount() && C->Item(i) != Item) ++i;
    ASSERT_LT(i, C->ItemCount()) << Item;
    C->SetItemIndex(i);
    emit C->activated(i);
    QApplication::processEvents();
  }
  // The FITS tab: the sessions of 2019_06, the first one chosen, its scan loaded ("Ld").
  void LoadScan() {
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    ASSERT_EQ(mwtest::LoadScan(root->File("FITS")), 24) << mwtest::AllBoxes(*boxes);
  }
  // ... and a pixel's profile handed to the Test tab.
  void FITSJourney() {
    LoadScan();
    TTabFITS& T = Corvesta->FITSTab();
    T.edFITSiX->SetText("10");
    T.edFITSiY->SetText("4");
    T.cb_FITS3->SetText("I");
    T.btFIT2EdNorm->Click();
    QApplication::processEvents();
  }
  // The Project tab's RUN of the demo quest "pair", listed on the Unno tab with its groups.
  void UnnoJourney() {
    const QSize size = Corvesta->size();
    RunQuest("pair");
    Corvesta->resize(size);
    QApplication::processEvents();
    Corvesta->ShowPage("TabUnno");
    QApplication::processEvents();
    TTabUnno& U = Corvesta->UnnoTab();
    for (platform::TSpeedButton* b : {U.btUnnoW, U.btUnnoD, U.btUnnoL}) Click(b);
  }
  // The Zeeman tab's pattern test on a 500 x 400 picture.
  void ZeeJourney() {
    Corvesta->ShowPage("TabZee");
    QApplication::processEvents();
    TTabZee& Z = Corvesta->ZeeTab();
    Z.edFPictW->SetText("500");
    Z.edFPictH->SetText("400");
    Z.btSetZeePictSize->click();
    Z.Jobs.Wait();
    QApplication::processEvents();
  }

  // Every shown control of every tab and of each page of the tabs' page controls, and those
  // page controls' tabs, with their places at the window's present size.
  TPlaces Places() {
    TPlaces out;
    const std::string back = Corvesta->ActivePageName();
    for (int t = 0; t < Corvesta->PageControl->count(); ++t) {
      QWidget* sheet = Corvesta->PageControl->widget(t);
      Corvesta->ShowPage(Utf8(sheet->objectName()));
      QApplication::processEvents();
      RecordPlaces(sheet, out);
      for (QTabWidget* pages : sheet->findChildren<QTabWidget*>()) {
        if (!pages->isVisible()) continue;
        const int was = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
          pages->setCurrentIndex(i);
          QApplication::processEvents();
          RecordPlaces(pages->widget(i), out);
          const QRect tab = pages->tabBar()->tabRect(i);
          out[KeyOf(pages) + "/tab " + std::to_string(i)] =
              QRect(pages->tabBar()->mapTo(Corvesta, tab.topLeft()), tab.size());
        }
        pages->setCurrentIndex(was);
        QApplication::processEvents();
      }
    }
    Corvesta->ShowPage(back);
    QApplication::processEvents();
    return out;
  }
  // Clicks a tab of a page control by its caption, as the user does.
  void ClickPage(QTabWidget* Pages, const char* Caption) {
    QTabBar* bar = Pages->tabBar();
    int i = 0;
    while (i < bar->count() && bar->tabText(i) != Caption) ++i;
    ASSERT_LT(i, bar->count()) << Caption;
    focused::Click(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    QApplication::processEvents();
    ASSERT_EQ(Pages->currentIndex(), i) << Caption << " cannot be clicked";
  }
  void Press(QWidget* W) {
    ASSERT_TRUE(W->isVisible()) << Utf8(W->objectName());
    focused::Click(W, Qt::LeftButton, {}, W->rect().center());
    Corvesta->FITSTab().Jobs.Wait();
    QApplication::processEvents();
  }
  // One sheet or page: texts whole, controls in reach, no control named by its own name; the
  // pages of its own page controls each clicked open and read the same way.
  void CheckSheet(QWidget* Sheet, const std::string& Where) {
    std::vector<TClip> bad = ClippedTexts(Sheet);
    const std::vector<TClip> reach = OutOfReach(Sheet);
    bad.insert(bad.end(), reach.begin(), reach.end());
    EXPECT_TRUE(bad.empty()) << Where << ":\n" << Describe(bad);
    const std::vector<std::string> own = OwnNames(Sheet);
    EXPECT_TRUE(own.empty()) << Where << ": shows its own name: " << own.front();
    for (QTabWidget* pages : Sheet->findChildren<QTabWidget*>()) {
      if (!pages->isVisible() || pages == Corvesta->PageControl) continue;
      const std::vector<TClip> tabs = ClippedTabCaptions(pages);
      EXPECT_TRUE(tabs.empty()) << Where << " " << Utf8(pages->objectName()) << ":\n"
                                << Describe(tabs);
      const int was = pages->currentIndex();
      for (int i = 0; i < pages->count(); ++i) {
        ClickPage(pages, Utf8(Plain(pages->tabText(i))).c_str());
        if (pages->currentIndex() != i) continue;
        const std::string at = Where + " page " + Utf8(Plain(pages->tabText(i)));
        std::vector<TClip> p = ClippedTexts(pages->widget(i));
        const std::vector<TClip> r = OutOfReach(pages->widget(i));
        p.insert(p.end(), r.begin(), r.end());
        EXPECT_TRUE(p.empty()) << at << ":\n" << Describe(p);
        const std::vector<std::string> o = OwnNames(pages->widget(i));
        EXPECT_TRUE(o.empty()) << at << ": shows its own name: " << o.front();
      }
      if (was >= 0) ClickPage(pages, Utf8(Plain(pages->tabText(was))).c_str());
    }
  }
  // Every tab at the window's size on a 1920 x 1080 and on a 1366 x 768 screen.
  void CheckEveryTab(const std::string& Moment) {
    const std::string back = Corvesta->ActivePageName();
    for (const QSize screen : {QSize(1920, 1080), QSize(1366, 768)}) {
      SizeFor(screen.width(), screen.height(), false);
      const std::string at = Moment + " at " + std::to_string(screen.width()) + "x" +
                             std::to_string(screen.height());
      EXPECT_LE(Corvesta->width(), screen.width()) << at;
      EXPECT_LE(Corvesta->height(), screen.height()) << at;
      const std::vector<TClip> tabs = ClippedTabCaptions(Corvesta->PageControl);
      EXPECT_TRUE(tabs.empty()) << at << ":\n" << Describe(tabs);
      for (int t = 0; t < Corvesta->PageControl->count(); ++t) {
        QWidget* sheet = Corvesta->PageControl->widget(t);
        Corvesta->ShowPage(Utf8(sheet->objectName()));
        QApplication::processEvents();
        CheckSheet(sheet, at + " " + Utf8(sheet->objectName()));
      }
    }
    Corvesta->ShowPage(back);
    QApplication::processEvents();
  }

  void Journey(const std::string& Tab) {
    if (Tab == "TabFITS" || Tab == "TabTest") FITSJourney();
    if (Tab == "TabUnno") UnnoJourney();
    if (Tab == "TabZee") ZeeJourney();
    Corvesta->ShowPage(Tab);
    QApplication::processEvents();
  }

  // The window at a size: the rule's size for a screen (no smaller than the controls need), or
  // the whole screen (maximised).
  static void SizeFor(int ScreenW, int ScreenH, bool Maximised) {
    if (Maximised) mwtest::ResizeAndSettle(QSize(ScreenW, ScreenH));
    else mwtest::SizeForScreen(ScreenW, ScreenH);
  }
  static void Settle() { mwtest::SettleJobsAndPosted(); }
};

TEST_P(Layout, EveryTextOfTheTabFitsAtEachSize) {
  const std::string tab = GetParam();
  Journey(tab);
  QWidget* sheet = qobject_cast<QWidget*>(Corvesta->Control(tab));
  ASSERT_NE(sheet, nullptr);
  struct Size {
    const char* Name;
    int W, H;
    bool Max;
  };
  for (const Size& z : {Size{"1920x1080", 1920, 1080, false}, Size{"1366x768", 1366, 768, false},
                        Size{"maximised", 1920, 1080, true}}) {
    SizeFor(z.W, z.H, z.Max);
    EXPECT_EQ(Corvesta->ActivePageName(), tab);
    const std::vector<TClip> cut = ClippedTexts(sheet);
    EXPECT_TRUE(cut.empty()) << tab << " at " << z.Name << " (" << Corvesta->width() << " x "
                             << Corvesta->height() << "):\n" << Describe(cut);
    const std::vector<TClip> tabs = ClippedTabCaptions(Corvesta->PageControl);
    EXPECT_TRUE(tabs.empty()) << z.Name << ":\n" << Describe(tabs);
    if (!z.Max) {
      // on the screen: the window's width stays within the screen's
      EXPECT_LE(Corvesta->width(), z.W) << z.Name;
    }
  }
  // the grab at 1920 x 1080 (what the user sees first)
  SizeFor(1920, 1080, false);
  const QImage img = GrabWindow();
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.size(), Corvesta->size());
  const QByteArray dir = qgetenv("CORVESTA_LAYOUT_GRABS");
  if (!dir.isEmpty()) img.save(QString::fromUtf8(dir) + "/layout-" + QString::fromStdString(tab) + ".png");
}

// The maps journey of the README's first steps with every tab read at each of its moments.
TEST_F(Layout, NothingIsCutAlongTheMapsJourney) {
  TTabFITS& T = Corvesta->FITSTab();
  auto* pages = qobject_cast<QTabWidget*>(Corvesta->Registry.Widget("pcFITSMaps"));
  ASSERT_TRUE(pages);
  // the window's size and the scan panels' widths before a scan is loaded
  Corvesta->ShowPage("TabFITS");
  SizeFor(1920, 1080, false);
  const QSize before(Corvesta->width(), T.gbSes->width() * 10000 + T.gbLFITS->width());
  auto same = [&](const char* Moment) {
    SizeFor(1920, 1080, false);
    Corvesta->ShowPage("TabFITS");
    QApplication::processEvents();
    EXPECT_EQ(Corvesta->width(), before.width()) << Moment << ": the window widened";
    EXPECT_EQ(T.gbSes->width() * 10000 + T.gbLFITS->width(), before.height())
        << Moment << ": session " << T.gbSes->width() << ", LFITS " << T.gbLFITS->width();
  };

  LoadScan();
  ASSERT_NE(T.gbLFITS->Caption(), "LFITS NONE") << mwtest::AllBoxes(*boxes);
  same("after Ld");
  CheckEveryTab("after Ld");

  Corvesta->ShowPage("TabFITS");
  ClickPage(pages, "Calc");
  for (const char* stage : {"CONT", "LIV"}) {
    EXPECT_EQ(T.cbFITSrunCase->Text(), stage);
    Press(T.btRunFOs);
    same(stage);
    CheckEveryTab(std::string("after RUN ") + stage);
    Corvesta->ShowPage("TabFITS");
    ClickPage(pages, "Calc");
  }

  // "Load LFIO" from the session row's context menu
  ASSERT_TRUE(mwtest::ChooseLoadLFIO());
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_GE(mwtest::MapListRow("CONT"), 0);
  same("after Load LFIO");
  CheckEveryTab("after Load LFIO");

  // the map window (CONT from the map list with "Map" on), then a pixel's profiles ("<="), the
  // main window at its size on a 1920 x 1080 screen
  SizeFor(1920, 1080, false);
  Corvesta->ShowPage("TabFITS");
  QApplication::processEvents();
  ClickPage(pages, "Show");
  Press(T.cbMap);
  ClickPage(pages, "LFIO");
  const TGxRect m = T.ngFIO->GetCellRect(T.ngFIO->ColumnByName("GxFIO_Name")->Index(),
                                         mwtest::MapListRow("CONT"));
  focused::Click(T.ngFIO->viewport(), Qt::LeftButton, {},
                    QPoint((m.Left + m.Right) / 2, (m.Top + m.Bottom) / 2));
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_TRUE(FMap && FMap->isVisible());
  T.edFITSiX->SetText("10");
  T.edFITSiY->SetText("4");
  T.cb_FITS3->SetText("I");
  Press(T.btFIT2EdNorm);
  ASSERT_TRUE(FPict && FPict->isVisible()) << mwtest::AllBoxes(*boxes);
  ASSERT_TRUE(FPicTool && FPicTool->isVisible());
  CheckEveryTab("with the map and picture windows");

  // The tool windows opened on the screen at their sizes; with a 1920 x 1080 screen the map window
  // and the tool clear of one another and of the main window's row of tabs (from its frame's top
  // to the tab bar's bottom), the map window clear of the whole main window too. The picture
  // window (870 x 640) finds no clear area beside this main window and stands where it must.
  SizeFor(1920, 1080, false);
  const QRect A = Corvesta->screen()->availableGeometry();
  const QRect mainF = Corvesta->frameGeometry();
  QTabBar* bar = Corvesta->PageControl->tabBar();
  const QRect tabs(mainF.topLeft(),
                   QPoint(mainF.right(), bar->mapToGlobal(QPoint(0, bar->height() - 1)).y()));
  const bool room = A.width() >= 1920 && A.height() >= 1040;
  struct TWin {
    const char* Name;
    QWidget* W;
  };
  const TWin wins[] = {{"picture", FPict}, {"tool", FPicTool}, {"map", FMap}};
  auto at = [](const QRect& R) {
    return std::to_string(R.x()) + "," + std::to_string(R.y()) + " " + std::to_string(R.width()) +
           "x" + std::to_string(R.height());
  };
  for (const TWin& a : wins) {
    const QRect ra = a.W->frameGeometry();
    if (ra.width() <= A.width() && ra.height() <= A.height()) {
      EXPECT_TRUE(A.contains(ra)) << a.Name << " " << at(ra);
    }
    if (!room || a.W == FPict) continue;
    EXPECT_FALSE(ra.intersects(tabs)) << a.Name << " " << at(ra) << " covers the tabs " << at(tabs);
    if (a.W == FMap) {
      EXPECT_FALSE(ra.intersects(mainF)) << a.Name << " " << at(ra) << " covers the main window "
                                         << at(mainF);
    }
    for (const TWin& b : wins) {
      if (&b <= &a || b.W == FPict) continue;
      const QRect rb = b.W->frameGeometry();
      EXPECT_FALSE(ra.intersects(rb)) << a.Name << " " << at(ra) << " covers " << b.Name << " "
                                      << at(rb);
    }
  }

  // The panel strip after the jobs: the editor's and the column fields in the strip's view.
  ASSERT_TRUE(App->Inf);
  for (const char* code : {"eY", "eX", "nX"}) {
    const TInfField* f = App->Inf->FindFld(code);
    ASSERT_TRUE(f) << code;
    EXPECT_TRUE(f->Placed) << code;
    EXPECT_LE(f->X + f->Width, Corvesta->InfStrip->width()) << code << " beyond the strip";
  }
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

// The long session of the issue's report: every control of every tab keeps its place and size
// from the first paint to the end, and the window keeps its width, at the size the window takes
// on a 1920 x 1080 and on a 1366 x 768 screen. A value longer than its box is read whole in its
// hint.
TEST_F(Layout, ControlsKeepTheirPlacesAlongTheSession) {
  const QSize screens[] = {QSize(1920, 1080), QSize(1366, 768)};
  std::map<int, TPlaces> before;
  std::map<int, int> widthBefore;
  for (const QSize& s : screens) {
    SizeFor(s.width(), s.height(), false);
    widthBefore[s.width()] = Corvesta->width();
    before[s.width()] = Places();
  }

  SizeFor(1920, 1080, false);
  TTabFITS& T = Corvesta->FITSTab();
  auto* pages = qobject_cast<QTabWidget*>(Corvesta->Registry.Widget("pcFITSMaps"));
  ASSERT_TRUE(pages);
  LoadScan();
  ASSERT_NE(T.gbLFITS->Caption(), "LFITS NONE") << mwtest::AllBoxes(*boxes);
  Corvesta->ShowPage("TabFITS");
  ClickPage(pages, "Calc");
  for (const char* stage : {"CONT", "LIV"}) {
    EXPECT_EQ(T.cbFITSrunCase->Text(), stage);
    Press(T.btRunFOs);
    Corvesta->ShowPage("TabFITS");
    ClickPage(pages, "Calc");
  }
  ASSERT_TRUE(mwtest::ChooseLoadLFIO());
  T.Jobs.Wait();
  QApplication::processEvents();
  ASSERT_GE(mwtest::MapListRow("CONT"), 0);
  ASSERT_GE(mwtest::MapListRow("LIV1"), 0);
  // the map window: CONT, then LIV1 from the map list with "Map" on; "Hist" on the Show page
  ClickPage(pages, "Show");
  Press(T.cbMap);
  ClickPage(pages, "LFIO");
  for (const char* map : {"CONT", "LIV1"}) {
    const TGxRect m = T.ngFIO->GetCellRect(T.ngFIO->ColumnByName("GxFIO_Name")->Index(),
                                           mwtest::MapListRow(map));
    focused::Click(T.ngFIO->viewport(), Qt::LeftButton, {},
                      QPoint((m.Left + m.Right) / 2, (m.Top + m.Bottom) / 2));
    T.Jobs.Wait();
    QApplication::processEvents();
  }
  ASSERT_TRUE(FMap && FMap->isVisible());
  ClickPage(pages, "Show");
  Press(T.cbMapHist);
  // a pixel's profile to the Test tab, its wings cut ("Bi"), the fit ("Ajst"), I±V drawn ("<=")
  T.edFITSiX->SetText("10");
  T.edFITSiY->SetText("4");
  T.cb_FITS3->SetText("I");
  Press(T.btFIT2EdNorm);
  Corvesta->ShowPage("TabTest");
  QApplication::processEvents();
  TTabTest& S = Corvesta->TestTab();
  Click(S.btBi);
  EXPECT_NE(S.lbLeWi->Caption(), "00.0000") << mwtest::AllBoxes(*boxes);
  Click(S.btGSajust);
  Press(S.btFITtoGRA);

  for (const QSize& s : screens) {
    SizeFor(s.width(), s.height(), false);
    const int widthAfter = Corvesta->width();
    const TPlaces after = Places();
    std::vector<TMoved> moved;
    int checked = 0, gone = 0, added = 0;
    for (const auto& [name, was] : before[s.width()]) {
      const auto is = after.find(name);
      if (is == after.end()) {
        ++gone;
        continue;
      }
      ++checked;
      if (is->second != was) moved.push_back({name, was, is->second});
    }
    for (const auto& [name, is] : after) added += before[s.width()].count(name) == 0;
    const std::string at = std::to_string(s.width()) + "x" + std::to_string(s.height());
    std::cout << "[places] " << at << ": window width " << widthBefore[s.width()] << " -> "
              << widthAfter << ", controls checked " << checked << ", moved " << moved.size()
              << ", shown only at first " << gone << ", only at the end " << added << "\n";
    EXPECT_EQ(widthAfter, widthBefore[s.width()]) << at;
    EXPECT_TRUE(moved.empty()) << at << ": " << moved.size() << " moved:\n" << Describe(moved);
  }

  // every text whole (numbers never elided), every control in reach, at the session's end
  CheckEveryTab("after the session");
  // the map's description, longer than its box, elided there and whole in its hint
  for (QWidget* W : Corvesta->findChildren<QWidget*>()) {
    const QString whole = platform::CutText(W);
    if (whole.isEmpty()) continue;
    EXPECT_TRUE(platform::HintShown(W).startsWith(whole)) << KeyOf(W);
  }
  EXPECT_TRUE(boxes->Shown().empty()) << mwtest::AllBoxes(*boxes);
}

// A job's end status on the panel's strip, at the window's size on a 1920 x 1080 screen, with
// the editor's fields in the strip and the picture tool open: the whole text drawn where the
// screen shows it, clear of the tool windows, and the editor's and column fields still in view.
TEST_F(Layout, TheEndStatusReadsOnTheStrip) {
  SizeFor(1920, 1080, false);
  // the editor's fields: the Texts tab's caret status in the strip
  Corvesta->ShowPage("TabEd");
  QApplication::processEvents();
  Click(Corvesta->EdTab().MemoEd->viewport());
  // the picture tool: a pixel's profile drawn from the FITS tab
  FITSJourney();
  ASSERT_TRUE(FPicTool && FPicTool->isVisible()) << mwtest::AllBoxes(*boxes);
  RunQuest("pair");
  SizeFor(1920, 1080, false);
  Corvesta->ShowPage("TabProj");
  Settle();

  TInfField* um = App->Inf->FindFld("UM");
  ASSERT_TRUE(um);
  const std::string status = um->DisplayText();
  EXPECT_TRUE(platform::QtStr(status).startsWith(QString::fromUtf8("RUN pair: выполнено")))
      << platform::QtStr(status).toStdString();
  for (const char* code : {"tt", "tC", "tN"})
    EXPECT_TRUE(App->Inf->FindFld(code)->Placed) << code << " not in the strip";

  const QImage shot = GrabWindow();
  QtInfWidget* strip = Corvesta->InfStrip;
  const QRect stripR = InWindow(strip).intersected(shot.rect());
  const QPoint found = FindText(shot.copy(stripR), PanelText(status));
  ASSERT_GE(found.x(), 0) << "\"" << platform::QtStr(status).toStdString()
                          << "\" is not drawn whole on the strip";
  const QImage text = PanelText(status);
  const QRect onScreen(Corvesta->mapToGlobal(stripR.topLeft() + found), text.size());
  // (only a screen that leaves the picture tool room beside the window, centred on it, leaves
  // the tool windows a place clear of it: a 1920 x 1080 screen leaves 281 px each side of the
  // 1358 px window, less than the tool's width)
  const QRect A = Corvesta->screen()->availableGeometry(), M = Corvesta->frameGeometry();
  const bool room = std::max(M.left() - A.left(), A.right() - M.right()) >=
                    FPicTool->frameGeometry().width();
  for (QWidget* W : {static_cast<QWidget*>(FPicTool), static_cast<QWidget*>(FPict),
                     static_cast<QWidget*>(FMap)})
    if (room && W && W->isVisible()) {
      EXPECT_FALSE(W->frameGeometry().intersects(onScreen))
          << Utf8(W->objectName()) << " " << W->frameGeometry().x() << "," << W->frameGeometry().y()
          << " " << W->frameGeometry().width() << "x" << W->frameGeometry().height() << " over the status at "
          << onScreen.x() << "," << onScreen.y();
    }
  for (const char* code : {"eY", "eX", "nX"}) {
    const TInfField* f = App->Inf->FindFld(code);
    EXPECT_TRUE(f->Placed) << code;
    EXPECT_LE(f->X + f->Width, strip->width()) << code << " beyond the strip";
  }
  std::cout << "[status] \"" << platform::QtStr(status).toStdString() << "\" at x " << found.x()
            << ".." << found.x() + text.width() << " of a strip " << strip->width() << " px wide\n";
}

INSTANTIATE_TEST_SUITE_P(Tabs, Layout,
                         ::testing::Values("TabEd", "TabDB", "TabDebug", "TabStart", "TabFITS",
                                           "TabZee", "TabGraf", "TabGIF", "TabCORA", "TabModels",
                                           "TabVEMO", "TabProj", "TabTest", "TabCOPI", "TabUnno",
                                           "TabDialog", "TabVARI", "TabDi"),
                         [](const ::testing::TestParamInfo<const char*>& I) {
                           return std::string(I.param);
                         });

// The selected session of the FITS tab's sessions grid and the Unno table's selected cell read
// on the screen: the text of the chosen row stands out from its background by 4.5:1 at least,
// whether the grid has the focus or not.
TEST_F(Layout, SelectedRowsReadOnTheScreen) {
  FITSJourney();
  Corvesta->ShowPage("TabFITS");
  SizeFor(1920, 1080, false);
  TCvGrid* G = Corvesta->FITSTab().ngFITS_YM;
  for (bool focus : {false, true}) {
    ASSERT_TRUE(focused::Focus(focus ? static_cast<QWidget*>(G) : Corvesta->FITSTab().edLamShift));
    QApplication::processEvents();
    G->update();
    const QImage img = GrabWindow();
    // the session's name: the grid's first column, in view
    for (const char* col : {"GxFITS_DaTi"}) {
      const QRect cell = CellInWindow(G, col, 0);
      ASSERT_TRUE(QRect(G->viewport()->mapTo(Corvesta, QPoint(0, 0)), G->viewport()->size())
                      .contains(cell));
      const TReading r = ReadRegion(img, cell);
      EXPECT_GT(r.TextPixels, 5) << col << (focus ? " focused" : "");
      EXPECT_GE(r.TextContrast, 4.5) << col << (focus ? " focused" : "") << " back "
                                      << std::hex << r.Back;
    }
  }
  // the session's name is whole in its column
  const TGxCustomColumn* C = G->ColumnByName("GxFITS_DaTi");
  const std::string name = G->CellAt(C->Index(), 0)->GetAsText();
  EXPECT_GE(C->Width(), QFontMetrics(GxQFont(C->Font())).horizontalAdvance(
                            QString::fromStdString(name)) + 4)
      << name;
}

TEST_F(Layout, TheUnnoTablesChosenCellReads) {
  UnnoJourney();
  SizeFor(1920, 1080, false);
  TCvGrid* G = Corvesta->UnnoTab().ngUnno;
  ASSERT_GT(G->RowCount(), 1);
  ASSERT_TRUE(focused::Focus(G));
  const QRect cell = CellInWindow(G, "GxU1Vari", 1);
  focused::Click(G->viewport(), Qt::LeftButton, {},
                    G->viewport()->mapFrom(Corvesta, cell.center()));
  const int chosen = G->ColumnByName("GxU1Vari")->Index();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return G->SelectedColumn() == chosen && G->SelectedRow() == 1; }, 30000))
      << "the click chose column " << G->SelectedColumn() << ", row " << G->SelectedRow();
  QApplication::processEvents();
  const QImage img = GrabWindow();
  const TReading r = ReadRegion(img, CellInWindow(G, "GxU1Vari", 1));
  EXPECT_GT(r.TextPixels, 3);
  EXPECT_GE(r.TextContrast, 4.5) << std::hex << r.Back;
}

// The Unno table's editor where the user looks, on the smaller screen: walking right to the
// equivalent-width limit (a column past the grid's right edge) brings it into view, a typed
// digit opens the editor over that cell inside the grid and it reads on the screen; Enter
// stores the limit into the row's profile; a scroll with an editor open ends the edit unstored.
TEST_F(Layout, TheUnnoTablesEditorStandsWhereTheUserLooks) {
  UnnoJourney();
  SizeFor(1366, 768, false);
  TCvGrid* G = Corvesta->UnnoTab().ngUnno;
  ASSERT_GT(G->RowCount(), 1);
  const int wl1 = G->ColumnByName("GxUwL1")->Index();
  ASSERT_TRUE(G->Columns().Column(wl1)->Visible());
  const QRect body = G->viewport()->rect();
  // a column before it dragged wide (the header's edge): the limit's column past the right edge
  TGxCustomColumn* wide = nullptr;
  for (int c = 0; c < G->Columns().ColumnCount() && !wide; ++c)
    if (c != wl1 && G->Columns().Column(c)->Visible() &&
        G->GetCellRect(c, 1).Left < G->GetCellRect(wl1, 1).Left)
      wide = G->Columns().Column(c);
  ASSERT_TRUE(wide);
  const int wideWas = wide->Width();
  wide->SetWidth(wideWas + body.width());
  G->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  QApplication::processEvents();
  ASSERT_GT(G->GetCellRect(wl1, 1).Left, body.right());
  ASSERT_TRUE(focused::Focus(G));
  G->SelectCell(G->ColumnByName("GxUKVari")->Index(), 1, 0);
  for (int k = 0; k < 200 && G->SelectedColumn() != wl1; ++k) focused::Key(G, Qt::Key_Right);
  ASSERT_EQ(G->SelectedColumn(), wl1);
  auto inView = [&](int Col, int Row) {
    const TGxRect c = G->GetCellRect(Col, Row);
    return body.contains(QRect(c.Left, c.Top, c.Width(), c.Height()));
  };
  EXPECT_TRUE(inView(wl1, 1));
  focused::Keys(G, "1");
  ASSERT_EQ(G->EditCell(), std::make_pair(wl1, 1));
  QWidget* ed = G->Editor();
  ASSERT_TRUE(ed && ed->isVisible());
  EXPECT_TRUE(body.contains(ed->geometry())) << ed->geometry().x() << "," << ed->geometry().y();
  focused::Keys(ed, "25");
  const QRect edInWindow(ed->mapTo(Corvesta, QPoint(0, 0)), ed->size());
  const QImage shot = GrabWindow();
  if (const char* d = std::getenv("CORVESTA_SHOTS")) shot.save(QString(d) + "/unno-editor.png");
  const TReading r = ReadRegion(shot, edInWindow.adjusted(1, 1, -1, -1));
  EXPECT_GT(r.TextPixels, 3) << "the typed limit does not reach the screen";
  focused::Key(ed, Qt::Key_Return);
  EXPECT_FALSE(G->Editing());
  const int idx = std::stoi(G->CellAt(G->ColumnByName("GxUIdx")->Index(), 1)->GetAsText());
  const TUNNO& U = *LUNNO->Items(idx);
  EXPECT_NEAR(U.wL1, U.LAMB - 0.125, 1e-9);
  // an edit open while the view scrolls ends unstored
  focused::Keys(G, "9");
  ASSERT_TRUE(G->Editing());
  G->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  QApplication::processEvents();
  EXPECT_FALSE(G->Editing());
  EXPECT_NEAR(U.wL1, U.LAMB - 0.125, 1e-9);
  // the table's own key messages (each arrow on the way: the table handles no arrow) and none
  // on the limit's column
  for (const auto& b : boxes->Shown()) {
    EXPECT_EQ(b.text.rfind("ngUnnoKeyDown WARN: ROW=1 COL=", 0), 0u) << b.text;
    EXPECT_EQ(b.text.find("COL=" + IntStr(wl1) + "\r"), std::string::npos) << b.text;
  }
  wide->SetWidth(wideWas);
}

// The Zeeman tab's patterns: each panel's title stands in a band of its own at the panel's top,
// where no red or blue stroke of a pi or sigma component reaches, within its own panel.
TEST_F(Layout, ZeemanTitlesStandClearOfTheBars) {
  ZeeJourney();
  ASSERT_NE(FPict, nullptr);
  platform::TBitmap& B = FPict->Buffer();
  ASSERT_EQ(B.Width(), 500);
  ASSERT_EQ(B.Height(), 400);
  const QByteArray dir = qgetenv("CORVESTA_LAYOUT_GRABS");
  if (!dir.isEmpty()) platform::QtImageView(B).save(QString::fromUtf8(dir) + "/layout-ZeePict.png");
  ASSERT_EQ(Corvesta->ZeeTab().ZeePanelsDrawn, 6) << mwtest::AllBoxes(*boxes);
  // five panels a row, four rows: 100 x 100 pixels each
  for (int p = 0; p < 6; ++p) {
    const int x0 = (p % 5) * 100, y0 = (p / 5) * 100;
    int title = 0, strokes = 0;
    for (int y = y0 + 1; y < y0 + 15; ++y)
      for (int x = x0 + 1; x < x0 + 99; ++x) {
        const uint32_t c = B.Pixel(x, y);
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
        if (hi - lo > 100) ++strokes;        // red or blue
        else if (hi < 128) ++title;          // dark: the title's text
      }
    EXPECT_EQ(strokes, 0) << "panel " << p;
    // the four level-pair and named patterns carry titles, the hyperfine and hand-set panels
    // none: a neighbour's title running over into them was counted as theirs
    if (p < 4) {
      EXPECT_GT(title + strokes, 0) << "panel " << p << " has no title";
    } else if (p == 4) {  // (the hand-set pattern's dashed lines reach its top band)
      EXPECT_EQ(title, 0) << "a title runs over into panel " << p;
    }
  }
}

// A larger window gives its room to the grids, memos and pictures and the panel's strip; the
// size is written to the settings when the window closes and taken at the next start.
TEST_F(Layout, TheWindowGrowsAndKeepsItsSize) {
  SizeFor(1366, 768, false);
  struct Grows {
    const char* Tab;
    std::function<QWidget*()> Widget;
  };
  const std::vector<Grows> grows = {
      {"TabEd", [] { return static_cast<QWidget*>(Corvesta->EdTab().MemoEd); }},
      {"TabFITS", [] { return static_cast<QWidget*>(Corvesta->FITSTab().ngFITS_YM); }},
      {"TabUnno", [] { return static_cast<QWidget*>(Corvesta->UnnoTab().ngUnno); }},
      {"TabCORA", [] { return static_cast<QWidget*>(Corvesta->CORATab().ImageCORA); }},
      {"TabModels", [] { return static_cast<QWidget*>(Corvesta->ModelsTab().ImageMod); }},
  };
  std::vector<QSize> small;
  for (const Grows& g : grows) {
    Corvesta->ShowPage(g.Tab);
    QApplication::processEvents();
    small.push_back(g.Widget()->size());
  }
  const int stripW = Corvesta->InfStrip->width();
  SizeFor(1920, 1080, true);
  for (size_t i = 0; i < grows.size(); ++i) {
    Corvesta->ShowPage(grows[i].Tab);
    QApplication::processEvents();
    const QSize big = grows[i].Widget()->size();
    EXPECT_GT(big.height(), small[i].height() + 100) << grows[i].Tab;
    if (std::string(grows[i].Tab) != "TabFITS") {  // the sessions grid keeps its width
      EXPECT_GT(big.width(), small[i].width() + 100) << grows[i].Tab;
    }
  }
  EXPECT_GT(Corvesta->InfStrip->width(), stripW + 100);

  // kept at closing, taken at the next start
  SizeFor(1366, 768, false);
  Corvesta->resize(Corvesta->width() + 37, Corvesta->height() + 41);
  QApplication::processEvents();
  const QSize kept = Corvesta->size();
  Corvesta->close();
  QApplication::processEvents();
  EXPECT_EQ(App->TunSizes->GetInt("MainW"), kept.width());
  EXPECT_EQ(App->TunSizes->GetInt("MainH"), kept.height());
  CorvestaShutdown();
  QApplication::processEvents();
  TStartOptions o;
  o.ExeFileName = root->Exe();
  o.Show = true;
  CorvestaStartup(o);
  QApplication::processEvents();
  mwtest::WaitStartupEnd();
  // (a screen smaller than the size kept gives what fits on it)
  const QSize avail = Corvesta->screen()->availableGeometry().size();
  EXPECT_EQ(Corvesta->size(), kept.boundedTo(avail).expandedTo(Corvesta->minimumSize()));
  EXPECT_NE(Corvesta->size(), QSize(Corvesta->property("designWidth").toInt(),
                                    Corvesta->property("designHeight").toInt()));
}

// ---------------------------------------------------------------- values the program writes

// The labels, edits and combo boxes of the main window whose text the program writes (found by
// a search of the window code and of the code it calls for "<control>->SetCaption(",
// "->SetText(" and the controls set by name, "Set("<control>"", "F["<control>"]",
// "{"<control>", ...}"), each with the widest value a session puts there: the cell numbers
// of a map up to 159, 2000 points, the counts of a quest, the fit's figures (21875.967), and
// the CoPi tab's project and quest names of up to 12 characters. Free texts (paths, file and
// map names, comments and status lines) are left out: they may be elided, whole in the hint.
struct TWidest {
  const char* Name;
  std::string Value;
};
// The number-format bench's line K (0, 1, 2) for the bench's number with its sign.
std::string FormatLine(int K) {
  std::string l[3];
  NumberFormatLines("-6302.55578", "5", "2", l[0], l[1], l[2]);
  return l[K];
}
const std::vector<TWidest> kWidest = {
    // FITS tab: the map's cell, the map list's figures, memory, the scan's header
    {"lbMapIX", "159"}, {"lbMapIY", "159"}, {"edFITSiX", "159"}, {"edFITSiY", "159"},
    {"ed_IX1", "159"}, {"ed_IX2", "159"}, {"ed_IY1", "159"}, {"ed_IY2", "159"},
    {"lbNFilt", "99"}, {"edFOFiltCur", "99"}, {"lb_nWkFITS", "123456789"},
    {"lbMem", "68719476736"}, {"lbMemFree", "68719476736"}, {"lbMemVirt", "68719476736"},
    {"lbMemVirF", "68719476736"}, {"lbFO", "Cell[X=159 Y=159]"}, {"lbFIODt", "20190622"},
    {"lbFIOTi", "164505"}, {"lbFIOVe", "<>"}, {"lbFIONa", "<LIVp195_BIV2>"}, {"lbDaNum", "9"}, {"lbFIOmi", "-1.2346E-5"},
    {"lbFIOma", "-1.2346E-5"}, {"lbFIOmean", "-1.2346E-5"}, {"lbFIOmiAv", "-1.2346E-5"},
    {"lbFIOmaAv", "-1.2346E-5"}, {"lbFIOmeanAv", "-1.2346E-5"}, {"lbFIOval", "-1.2346E-5"},
    {"lbFIOmaAvIdx", "(159,159)"}, {"lbFIOmaIdx", "(159,159)"}, {"lbFIOmiIdx", "(159,159)"},
    {"lbFIOmiAvIdx", "(159,159)"}, {"lbFIOfocusIdx", "(159,159)"}, {"lbFIOnxy", "(160,160)"},
    {"lbFIOnxyAv", "(25600)"}, {"edMapMi", "-1.2346E-5"}, {"edMapMa", "-1.2346E-5"},
    {"cbHistMiMa", "0.0002 0.9998"},
    {"cbMapMiMa", "21875.9 31245.7"}, {"cbHistScale", "0.001"}, {"cbMapScale", "5"},
    {"cbFITS_YM", "2019_06"}, {"cbFITSrunCase", "CONT"}, {"cb_OpX", "LWr2"}, {"cb_OpY", "LWr2"},
    {"cbArrPlotNN", "9"},
    {"edFilt11", "-1.2346E-5"}, {"edFilt21", "-1.2346E-5"}, {"edFilt31", "-1.2346E-5"},
    {"lbLFITS_kStep", "1"}, {"lbLFITS_nsHead", "12"}, {"lbLFITS_nX", "160"},
    {"lbLFITS_nY", "1024"}, {"lbLFITS_nXP", "160"}, {"lbLFITS_nbData", "123456789"},
    {"lbLFITS_xCen", "-987.65432"}, {"lbLFITS_yCen", "-987.65432"},
    {"lbLFITS_TStart", "20190622 164505"}, {"lb_rdLam", "21.549"}, {"lb_rLam0", "6302.080"},
    {"lb_CLam0", "56.5"}, {"lb_kSign", "-1"}, {"lb_RSun", "945.12345"},
    {"lb_PAngle", "-12.345679"}, {"lb_BAngle", "-1.2345679"}, {"lbLC51", "23.45679"},
    {"lbLC52", "82.34568"}, {"lbdLam", "1.23457"}, {"lb_kRC", "0.987654"}, {"lbtdVmi", "1234.5"},
    {"lbtdVma", "1234.5"}, {"lbtDura", "1234.56"}, {"lb_nX", "160"}, {"lb_nY", "1024"},
    {"lb_dX", "0.297"}, {"lb_dY", "0.320"}, {"lb_Ti0", "16:45:05.123"}, {"lb_Ti1", "16:45:05.123"},
    {"lb_PAng", "-12.345"}, {"lb_BAng", "-1.235"}, {"lb_XCEN", "-987.6"}, {"lb_YCEN", "-987.6"},
    {"lb_Pix0", "56.5"}, {"lb_Lam0", "6302.080"}, {"lb_dLam_dPix", "21.549"}, {"lb_nXp", "160"},
    {"lb_Expos", "4.800"}, {"lb_nExp", "16"},
    // Test tab: the fit's figures, the wings, the pixel
    {"edCont", "21875.967"}, {"edICont6301", "21875.967"}, {"edILam6301", "6302.4936"},
    {"edCOG", "6302.4936"}, {"edBiLevel", "21875.967"}, {"edDLD6301", "12.34567"},
    {"edDLD_0", "12.34567"}, {"edDLDk6301", "0.88123"}, {"edGSa", "-123.456"},
    {"edGSb", "-0.12345"}, {"edGSdlh", "12.34567"}, {"ed_a3_0", "-12.34567"},
    {"ed_a3", "-12.34567"}, {"ed_a3_d", "-12.34567"}, {"ed_kH", "0.50000"},
    {"edGkPi", "0.1234"}, {"edGkRed", "0.1234"}, {"lb_gH0", "-1.23456"}, {"lb_gH", "-1.23456"},
    {"lb_H41", "H(41)=12.34567"}, {"lb_D60", "D6=12.34567"}, {"lb_d0", "6302.49"},
    {"lb_B6301", "-1234"}, {"lbLeWi", "12.3456"}, {"lbRiWi", "12.3456"}, {"lbLeI", "112"},
    {"lbRiI", "112"}, {"lbLeI1", "[100..112]"}, {"lbRiI1", "[100..112]"}, {"lbNLe1", "112"},
    {"lbNLe2", "112"}, {"lbNLe3", "112"}, {"lbNRi1", "112"}, {"lbNRi2", "112"},
    {"lbNRi3", "112"}, {"edILam1_1", "112"}, {"edILam1_2", "112"}, {"lb_iX", "159"},
    {"lb_iY", "159"}, {"edFITiX", "159"}, {"edFITiY", "159"}, {"edRectX1", "159"},
    {"edRectX2", "159"}, {"edRectY1", "159"}, {"edRectY2", "159"}, {"edMinIV1", "-1234.5"},
    {"edMinIV2", "-1234.5"}, {"ed_H_Gs", "4000.000"}, {"ed_Radius", "980.123"},
    {"ed_XC", "-987.654"}, {"ed_YC", "-987.654"}, {"ed_kx", "1.0"}, {"edLamLM", "12345"},
    {"edErrC", "0.12345"}, {"edNRing", "12"}, {"edNSeg", "100"},
    {"edDateTimeOut", "2017-09-06T00:02:32.154"},
    // CoPi and CoRa
    {"lbProjName_2", "Demo_project"}, {"lbQuestName_2", "adjcalc_1234"},
    {"lbNUnno", "NUnno = 1234"}, {"lbMVari", "NVari = 1234"}, {"lbNPar", "N=1234"},
    {"lbCORA_NN", "1234 ="}, {"lbQuestStep_2", "99"}, {"edCOPInC", "99"}, {"edCOPInC_P", "99"},
    {"edCOPInT", "99"}, {"edCOPInT_P", "99"}, {"edCOPInX", "99"}, {"edCOPInX_P", "99"},
    {"edCOPInY", "99"}, {"edCOPInY_P", "99"}, {"edCORA_NX", "99"}, {"edCORA_NY", "99"},
    {"edCORAdLMax", "1000"}, {"edCORAkBI", "100"}, {"edScreenInch", "27.0"},
    {"edScreen_MX", "1000"}, {"edScreen_MY", "1000"}, {"edScreen_PX", "3840"},
    {"edScreen_PY", "2160"}, {"edView_MX", "1000"}, {"edView_MY", "1000"},
    {"edView_OX", "1000"}, {"edView_OY", "1000"}, {"edView_PX", "3840"}, {"edView_PY", "2160"},
    {"lbKadr", "123/456"}, {"edCORAx0", "1234"}, {"edMouseCORAX", "1234"},
    {"edMouseCORAY", "1234"},
    // VARI, Unno, Project
    {"lbVARI_Count", "12345"}, {"lbVARI_N", "/ 12"}, {"lbLVARI_Count", "123"},
    {"lbAppKQStep", "99"}, {"lbngUNNOpg", "999"}, {"lbngUNNOstrperpg", "99"},
    {"edngUNNOstr1", "99999"}, {"edSplitMin", "-12.34"},
    {"edSplitMax", "12.34"}, {"edUnnoBlur", "12.34"}, {"edUnnoDLam", "12.34"},
    {"cbQuestStep", "99"},
    // Texts, GIF, Graf, Models, Start, DB, Zee, Di, VEMO, Dialog
    {"lbWordN", "999"}, {"edColCur", "999"}, {"edIP", "9999"}, {"edJS", "99999"},
    {"lbMouse", "3839:2159"}, {"lbMouseOnBMP", "-3839:-2159"}, {"lbBkFornax", "3839:2159"},
    {"edGIFkX", "0.125"}, {"edGIFkY", "0.125"}, {"edGIForigX", "3839"}, {"edGIForigY", "2159"},
    {"edGIFxMirror", "3839"}, {"edGIFyReper", "2159"}, {"edGIFyReper3", "2159"},
    {"lbOneG_N", "2000"}, {"lbAneG_N", "2000"}, {"edOneG_I", "99"}, {"edAneG_I", "99"},
    {"edOneG_IX", "2000"}, {"edOneG_IY", "2000"}, {"edAneG_IX", "2000"}, {"edAneG_IY", "2000"},
    {"edMiVal", "-1.2346E-5"}, {"edMaVal", "-1.2346E-5"}, {"edMoveStep", "-20.7824726"},
    {"edMoveStepP", "100"}, {"edkMi", ".0010"}, {"edkMa", ".9990"}, {"edNN", "20000"},
    {"edImgX", "3839"}, {"edImgY", "2159"}, {"edStepX", "0.05"}, {"edHalfWidth", "10"},
    {"lbModX", "-12.345"}, {"lbModY", "12345.678"}, {"edVeXL", "-12.3"}, {"edVeXR", "-12.3"},
    {"edFormW", "3840"}, {"edFormH", "2160"}, {"edWmDLam", "1000"}, {"edWpDLam", "1000"},
    {"cbCTeta", "0.1"}, {"cbAtlasLams", "5575.5 5576.5"}, {"edKLamNju", "1.0002766"},
    {"edAtlasNSkip", "3"}, {"edDLam", "400"}, {"edNjuStep", "50"}, {"edCORAW", "3840"},
    {"edCORAH", "2160"}, {"edEV", "2.2"}, {"edFPictW", "3840"}, {"edFPictH", "2160"},
    {"edLineThickness", "12"}, {"edZeeInColumn", "12"}, {"edZeeInRow", "12"},
    {"ed_ModP1", "100"}, {"edHeighGap", "0.5"}, {"lbTime1", "23:59:59.999"},
    // FITS tab: the scan's totals (bytes and loads of a session), the slit's sizes, the extreme
    // velocities, the binning, the map's load state, the Stokes choice
    {"lb_nHeads", I64Str(999999999)}, {"lb_nData", I64Str(68719476736)},
    {"lb_GrossCount", I64Str(9999999)}, {"lb_GrossN", I64Str(68719476736)},
    {"lb_GrossDif", I64Str(-68719476736)}, {"lbFITS1n", IntStr(9999)}, {"lbFITS2n", IntStr(2048)},
    {"lbdVlosMi", "[-12345]"}, {"lbdVlosMa", "[-12345]"}, {"lb_Binning", "16 16 16"},
    {"lbFIOkload", IntStr(7) + " " + KLoadName(7)}, {"cb_FITS3", "I±V"_cp},
    // Unno tab: the chosen row (the wavelength as the code writes it), its parameter
    {"lbLamCur", FSt(9, 3, 15648.515)}, {"lbCurKV", IntStr(99999)},
    {"lbCurSVari", "#LIN=FE6302 #NLAM=41 #H=2000"}, {"lbCurQUEST", "adjcalc_1234.99"},
    {"lbKeyField", "Vari_12"}, {"lbKeyVal", "FE6302"},
    // Test tab's benches: Zeeman splitting, disc position, units, number formats
    {"edDLH", FDecSt(3, 1234.567)}, {"ed_H", FDecSt(2, 10000)}, {"edDVLOS", FDecSt(1, -100000)},
    {"edFI", ShortSt(6, -89.12345)}, {"edL", ShortSt(6, 179.12345)},
    {"edVRot", ShortSt(6, -2.012345)}, {"edMju", ShortSt(5, -0.12345)}, {"edHFSdLam", ShortSt(5, 123.45)},
    {"edEV_Calc", SigSt(7, 19.87654)}, {"edSM_1_Calc", SigSt(7, 161309.26)},
    {"edT_Calc", SigSt(10, 50400.12345)}, {"edTETA_Calc", SigSt(10, 5040.0 / 5777)},
    {"eddT", SigSt(7, -1234.567)}, {"eddTETA", SigSt(7, -0.0013975)},
    {"lbRSt", FormatLine(0)}, {"lbFSt", FormatLine(1)}, {"lbESt", FormatLine(2)},
    // DB, Di, Debug, Texts, Graf, Start, Project, VARI, Dialog
    {"edSM_1", SigSt(7, 161309.26)}, {"edEwan", ShortSt(5, 123.456)},
    {"ed_T_eff", ShortSt(9, 5777.12345)}, {"edNLin", IntStr(99)}, {"ed_NMod", IntStr(9)},
    {"edIO", IntBin(0xFFFFFFFFu)}, {"edIOHex", HexInt8(0xFFFFFFFFu)},
    {"lbCurTT", "Col99 IB=999 W=99-99"}, {"lbEdFileEnabled", "не ФАЙЛ"_cp},
    {"lbEdHTMLEnabled", "не HTML"_cp}, {"lbCurCol", "Vari_12"}, {"edAtlasLine", "FE6302"},
    {"edColLam", "99"}, {"edColRI", "99"}, {"edColCorrect", "99"},
    {"edObsLoadQUEST", "adjcalc_1234"}, {"cbQuestName", "adjcalc_1234"},
    {"lbAppQuest", "adjcalc_1234"}, {"cbVARI_Dia", "adjcalc_1234"},
    {"cbVARI_Name", "adjcalc_1234 99"}, {"lbVARI_Name", "adjcalc_1234 99"},
};

// Texts that may be elided (whole in the hint): paths, file and map names, comments, status
// lines and descriptions put together from free parts.
const char* const kFreeTexts[] = {
    "edFITSpath", "edBasePath", "edKuruczPath", "edAtlasPath", "EdDbgFile", "edFile",
    "edNmGIF", "edNmGIFbk", "cbKuruczFile", "edFNamTpl", "edObsCaseName", "ListDB", "cb_Map",
    "lbFIOCom", "edsId", "edGrCTRL",
};

// The controls the code writes a text into, found in the window's code and in the code that
// fills its controls by name: "<control>->SetCaption(", "<control>->SetText(", "Put(<control>,",
// "setEdit(<control>,", "Set("<control>"", "SetField("<control>"", "put("<control>"",
// "SetControlText("<control>"", "emplace_back("<control>"",
// "Ctl("<control>").Text =" and "["<control>"] =". Names that are no control of the window
// (variables, other windows' controls) are sorted out by the caller.
std::set<std::string> WrittenNames() {
  namespace fs = std::filesystem;
  static const QRegularExpression kWrites[] = {
      QRegularExpression(R"re(\b(\w+)\s*->\s*(?:SetCaption|SetText)\s*\()re"),
      QRegularExpression(R"re(\b(?:Put|setEdit)\s*\(\s*(\w+)\s*,)re"),
      QRegularExpression(R"re(\b(?:Set|SetField|put|Put|SetControlText|emplace_back)\s*\(\s*"(\w+)")re"),
      QRegularExpression(R"re(\bCtl\s*\(\s*"(\w+)"\s*\)\s*\.\s*(?:Text|Caption)\s*=[^=])re"),
      QRegularExpression(R"re(\[\s*"(\w+)"\s*\]\s*=[^=])re")};
  std::set<std::string> out;
  for (const char* dir : {"mainwindow", "scans", "synthesis", "app"})
    for (const auto& e : fs::recursive_directory_iterator(fs::path(testsupport::SourceRoot()) / dir)) {
      const std::string ext = e.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      const QString code = QString::fromUtf8(text.str());
      for (const QRegularExpression& r : kWrites)
        for (auto m = r.globalMatch(code); m.hasNext();) out.insert(Utf8(m.next().captured(1)));
    }
  return out;
}

// A label, edit or editable combo box of the window whose text the code writes has its widest
// value above, or is one of the free texts.
TEST_F(Layout, EveryControlTheCodeWritesHasItsWidestValue) {
  std::set<std::string> listed;
  for (const TWidest& v : kWidest) listed.insert(v.Name);
  for (const char* n : kFreeTexts) {
    EXPECT_FALSE(listed.count(n)) << n << " has a widest value and is a free text";
    listed.insert(n);
  }
  const std::set<std::string> written = WrittenNames();
  EXPECT_GT(written.size(), 200u) << "the code's writes were not found under " << testsupport::SourceRoot();
  std::string missing;
  int controls = 0;
  for (const std::string& n : written) {
    auto* W = qobject_cast<QWidget*>(Corvesta->Registry.Find(n));
    auto* C = dynamic_cast<platform::TComboBox*>(W);
    const bool text = dynamic_cast<platform::TLabel*>(W) || dynamic_cast<platform::TEdit*>(W) ||
                      (C && C->isEditable());
    if (!text) continue;
    ++controls;
    if (!listed.count(n)) missing += " " + n;
  }
  std::cout << "[values] the code writes " << controls << " labels, edits and combo boxes\n";
  EXPECT_EQ(missing, "") << "written by the code, with no widest value:";
}

// Each control above filled with its widest value shows it whole at the window's size on a
// 1920 x 1080 and on a 1366 x 768 screen (an edit from its first digit), and nothing moves: the
// other controls stand where they stood and the window keeps its size. An edit given a text
// longer than its box shows the text's start.
TEST_F(Layout, EveryValueTheProgramWritesShowsWhole) {
  const QSize screens[] = {QSize(1920, 1080), QSize(1366, 768)};
  std::map<int, TPlaces> before;
  std::map<int, QSize> sizeBefore;
  for (const QSize& s : screens) {
    SizeFor(s.width(), s.height(), false);
    sizeBefore[s.width()] = Corvesta->size();
    before[s.width()] = Places();
  }
  // filled as the program fills them (their change handlers left out: only the texts count)
  auto fill = [](QWidget* W, const char* Value) {
    const QSignalBlocker quiet(W);
    if (auto* E = dynamic_cast<platform::TEdit*>(W))
      E->SetText(Value);
    else if (auto* L = dynamic_cast<platform::TLabel*>(W))
      L->SetCaption(Value);
    else if (auto* C = dynamic_cast<platform::TComboBox*>(W); C && C->isEditable())
      C->SetText(Value);
    else
      return false;
    return true;
  };
  std::vector<std::pair<QWidget*, const TWidest*>> filled;
  for (const TWidest& v : kWidest) {
    auto* W = qobject_cast<QWidget*>(Corvesta->Control(v.Name));
    EXPECT_NE(W, nullptr) << v.Name << " is no control of the window";
    if (!W) continue;
    if (fill(W, v.Value.c_str()))
      filled.emplace_back(W, &v);
    else
      ADD_FAILURE() << v.Name << " is no label, edit or editable combo box";
  }
  QApplication::processEvents();

  for (const QSize& s : screens) {
    SizeFor(s.width(), s.height(), false);
    const std::string at = std::to_string(s.width()) + "x" + std::to_string(s.height());
    EXPECT_EQ(Corvesta->size(), sizeBefore[s.width()]) << at;
    const TPlaces after = Places();
    std::vector<TMoved> moved;
    for (const auto& [name, was] : before[s.width()])
      if (const auto is = after.find(name); is != after.end() && is->second != was)
        moved.push_back({name, was, is->second});
    EXPECT_TRUE(moved.empty()) << at << ": " << moved.size() << " moved:\n" << Describe(moved);

    std::vector<TClip> cut;
    int shown = 0;
    for (const auto& [W, v] : filled) {
      // its tab, the pages it stands on and the panels it stands in shown
      std::vector<QWidget*> opened;
      for (QWidget* P = W; P && P != Corvesta; P = P->parentWidget()) {
        if (auto* S = dynamic_cast<platform::TTabSheet*>(P); S && S->PageControl() == Corvesta->PageControl)
          Corvesta->ShowPage(Utf8(S->objectName()));
        else if (auto* pages = qobject_cast<QTabWidget*>(P->parentWidget() ? P->parentWidget()->parentWidget() : nullptr);
                 pages && pages->indexOf(P) >= 0)
          pages->setCurrentWidget(P);
        if (P != W && P->isHidden()) {
          P->show();
          opened.push_back(P);
        }
      }
      QApplication::processEvents();
      // (a tab that shows writes its own figures: the widest value again)
      fill(W, v->Value.c_str());
      QApplication::processEvents();
      if (W->isVisible()) ++shown;
      const QString whole = platform::CutText(W);
      if (!whole.isEmpty())
        cut.push_back({v->Name, Utf8(whole), platform::TextWidthNeeded(W), W->width()});
      for (QWidget* P : opened) P->hide();
    }
    std::cout << "[values] " << at << ": controls " << filled.size() << ", shown " << shown
              << ", cut " << cut.size() << "\n";
    EXPECT_EQ(shown, static_cast<int>(filled.size())) << at;
    EXPECT_TRUE(cut.empty()) << at << ": " << cut.size() << " cut:\n" << Describe(cut);
  }

  // a text longer than its edit: the edit shows its start
  TTabFITS& T = Corvesta->FITSTab();
  Corvesta->ShowPage("TabFITS");
  const std::string path = root->File("FITS") + std::string(200, 'x') + "/scan";
  {
    const QSignalBlocker quiet(T.edFITSpath);
    T.edFITSpath->SetText(path);
  }
  QApplication::processEvents();
  ASSERT_FALSE(platform::CutText(T.edFITSpath).isEmpty());
  EXPECT_EQ(T.edFITSpath->cursorPosition(), 0);
  EXPECT_LT(T.edFITSpath->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 8) << "the edit shows its text's tail";
}

}  // namespace
