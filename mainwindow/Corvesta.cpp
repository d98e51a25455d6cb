#include "mainwindow/Corvesta.h"

#include <algorithm>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "linedata/cvDM.h"
#include "linedata/cvLDServices.h"

#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QThread>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabWidget>
#include <fstream>

#include "Corvesta/CorvestaForms.h"
#include "app/cvInf.h"
#include "app/cvTimeSup.h"
#include "app/cvEd.h"
#include "app/cvWinLink.h"
#include "app/qt/QtAppHook.h"
#include "app/qt/QtInfWidget.h"
#include "foundation/cvLink.h"
#include "foundation/cvProf.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvTunes.h"
#include "mainwindow/FormScale.h"
#include "mainwindow/JobGate.h"
#include "platform/qt/FormControls.h"
#include "platform/qt/QtCanvas.h"
#include "platform/qt/QtControls.h"
#include "platform/qt/RichEdit.h"

TCorvesta* Corvesta = nullptr;

// ---------------------------------------------------------------- the sender of a report

TSenderInfo SenderInfoOf(QObject* Sender) {
  TSenderInfo I;
  if (!Sender) return I;
  const std::string kind = Sender->property("formClass").toString().toStdString();
  auto windowData = [&I](QWidget* W) {
    const QRect G(W->mapToGlobal(QPoint(0, 0)), W->size());
    I.Left = G.left();
    I.Top = G.top();
    I.Right = G.left() + G.width();
    I.Bottom = G.top() + G.height();
    const uintptr_t id = W->internalWinId() ? static_cast<uintptr_t>(W->internalWinId())
                                            : reinterpret_cast<uintptr_t>(W);
    I.Handle = static_cast<uint32_t>(id);
    I.ProcessId = static_cast<int64_t>(getpid());
  };
  if (auto* A = qobject_cast<QAction*>(Sender)) {
    if (auto* M = qobject_cast<QMenu*>(A->parent()); M && !qobject_cast<QMenuBar*>(A->parent())) {
      I.Kind = TSenderKind::PopupList;
      I.Caption = platform::FromQtStr(A->text());
      I.ClassName = "TPopupList";
      windowData(M);
      return I;
    }
    I.Kind = TSenderKind::Other;
    I.ClassName = kind.empty() ? "TMenuItem" : kind;
    return I;
  }
  if (kind == "TButton" || kind == "TBitBtn") {
    auto* W = qobject_cast<QWidget*>(Sender);
    I.Kind = TSenderKind::Button;
    if (auto* B = qobject_cast<QAbstractButton*>(Sender)) I.Caption = platform::FromQtStr(B->text());
    I.ClassName = kind;
    if (W) windowData(W);
    return I;
  }
  if (kind == "TTabSheet") {
    I.Kind = TSenderKind::TabSheet;
    I.Caption = platform::FromQtStr(Sender->property("caption").toString());
    return I;
  }
  I.Kind = TSenderKind::Other;
  I.ClassName = kind.empty() ? std::string(Sender->metaObject()->className()) : kind;
  return I;
}

// ---------------------------------------------------------------- the link of the frame

class TCorvestaLink : public TMainWindowLink {
 public:
  explicit TCorvestaLink(TCorvesta* F) : F_(F) {}
  platform::TControl* Form() override { return F_->FormHandle(); }
  platform::TControl* Control(const std::string& Name) override { return F_->Handle(Name); }
  std::string FocusedName() override {
    QWidget* W = QApplication::focusWidget();
    return W ? W->objectName().toStdString() : std::string();
  }
  std::string FocusedClassName() override {
    QWidget* W = QApplication::focusWidget();
    return W ? W->property("formClass").toString().toStdString() : std::string();
  }
  std::string ActivePageName() override { return F_->ActivePageName(); }
  void ShowPage(const std::string& Name) override { F_->ShowPage(Name); }
  void FocusControl(const std::string& Name) override {
    if (auto* W = qobject_cast<QWidget*>(F_->Control(Name))) FocusByProgram(W);
  }
  // A hidden control keeps its place: the control switch asks for the rectangle of the panel
  // that its list covers while the panel is hidden.
  TRect ScreenRect(const std::string& Name) override {
    auto* W = qobject_cast<QWidget*>(F_->Control(Name));
    if (!W) return {};
    const QPoint P = W->mapToGlobal(QPoint(0, 0));
    return TRect{P.x(), P.y(), P.x() + W->width(), P.y() + W->height()};
  }
  bool ButtonDown(const std::string& Name) override {
    auto* B = dynamic_cast<platform::TSpeedButton*>(F_->Control(Name));
    return B && B->Down();
  }
  bool DroppedDown(const std::string& Name) override {
    auto* C = dynamic_cast<platform::TComboBox*>(F_->Control(Name));
    return C && C->DroppedDown();
  }
  bool WndWithin(platform::TControl* Wnd, const std::string& Name) override {
    if (!Wnd) return true;
    QWidget* T = Name.empty() ? static_cast<QWidget*>(F_) : qobject_cast<QWidget*>(F_->Control(Name));
    const std::optional<bool> In = QtWndWithin(Wnd, T);
    return In ? *In : TMainWindowLink::WndWithin(Wnd, Name);
  }
  bool WndInBox(platform::TControl* Wnd) override { return QtWndInBox(Wnd); }
  platform::TTimer* MainTimer() override { return F_->MainTimer; }
  void DbgWheelUp() override { F_->DebugTab().DbgWheelUp(); }
  void DbgWheelDown() override { F_->DebugTab().DbgWheelDown(); }
  void EdTuneListShow() override { F_->EdTab().EdTuneListShow(); }
  void EdTuneListHide() override { F_->EdTab().EdTuneListHide(); }
  void RichSelSizeInc() override {
    if (platform::TRichEdit* R = rich::Focused()) rich::SelSizeInc(*R);
  }
  void RichSelSizeDec() override {
    if (platform::TRichEdit* R = rich::Focused()) rich::SelSizeDec(*R);
  }
  void RichSelToggleSymbol() override {
    if (platform::TRichEdit* R = rich::Focused()) rich::SelToggleSymbol(*R);
  }

 private:
  TCorvesta* F_;
};

// ---------------------------------------------------------------- construction

namespace {

// The page area of a page control, as its style places it. A hidden QTabWidget defers its own
// layout until it is shown, so its pages keep their first size (640 by 480) until then.
QRect PageArea(const QTabWidget* PC) {
  struct Access : QTabWidget {
    using QTabWidget::initStyleOption;
  };
  QStyleOptionTabWidgetFrame opt;
  (PC->*&Access::initStyleOption)(&opt);
  return PC->style()->subElementRect(QStyle::SE_TabWidgetTabContents, &opt, PC);
}

// Lays out a sheet at the size of the page area (the one at the window's creation), so that the
// sizes of its controls are those the user will see.
void LayOutSheetAt(platform::TTabSheet* Sheet, QSize Area) {
  if (!Sheet) return;
  Sheet->resize(Area);
  if (QLayout* L = Sheet->layout()) {
    L->invalidate();  // laid out once already: activate alone would do nothing
    L->activate();
  }
}

}  // namespace

int32_t PanelInt(const std::string& Code) {
  if (!App || !App->Inf) return 0;
  const TInfField* F = App->Inf->FindFld(Code);
  // The value the field holds (GetInt serves editable fields only).
  if (!F || !F->Log || (F->CD != 'I' && F->CD != 'L' && F->CD != 'i')) return 0;
  return F->Log->HasValue() ? static_cast<int32_t>(F->Log->S()) : 0;
}

TPageInput TCorvesta::GatedInput(const std::string& Page, TPageInput I) {
  // the keys and mouse a tab's page takes pass the gate as that page's actions
  auto& src = PageActions_.emplace_back(std::make_unique<platform::TActionSource>(Page));
  platform::TActionSource* a = src.get();
  if (I.KeyDown) {
    auto k = I.KeyDown;
    a->Add("Key", "OnKeyDown", "", [k] { k(0); });
    I.KeyDown = [a, k, keys = I.Keys](uint16_t Key) {
      // (a key the page does not act on passes by: nothing refused, nothing said)
      if (!keys.empty() && std::find(keys.begin(), keys.end(), Key) == keys.end()) return false;
      bool done = false;
      a->Pass("Key", "OnKeyDown", "", [&done, k, Key] { done = k(Key); });
      return done;
    };
  }
  if (I.MouseMove) {
    auto m = I.MouseMove;
    a->Add("Mouse", "OnMouseMove", "", [m] { m(TMsg{}); });
    I.MouseMove = [a, m](const TMsg& Msg) { a->Pass("Mouse", "OnMouseMove", "", [m, Msg] { m(Msg); }); };
  }
  if (I.LButtonDown) {
    auto d = I.LButtonDown;
    a->Add("Mouse", "OnMouseDown", "", [d] { d(TMsg{}); });
    I.LButtonDown = [a, d](const TMsg& Msg) {
      a->Pass("Mouse", "OnMouseDown", "", [d, Msg] { d(Msg); });
    };
  }
  return I;
}

TCorvesta::TCorvesta(QWidget* Parent) : QWidget(Parent) {
  // the controls take their widths for good at the first paint (BuildDeferredTabs), with what
  // the start-up put in them, not when shown
  setProperty(platform::kSettlesAfterPaint, true);
  const std::vector<platform::TFormEvent> bindings = BuildTabs();
  Events.Guard = [this](QObject* S, const std::function<void()>& Run) { Guarded(S, Run); };
  Events.OnMissing = [](const std::string& H) { cvlink::NotAvailable(H); };
  RegisterShellHandlers();
  for (const auto& T : Tabs_) T->RegisterHandlers(Handlers);
  BindProblems = Events.Bind(bindings);
  for (const auto& T : Tabs_) {
    TPageInput I = T->Input();
    if (I.Empty()) continue;
    RegisterPageInput(T->PageName(), GatedInput(T->PageName(), std::move(I)));
    PageInputs_.push_back(T->PageName());
  }
  // every event of the program's windows passes one gate while a job runs
  jobgate::Install(Jobs);
  InfStrip->installEventFilter(this);
  Link_ = std::make_unique<TCorvestaLink>(this);
  SetMainWindowLink(Link_.get());
  SetMemTrendProbe([this](const std::string& Text) { MemTrendCheck(Text); });
  Events.Fire("Corvesta", "OnCreate");
}

TCorvesta::~TCorvesta() {
  jobgate::Uninstall();
  SetMemTrendProbe(nullptr);
  Jobs.Shutdown();
  if (Ed && Ed->Memo == static_cast<platform::Memo*>(EdTab().MemoEd)) Ed->Unbind();
  if (&MainWindowLink() == Link_.get()) SetMainWindowLink(nullptr);
  for (const std::string& P : PageInputs_) RegisterPageInput(P, {});
  InfStrip->removeEventFilter(this);
  if (Corvesta == this) Corvesta = nullptr;
}

bool TCorvesta::StartDBJob(std::shared_ptr<TJob> Job, TDBWork Work, TQtJobRunner::TDone Done,
                           bool NeedDB) {
  if (Jobs.Busy() || TQtJobRunner::Active()) {
    Jobs.SayBusy();
    return false;
  }
  const bool db = NeedDB ? DMReady() : (DM && DM->Connected());
  if (NeedDB && !db) return false;
  const std::string file = db ? DM->ADOConnection.FileName() : std::string();
  const std::thread::id window = std::this_thread::get_id();
  return Jobs.Start(
      std::move(Job),
      [file, window, Work = std::move(Work)](TJob& J) {
        TDM own;
        if (!file.empty() && !own.ConnectShared(file)) {
          J.Fail("База данных <"_cp + file + "> не открыта для задания"_cp);
          return;
        }
        std::optional<TJobDataScope> scope;
        if (own.Connected()) scope.emplace(&own, window);
        Work(J, own);
      },
      [Done = std::move(Done)](TJob& J) {
        // what the job committed becomes visible to the window's open tables
        if (DM && DM->Connected()) DM->ADOConnection.RequeryOpenTables();
        if (Done) Done(J);
      });
}

template <class T>
T* TCorvesta::AddTab(T*& Slot) {
  auto tab = std::make_unique<T>(*this);
  Slot = tab.get();
  Tabs_.push_back(std::move(tab));
  return Slot;
}

std::vector<platform::TFormEvent> TCorvesta::BuildTabs() {
  // One object per sheet, in the sheets' order.
  AddTab(Ed_);
  AddTab(DB_);
  AddTab(Debug_);
  AddTab(Start_);
  AddTab(FITS_);
  AddTab(Zee_);
  AddTab(Graf_);
  AddTab(GIF_);
  AddTab(CORA_);
  AddTab(Models_);
  AddTab(VEMO_);
  AddTab(Proj_);
  AddTab(Test_);
  AddTab(COPI_);
  AddTab(Unno_);
  AddTab(Dialog_);
  AddTab(VARI_);
  AddTab(Di_);
  // Tabs whose controls nothing reaches before the first paint: built right after it (each
  // form fills its own sheet alone).
  static const std::set<std::string> kAfterFirstPaint = {
      "TabStart", "TabTest", "TabProj", "TabVEMO", "TabVARI", "TabZee", "TabDi",
      "TabFITS",  "TabUnno", "TabCOPI", "TabDialog", "TabDB",  "TabCORA", "TabModels",
      "TabGIF",   "TabGraf", "TabDebug"};
  // The forms in the generator's order (a form after the forms that make its targets) and
  // their bindings in the same order.
  std::vector<platform::TFormEvent> bindings;
  for (const char* name : CorvestaForms::FormNames()) {
    std::span<const platform::TFormEvent> events;
    if (std::string(name) == ShellForm::FormName) {
      ShellForm::Build(this, Registry);
      events = ShellForm::EventTable();
    } else {
      TCorvestaTab* owner = nullptr;
      for (const auto& T : Tabs_)
        if (std::string(T->FormName()) == name) owner = T.get();
      if (!owner) throw std::logic_error(std::string("TCorvesta: no tab holds the form ") + name);
      if (kAfterFirstPaint.count(owner->PageName())) continue;
      owner->built_ = true;
      owner->BuildForm(this, Registry);
      owner->FormBuilt();
      events = owner->FormEvents();
    }
    bindings.insert(bindings.end(), events.begin(), events.end());
  }
  return bindings;
}

void TCorvesta::BuildTab(TCorvestaTab& T) {
  if (T.built_) return;
  T.built_ = true;
  T.BuildForm(this, Registry);
  T.FormBuilt();
  const std::span<const platform::TFormEvent> events = T.FormEvents();
  const std::vector<std::string> problems = Events.Bind({events.begin(), events.end()});
  BindProblems.insert(BindProblems.end(), problems.begin(), problems.end());
  // a sheet shown already (built at its first show) shows what was made into it, as a show of
  // the sheet would
  if (platform::TTabSheet* S = T.Sheet(); S && S->isVisible())
    for (QWidget* W : S->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (!W->isWindow() && !W->testAttribute(Qt::WA_WState_ExplicitShowHide)) W->show();
  // what the start-up and the resize left for the tab, in the order they left it
  for (auto& W : std::exchange(T.waiting_, {})) W.second();
  // a form built after the window's first paint settles its controls' widths as built
  if (DeferredPosted_) platform::SettleFormWidths(T.Sheet());
}

void TCorvesta::BuildDeferredTabs() {
  // the controls painted first keep the widths they were painted with
  platform::SettleFormWidths(this);
  if (!TabsBuilt()) {
    const QSize placed = size();
    // in the generator's order, as at start
    for (const char* name : CorvestaForms::FormNames())
      for (const auto& T : Tabs_)
        if (std::string(T->FormName()) == name) BuildTab(*T);
    // the forms' layouts and the window's smallest size are settled now, not at a later event
    // (the requests go up one parent at a time)
    for (int k = 0; k < 8; ++k) QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // a window grown for the tabs built now is centred again at its new size
    if (windowState() == Qt::WindowNoState && size().expandedTo(minimumSize()) != placed)
      CentreFormOnScreen(this, screen());
  }
  for (auto& W : std::exchange(afterPaint_, {})) W();
}

bool TCorvesta::TabsBuilt() const {
  for (const auto& T : Tabs_)
    if (!T->built_) return false;
  return true;
}

bool TCorvesta::event(QEvent* Event) {
  // (the form's OnClose has run before: it may have kept the program open)
  if (Event->type() == QEvent::Close && std::exchange(StayOpen_, false)) {
    Event->ignore();
    return true;
  }
  // the first paint of the window: the tabs left are built once its cycle has ended
  if (Event->type() == QEvent::Paint && !DeferredPosted_) {
    DeferredPosted_ = true;
    QMetaObject::invokeMethod(this, [this] { BuildDeferredTabs(); }, Qt::QueuedConnection);
  }
  // a window that its layouts grew to their new minimum after it was placed (a tab built on a
  // click before the others, a layout settled late) and that still stands where it was placed is
  // placed again for its size; a size the user drags keeps the place
  if (Event->type() == QEvent::Resize && DeferredPosted_ && windowState() == Qt::WindowNoState &&
      isVisible() && screen()) {
    const auto* R = static_cast<QResizeEvent*>(Event);
    const QSize n = R->size(), o = R->oldSize();
    const bool pushed = o.isValid() && ((n.width() > o.width() && n.width() == minimumWidth()) ||
                                        (n.height() > o.height() && n.height() == minimumHeight()));
    if (pushed && StandsWherePlaced(this)) CentreFormOnScreen(this, screen());
  }
  return QWidget::event(Event);
}

#define CV_SHELL_HANDLER(Name) Handlers.Add(#Name, [this](TSender E) { Name(E); })

void TCorvesta::RegisterShellHandlers() {
  CV_SHELL_HANDLER(FormCreate);
  CV_SHELL_HANDLER(FormClose);
  CV_SHELL_HANDLER(FormShow);
  CV_SHELL_HANDLER(FormMouseDown);
  CV_SHELL_HANDLER(FormMouseMove);
  CV_SHELL_HANDLER(FormMouseUp);
  CV_SHELL_HANDLER(FormResize);
  CV_SHELL_HANDLER(FormPaint);
  CV_SHELL_HANDLER(MainTimerTimer);
  CV_SHELL_HANDLER(NFileClick);
}

void TCorvesta::Guarded(QObject* Sender, const std::function<void()>& Run) {
  if (!App) {
    Run();
    return;
  }
  const TSenderInfo I = SenderInfoOf(Sender);
  App->Guard(&I, Run);
}

QObject* TCorvesta::Control(const std::string& Name) const {
  QObject* O = Registry.Find(Name);
  // (widgets are made on the window's thread only)
  if (!O && !TabsBuilt() && QThread::currentThread() == thread()) {
    const_cast<TCorvesta*>(this)->BuildDeferredTabs();
    O = Registry.Find(Name);
  }
  return O;
}

platform::TControl* TCorvesta::Handle(const std::string& Name) const {
  return platform::QtHandle(qobject_cast<QWidget*>(Control(Name)));
}

platform::TControl* TCorvesta::FormHandle() const {
  return platform::QtHandle(const_cast<TCorvesta*>(this));
}

void TCorvesta::FreeComponent(const std::string& Name) {
  if (QObject* O = Control(Name)) delete O;
}

void TCorvesta::RePositeImageDialog() {
  const int32_t before = DialogTab().DialogImageReserve;
  DialogTab().RePositeImageDialog();
  iDialogAddH += DialogTab().DialogImageReserve - before;
}

void TCorvesta::ShowPage(const std::string& Name) {
  if (TCorvestaTab* T = Tab(Name)) T->Ready();
  if (auto* S = dynamic_cast<platform::TTabSheet*>(Control(Name))) PageControl->SetActivePage(S);
}

bool TCorvesta::IsActivePage(const std::string& Name) const {
  return PageControl->ActivePageName() == Name;
}

std::string TCorvesta::ActivePageName() const { return PageControl->ActivePageName(); }

TCorvestaTab* TCorvesta::Tab(const std::string& PageName) const {
  for (const auto& T : Tabs_)
    if (T->PageName() == PageName) {
      T->Ready();
      return T.get();
    }
  return nullptr;
}

TCorvestaTab* TCorvesta::ActiveTab() const { return Tab(ActivePageName()); }

// ---------------------------------------------------------------- creation and closing

void TCorvesta::FormCreate(TSender) {
  // The form's size for its screen (the primary one at start), from the design size: FormScale.h
  // says which steps of the rule are applied here and which are Qt's own.
  FitFormToScreen(this, screen());

  // Working fields of the shell (the tabs' own start with their objects).
  qProjCtrlsReady = false;
  iDialogAddH = 0;

  // Margins of the three pictures to the form, from the layout at this size.
  if (QLayout* L = layout()) L->activate();
  iFormW = width();
  iFormH = height();
  // the three tabs may be built after the first paint: each sheet is laid out at this size then
  const QSize area = PageArea(PageControl).size();
  TTabCORA& cora = TabObject<TTabCORA>();
  cora.WhenBuilt("margins", [this, &cora, area] {
    LayOutSheetAt(TabCORA, area);
    iCORAdW = iFormW - cora.ImageCORA->width();
    iCORAdH = iFormH - cora.ImageCORA->height();
  });
  TTabModels& models = TabObject<TTabModels>();
  models.WhenBuilt("margins", [this, &models, area] {
    LayOutSheetAt(TabModels, area);
    iModdW = iFormW - models.ImageMod->width();
    iModdH = iFormH - models.ImageMod->height();
  });
  TTabDialog& dialog = TabObject<TTabDialog>();
  dialog.WhenBuilt("margins", [this, &dialog, area] {
    LayOutSheetAt(TabDialog, area);
    iDialogdW = iFormW - dialog.ImageDialog->width();
    iDialogdH = iFormH - dialog.ImageDialog->height();
  });
}

void TCorvesta::FormShow(TSender) {}

void TCorvesta::RestoreWindowSize() {
  if (!App || !App->TunSizes) return;
  const int32_t W = App->TunSizes->GetIntDef("MainW", 0);
  const int32_t H = App->TunSizes->GetIntDef("MainH", 0);
  if (W > 0 && H > 0) {
    const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, W, H);
    resize(QSize(W, H).boundedTo(avail.size()).expandedTo(minimumSize()));
    CentreFormOnScreen(this, screen());
  }
  if (App->TunSizes->GetIntDef("MainMax", 0) == 1)
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TCorvesta::KeepWindowSize() {
  if (!App || !App->TunSizes) return;
  const bool maxed = isMaximized();
  const QRect g = maxed && normalGeometry().isValid() ? normalGeometry() : geometry();
  App->TunSizes->SetInt("MainW", g.width());
  App->TunSizes->SetInt("MainH", g.height());
  App->TunSizes->SetInt("MainMax", maxed ? 1 : 0);
}

void TCorvesta::FormClose(TSender) {
  // Text not saved in the editor: the user says whether it is saved, dropped, or the program
  // stays (the close is then refused, see event()).
  if (EdAssigned(Ed) && !Ed->MayClose()) {
    StayOpen_ = true;
    return;
  }
  // The program ends with its main window: the map, picture and tool windows go with it (a
  // window left shown would keep the process running).
  for (QWidget* W : QApplication::topLevelWidgets())
    if (W != this && W->isVisible()) W->hide();
  // The tab shown keeps its own settings (CoPi, GIF).
  if (TCorvestaTab* T = ActiveTab()) T->Closing();
  if (!App) return;
  KeepWindowSize();
  if (App->Inf) App->Inf->SaveGroups();
  // Every set is saved even when one of them fails; the failures are reported together (and
  // the window still closes).
  std::string errors;
  for (TTunes* T : {App->TunGlobal.get(), App->TunCommon.get(), App->TunSizes.get(),
                    App->TunPict.get(), App->TunFITS.get()}) {
    if (!T) continue;
    try {
      T->Save();
    } catch (const std::exception& e) {
      errors += e.what();
    }
  }
  if (!errors.empty()) throw EInOutError(errors);
}

// ---------------------------------------------------------------- form events

QPoint TCorvesta::StripPoint(int32_t FormX, int32_t FormY) const {
  return InfStrip->mapFrom(this, QPoint(FormX, FormY));
}

bool TCorvesta::eventFilter(QObject* Watched, QEvent* Event) {
  // The panel's strip is part of the form's client area: its mouse events are the form's.
  if (Watched == InfStrip) {
    const QEvent::Type t = Event->type();
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
        t == QEvent::MouseMove) {
      auto* M = static_cast<QMouseEvent*>(Event);
      const QPoint P = InfStrip->mapTo(this, M->position().toPoint());
      platform::TFormEventArgs A;
      A.Sender = this;
      A.X = P.x();
      A.Y = P.y();
      A.Button = M->button() == Qt::RightButton    ? platform::TMouseButton::Right
                 : M->button() == Qt::MiddleButton ? platform::TMouseButton::Middle
                                                   : platform::TMouseButton::Left;
      A.LeftDown = M->buttons() & Qt::LeftButton;
      const char* ev = t == QEvent::MouseButtonPress     ? "OnMouseDown"
                       : t == QEvent::MouseButtonRelease ? "OnMouseUp"
                                                         : "OnMouseMove";
      Events.Fire("Corvesta", ev, A);
      return t != QEvent::MouseMove;
    }
  }
  return QWidget::eventFilter(Watched, Event);
}

void TCorvesta::FormMouseDown(TSender E) {
  ptCursor = platform::CursorScreenPos();
  GIFTab().lbMouse->SetCaption(IntStr(ptCursor.X) + ":" + IntStr(ptCursor.Y));
  if (!App || !App->Inf) return;
  const QPoint P = StripPoint(E.X, E.Y);
  bool inside = false;
  App->Inf->MouseDown(InfStrip->Form(), E.Button, P.x(), P.y(), inside);
}

void TCorvesta::FormMouseMove(TSender E) {
  if (E.LeftDown) GIFTab().CurrentMove();
}

void TCorvesta::FormMouseUp(TSender E) {
  iMouseUpX = E.X;
  iMouseUpY = E.Y;
  if (!App || !App->Inf) return;
  const QPoint P = StripPoint(E.X, E.Y);
  App->Inf->MouseUp(P.x(), P.y());
  if (E.Button == platform::TMouseButton::Right && TimeSup)
    TimeSup->ArmTimer("popup", 401, [this](int32_t) { PopupInfMenu(); });
}

void TCorvesta::PopupInfMenu() {
  if (TimeSup) TimeSup->DelTimer("popup");
  BusStop();
  bool shown = false;
  if (App && App->Inf && App->Inf->MouseUpInside) {
    platform::QtMenu M(PopupMenuInf);
    App->Inf->FillGroupMenu(&M, "NDivider", [this](platform::TMenu& Menu, int32_t Index) {
      Guarded(PopupMenuInf, [&]() { NVizClick(Menu, Index); });
    });
    // The clock stands still while the menu is open.
    const QMetaObject::Connection restart = QObject::connect(
        PopupMenuInf, &QMenu::aboutToHide, this, []() { BusStart(); }, Qt::SingleShotConnection);
    M.Popup(TPoint{x() + iMouseUpX, y() + iMouseUpY});
    shown = PopupMenuInf->isVisible();
    if (!shown) QObject::disconnect(restart);
  }
  if (!shown) BusStart();
}

void TCorvesta::NVizClick(platform::TMenu& Menu, int32_t Index) {
  if (!App || !App->Inf) return;
  TInfGroup* G = App->Inf->FindGroup(Menu.ItemName(Index));
  Menu.SetChecked(Index, !Menu.Checked(Index));
  if (G) G->Shown = Menu.Checked(Index);
  App->Inf->RebuildVisible();
  WARN("NVizClick - Play");
  App->Inf->DrawAll();
}

void TCorvesta::FormResize(TSender) {
  const int32_t W = width(), H = height();
  auto fit = [](int32_t V) { return V < 0 ? 0 : V; };
  // (the tabs built after the first paint take this size then)
  TTabCORA& cora = TabObject<TTabCORA>();
  cora.WhenBuilt("resize", [this, &cora, W, H, fit] {
    cora.ImageCORA->SetPictureSize(fit(W - iCORAdW), fit(H - iCORAdH));
  });
  TTabModels& models = TabObject<TTabModels>();
  models.WhenBuilt("resize", [this, &models, W, H, fit] {
    models.ImageMod->SetPictureSize(fit(W - iModdW), fit(H - iModdH));
  });
  TTabDialog& dialog = TabObject<TTabDialog>();
  dialog.WhenBuilt("resize", [this, &dialog, W, H, fit] {
    dialog.ImageDialog->SetPictureSize(fit(W - iDialogdW), fit(H - iDialogdH + iDialogAddH));
  });
  TTabCOPI& copi = TabObject<TTabCOPI>();
  copi.WhenBuilt("resize", [&copi] { copi.FillViewSize(); });
  TTabGIF& gif = TabObject<TTabGIF>();
  gif.WhenBuilt("resize", [this, &gif, W, H, fit] {
    gif.ResizeGIFBitmaps(fit(W - iCORAdW), fit(H - iCORAdH));
  });
  TTabUnno& unno = TabObject<TTabUnno>();
  unno.WhenBuilt("resize", [&unno] { unno.UnnoRowsPerPage(); });
  if (App && App->Inf) {
    App->Inf->Resize(InfStrip->Form());
    App->Inf->DrawAll();
  }
}

void TCorvesta::FormPaint(TSender) {
  if (FormPainting_) return;
  FormPainting_ = true;
  if (App && App->Inf) {
    // (the panel held from the start is drawn here, before the strip paints it)
    App->Inf->Held = false;
    App->Inf->DrawAll();
  }
  if (App && !App->sExeDir.empty()) {
    std::string d = App->sExeDir;
    while (!d.empty() && (d.back() == '/' || d.back() == '\\')) d.pop_back();
    const size_t p = d.find_last_of("/\\");
    const QString title = platform::QtStr("Corvesta " + (p == std::string::npos ? d : d.substr(p + 1)));
    if (windowTitle() != title) setWindowTitle(title);
  }
  FormPainting_ = false;
}

void TCorvesta::MainTimerTimer(TSender) { TimeSupTick(); }

void TCorvesta::NFileClick(TSender) { WARNAbs("МЕНЮ : File!"_cp); }

// ---------------------------------------------------------------- services

void TCorvesta::DoTest(TInfField* Field) {
  WARNAbs("Hellow WORLD! <" + (Field ? Field->DisplayText() : std::string()) + ">");
}

void TCorvesta::MemTrendCheck(const std::string& Text) {
  // Available memory in bytes (the system's estimate of what can still be allocated).
  int64_t avail = 0;
  std::ifstream f("/proc/meminfo");
  std::string key;
  int64_t kb = 0;
  std::string unit;
  while (f >> key >> kb) {
    std::getline(f, unit);
    if (key == "MemAvailable:") {
      avail = kb * 1024;
      break;
    }
  }
  iMemAvail = avail;
  const int64_t d = avail - iMemLast.exchange(avail);
  if (qMemTrace) WARNAbs(Text + " memTrand = " + std::to_string(d));
}
