#include "mainwindow/support/PressWalk.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "mainwindow/Corvesta.h"
#include "mainwindow/FFiltr.h"
#include "mainwindow/FTAnalize.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/TabEd.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVemo.h"
#include "platform/qt/FormControls.h"
#include "plotting/qt/cvFCalc.h"
#include "plotting/qt/cvFMap.h"
#include "plotting/qt/cvFPicTool.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "support/FocusedInput.h"

namespace presswalk {

namespace {

bool Named(const QObject* O) {
  return !O->objectName().isEmpty() && !O->objectName().startsWith("qt_");
}

// A top-level window's name: its object name, else the program's name for it.
std::string WindowName(const QWidget* W) {
  if (Named(W)) return W->objectName().toStdString();
  if (W == FPict) return "FPict";
  if (W == FPicTool) return "FPicTool";
  if (W == FCalc) return "FCalc";
  if (W == FMap) return "FMap";
  return W->metaObject()->className();
}

// The sheet of the main window's page control that holds W (nullptr: the frame).
const QWidget* TabSheetOf(const QWidget* W) {
  for (const QWidget* p = W; p; p = p->parentWidget())
    if (const auto* s = dynamic_cast<const platform::TTabSheet*>(p);
        s && s->PageControl() == Corvesta->PageControl)
      return s;
  return nullptr;
}

// The Texts tab's panel W lies in, of those its "CTRL" list shows beside the editor (kept on
// the Test sheet, hidden, until the list shows one); nullptr when none.
QWidget* EdCompanion(const QWidget* W) {
  TTabEd& T = Corvesta->EdTab();
  for (const QWidget* p = W; p; p = p->parentWidget())
    if (p == T.PanelEdNavigate || p == T.PanelEdTable) return const_cast<QWidget*>(p);
  return nullptr;
}

// That panel shown as the user shows it: the list the pointer resting on "CTRL" brings, its
// item for the panel chosen.
void OpenEdCompanion(QWidget* Panel) {
  TTabEd& T = Corvesta->EdTab();
  if (Panel->isVisible()) return;
  T.EdTuneListShow();
  const int i = Panel == T.PanelEdNavigate ? 0 : 1;
  T.cbEdCTRL->setCurrentIndex(i);
  emit T.cbEdCTRL->activated(i);
  QApplication::processEvents();
}

bool InUnit(const QWidget* W, const std::string& Unit) {
  if (EdCompanion(W)) return Unit == "TabEd";
  const QWidget* s = TabSheetOf(W);
  return Unit == "Corvesta" ? s == nullptr : s && s->objectName().toStdString() == Unit;
}

// The menu or menu bar an item sits in.
QWidget* Holder(QAction* A) {
  for (QObject* o : A->associatedObjects())
    if (qobject_cast<QMenu*>(o) || qobject_cast<QMenuBar*>(o)) return static_cast<QWidget*>(o);
  return nullptr;
}

void AddItems(QWidget* Menu, std::vector<TPress>& Out, const std::string& Window) {
  for (QAction* a : Menu->actions()) {
    if (a->isSeparator()) continue;
    if (QMenu* sub = a->menu()) {
      AddItems(sub, Out, Window);
      continue;
    }
    if (!Named(a)) continue;
    Out.push_back({Window, a->objectName().toStdString(), true, a->text().toStdString()});
  }
}

// The inner sheets around W clicked to the front, outermost first, as a user clicks their tabs.
void FrontSheets(QWidget* W) {
  std::vector<platform::TTabSheet*> chain;
  for (QWidget* p = W; p; p = p->parentWidget())
    if (auto* s = dynamic_cast<platform::TTabSheet*>(p);
        s && s->PageControl() && s->PageControl() != Corvesta->PageControl)
      chain.insert(chain.begin(), s);
  for (platform::TTabSheet* s : chain) {
    platform::TPageControl* pc = s->PageControl();
    if (pc->currentWidget() == s) continue;
    QTabBar* bar = pc->tabBar();
    const int i = pc->indexOf(s);
    if (bar->isVisible() && bar->tabRect(i).isValid())
      focused::Click(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
    QApplication::processEvents();
  }
}

// A window that is not shown opened by the program's own road to it.
void Open(QWidget* W) {
  if (W == FPicTool) {
    ShowPictTools();
  } else if (W == FCalc) {
    mainlinks::ShowCalculator();
  } else if (W == FTAnalize) {
    // on a temperature vector the program has, as the VEMO tab's "T.." opens it
    TVEMO* t = nullptr;
    for (int32_t i = 0; i < Keeper().Count() && !t; ++i)
      if (TVEMO* v = Keeper().Items(i); v && v->IsFilled() && v->NAME == "T") t = v;
    if (!t || !OpenTAnalize(t)) ShowToolWindow(*W);
  } else {
    ShowToolWindow(*W);
  }
  QApplication::processEvents();
}

// The panel's group menu opened as a user opens it: a right click on the panel's strip (the
// menu comes a moment later, its items made then).
bool OpenPanelMenu() {
  QWidget* strip = Corvesta->InfStrip;
  focused::Click(strip, Qt::RightButton, {}, QPoint(5, strip->height() / 2));
  return QTest::qWaitFor(
      [] { return QApplication::activePopupWidget() == Corvesta->PopupMenuInf; }, 5000);
}

}  // namespace

struct TCloser::TImpl {
  QTimer timer;
};

TCloser::TCloser() : impl_(new TImpl) {
  QObject::connect(&impl_->timer, &QTimer::timeout, [] {
    if (QWidget* p = QApplication::activePopupWidget()) p->close();
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  ActiveCloser() = this;
  Start();
}

TCloser::~TCloser() {
  if (ActiveCloser() == this) ActiveCloser() = nullptr;
  delete impl_;
}

void TCloser::Start() { impl_->timer.start(20); }
void TCloser::Stop() { impl_->timer.stop(); }

TCloser*& ActiveCloser() {
  static TCloser* c = nullptr;
  return c;
}

QWidget* Window(const std::string& Name) {
  for (QWidget* T : QApplication::topLevelWidgets())
    if (T->windowType() != Qt::Popup && WindowName(T) == Name) return T;
  return nullptr;
}

std::vector<std::string> Units() {
  std::vector<std::string> u;
  for (const auto& t : Corvesta->Tabs()) u.push_back(t->PageName());
  u.push_back("Corvesta");
  std::vector<std::string> w;
  for (QWidget* T : QApplication::topLevelWidgets()) {
    if (T == Corvesta || T->windowType() == Qt::Popup || T->windowType() == Qt::ToolTip ||
        qobject_cast<QDialog*>(T))
      continue;
    bool any = false;
    for (QAbstractButton* b : T->findChildren<QAbstractButton*>()) any = any || Named(b);
    for (QMenu* m : T->findChildren<QMenu*>()) any = any || !m->actions().isEmpty();
    if (any) w.push_back(WindowName(T));
  }
  std::sort(w.begin(), w.end());
  u.insert(u.end(), w.begin(), w.end());
  return u;
}

std::vector<TPress> Presses(const std::string& Unit) {
  std::vector<TPress> out;
  const bool main = Corvesta->Tab(Unit) != nullptr || Unit == "Corvesta";
  QWidget* W = main ? Corvesta : Window(Unit);
  if (!W) return out;
  const std::string window = WindowName(W);
  for (QAbstractButton* b : W->findChildren<QAbstractButton*>())
    if (Named(b) && (!main || InUnit(b, Unit)))
      out.push_back({window, b->objectName().toStdString(), false, b->text().toStdString()});
  // menus: a tab's own (held by its sheet), the frame's, a window's
  if (Unit == "Corvesta") {
    if (TCloser* c = ActiveCloser()) c->Stop();
    OpenPanelMenu();
    Corvesta->PopupMenuInf->close();
    QApplication::processEvents();
    if (TCloser* c = ActiveCloser()) c->Start();
  }
  for (QMenu* m : W->findChildren<QMenu*>())
    if (!m->parentWidget() || qobject_cast<QMenu*>(m->parentWidget()) == nullptr)
      if (!main || InUnit(m->parentWidget() ? m->parentWidget() : Corvesta, Unit))
        AddItems(m, out, window);
  if (!main || Unit == "Corvesta")
    for (QMenuBar* b : W->findChildren<QMenuBar*>()) AddItems(b, out, window);
  return out;
}

QObject* Find(const TPress& P) {
  QWidget* W = Window(P.Window);
  if (!W) return nullptr;
  if (!P.Item) return W->findChild<QAbstractButton*>(QString::fromStdString(P.Name));
  return W->findChild<QAction*>(QString::fromStdString(P.Name));
}

bool Press(const TPress& P, const std::string& Unit) {
  QWidget* W = Window(P.Window);
  if (!W) return false;
  if (W == Corvesta) {
    if (Unit != "Corvesta") Corvesta->ShowPage(Unit);
  } else if (!W->isVisible()) {
    Open(W);
  }
  QApplication::processEvents();
  QObject* O = Find(P);
  if (auto* b = qobject_cast<QAbstractButton*>(O)) {
    if (QWidget* panel = EdCompanion(b)) OpenEdCompanion(panel);
    FrontSheets(b);
    if (!b->isVisible() || !b->isEnabled()) return false;
    focused::Click(b, Qt::LeftButton, {}, QPoint(5, b->height() / 2));
    QApplication::processEvents();
    return true;
  }
  auto* a = qobject_cast<QAction*>(O);
  TCloser* closer = ActiveCloser();
  if (W == Corvesta && (!a || Holder(a) == Corvesta->PopupMenuInf)) {
    // the panel's menu, opened by its own road (its items are made as it opens)
    if (closer) closer->Stop();
    const bool open = OpenPanelMenu();
    a = qobject_cast<QAction*>(Find(P));
    bool pressed = false;
    if (open && a && a->isVisible() && a->isEnabled() &&
        Corvesta->PopupMenuInf->actionGeometry(a).isValid()) {
      focused::Click(Corvesta->PopupMenuInf, Qt::LeftButton, {},
                     Corvesta->PopupMenuInf->actionGeometry(a).center());
      pressed = true;
    }
    QApplication::processEvents();
    if (Corvesta->PopupMenuInf->isVisible()) Corvesta->PopupMenuInf->close();
    if (closer) closer->Start();
    return pressed;
  }
  if (!a || !a->isVisible() || !a->isEnabled()) return false;
  QWidget* holder = Holder(a);
  if (auto* bar = qobject_cast<QMenuBar*>(holder)) {
    if (!bar->isVisible() || !bar->actionGeometry(a).isValid()) return false;
    focused::Click(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
    QApplication::processEvents();
    return true;
  }
  auto* menu = qobject_cast<QMenu*>(holder);
  if (!menu) return false;
  // the menu opened over its owner, as its right click opens it, and the item clicked
  if (closer) closer->Stop();
  QWidget* owner = menu->parentWidget() ? menu->parentWidget() : W;
  for (QWidget* p = owner; p && !p->isWindow(); p = p->parentWidget())
    if (qobject_cast<QMenu*>(p)) owner = W;
  FrontSheets(owner);
  const QPoint at = owner->isVisible() ? owner->mapToGlobal(owner->rect().center())
                                       : W->mapToGlobal(W->rect().center());
  menu->popup(at);
  const bool open = QTest::qWaitFor([menu] { return QApplication::activePopupWidget() == menu; }, 3000);
  bool pressed = false;
  if (open && menu->actionGeometry(a).isValid() && a->isVisible() && a->isEnabled()) {
    focused::Click(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
    pressed = true;
  }
  QApplication::processEvents();
  if (menu->isVisible()) menu->close();
  if (closer) closer->Start();
  return pressed;
}

}  // namespace presswalk
