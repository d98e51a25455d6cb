#include "platform/qt/FormRegistry.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QAbstractSlider>
#include <QCoreApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QSignalBlocker>
#include <QThread>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/qt/QtCanvas.h"
#include "platform/qt/UserPlace.h"
#include "platform/qt/QtMemo.h"
#include "platform/qt/FormControls.h"

namespace platform {

// ---------------------------------------------------------------- controls by name

void TFormRegistry::Add(const std::string& Name, QObject* Object, const std::string& Kind) {
  if (Name.empty() || !Object) throw std::logic_error("form control without a name or object");
  const auto it = items_.find(Name);
  if (it != items_.end() && it->second.Object)
    throw std::logic_error("form control " + Name + " registered twice");
  if (it == items_.end()) order_.push_back(Name);
  items_[Name] = Entry{Object, Kind};
}

QObject* TFormRegistry::Find(const std::string& Name) const {
  const auto it = items_.find(Name);
  return it == items_.end() ? nullptr : it->second.Object.data();
}

QWidget* TFormRegistry::Widget(const std::string& Name) const {
  auto* W = qobject_cast<QWidget*>(Find(Name));
  if (!W) throw std::logic_error("form control " + Name + " is not registered");
  return W;
}

std::string TFormRegistry::KindOf(const std::string& Name) const {
  const auto it = items_.find(Name);
  return it == items_.end() ? std::string() : it->second.Kind;
}

const TFormHandler* THandlerRegistry::Find(const std::string& Name) const {
  const auto it = items_.find(Name);
  return it == items_.end() ? nullptr : &it->second;
}

std::vector<std::string> THandlerRegistry::Names() const {
  std::vector<std::string> v;
  for (const auto& [n, h] : items_) v.push_back(n);
  return v;
}

// ---------------------------------------------------------------- events of widgets

class TFormDispatcher::Filter : public QObject {
 public:
  explicit Filter(TFormDispatcher* D) : D_(D) {}
  // Events taken from the widget's own event stream: object -> (control, event).
  std::map<QObject*, std::vector<std::pair<std::string, std::string>>> Watched;

  bool eventFilter(QObject* Obj, QEvent* E) override {
    const auto it = Watched.find(Obj);
    if (it == Watched.end()) return false;
    const char* name = nullptr;
    bool click = false;
    switch (E->type()) {
      case QEvent::MouseButtonPress: name = "OnMouseDown"; break;
      case QEvent::MouseButtonRelease: name = "OnMouseUp"; click = true; break;
      case QEvent::MouseMove: name = "OnMouseMove"; break;
      case QEvent::MouseButtonDblClick: name = "OnDblClick"; break;
      case QEvent::KeyPress: name = "OnKeyDown"; break;
      case QEvent::KeyRelease: name = "OnKeyUp"; break;
      case QEvent::FocusIn: name = "OnEnter"; break;
      case QEvent::FocusOut: name = "OnExit"; break;
      case QEvent::Resize: name = "OnResize"; break;
      case QEvent::Paint: name = "OnPaint"; break;
      case QEvent::Close: name = "OnClose"; break;
      case QEvent::Show: name = E->spontaneous() ? nullptr : "OnShow"; break;
      default: break;
    }
    if (!name) return false;
    TFormEventArgs A;
    A.Sender = Obj;
    if (auto* M = dynamic_cast<QMouseEvent*>(E)) {
      const QPoint P = M->position().toPoint();
      A.X = P.x();
      A.Y = P.y();
      A.Button = M->button() == Qt::RightButton    ? TMouseButton::Right
                 : M->button() == Qt::MiddleButton ? TMouseButton::Middle
                                                   : TMouseButton::Left;
      A.LeftDown = M->buttons() & Qt::LeftButton;
      A.Shift = M->modifiers() & Qt::ShiftModifier;
      A.Ctrl = M->modifiers() & Qt::ControlModifier;
      A.Alt = M->modifiers() & Qt::AltModifier;
    }
    if (auto* K = dynamic_cast<QKeyEvent*>(E)) {
      A.Key = VirtualKeyOf(K);
      A.Shift = K->modifiers() & Qt::ShiftModifier;
      A.Ctrl = K->modifiers() & Qt::ControlModifier;
      A.Alt = K->modifiers() & Qt::AltModifier;
    }
    // Copy: a handler may change the table.
    const auto bindings = it->second;
    for (const auto& [control, event] : bindings) {
      if (event == name) D_->Fire(control, event, A);
      if (click && event == "OnClick") {
        auto* M = static_cast<QMouseEvent*>(E);
        auto* W = qobject_cast<QWidget*>(Obj);
        if (M->button() == Qt::LeftButton && W && W->rect().contains(M->position().toPoint()))
          D_->Fire(control, event, A);
      }
    }
    return false;
  }

 private:
  TFormDispatcher* D_;
};

// ---------------------------------------------------------------- the event gate

namespace {
TEventGate& Gate() {
  static TEventGate g;
  return g;
}
// The handlers passed by the gate running now (window's thread), innermost last. A frame is
// turned once its handler turns the event loop: what comes then is not the handler's own call.
struct TFrame {
  std::string Handler;
  bool Turned = false;
  bool Declared = false;  // a TLoopTurn's own frame
};
std::vector<TFrame>& Frames() {
  static std::vector<TFrame> f;
  return f;
}
std::vector<std::string>& Turns() {
  static std::vector<std::string> t;
  return t;
}
struct TFramed {
  explicit TFramed(const std::string& Handler) { Frames().push_back({Handler, false, false}); }
  ~TFramed() { Frames().pop_back(); }
};
// Whether the user's input (a key, a click, the wheel, a drop) is being delivered: set when one
// reaches the application, cleared when a timer or a queued call runs (the program's own work).
bool g_inputNow = false;
class TInputWatch : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* E) override {
    switch (E->type()) {
      case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick: case QEvent::Wheel:
      case QEvent::InputMethod: case QEvent::Drop: case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
        if (QThread::currentThread() == qApp->thread()) g_inputNow = true;
        break;
      case QEvent::Timer: case QEvent::MetaCall:
        if (QThread::currentThread() == qApp->thread()) g_inputNow = false;
        break;
      default:
        break;
    }
    return false;
  }
};
// A value the program writes into a control whose signal reports the program's writes too (a
// field's text, a box's tick) with no input of the user's on its way: the event is part of the
// program's code that wrote it, as one a handler raises by a call.
void FireWritten(const std::function<void()>& Fire) {
  if (g_inputNow) return Fire();
  TFramed framed("");
  Fire();
}
// The event dispatcher says when any event loop turns (it wakes or is about to wait): a handler
// running then has turned it.
void WatchLoopTurns() {
  static bool watching = false;
  if (watching || !QCoreApplication::instance()) return;
  static TInputWatch input;
  qApp->installEventFilter(&input);
  QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(qApp->thread());
  if (!d) return;
  watching = true;
  auto turned = [] {
    if (QThread::currentThread() != qApp->thread()) return;
    auto& f = Frames();
    if (f.empty() || f.back().Turned) return;
    f.back().Turned = true;
    Turns().push_back(f.back().Handler);
  };
  QObject::connect(d, &QAbstractEventDispatcher::awake, d, turned, Qt::DirectConnection);
  QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, turned, Qt::DirectConnection);
}
std::vector<TPlaceKeeper>& Keepers() {
  static std::vector<TPlaceKeeper> k;
  return k;
}
std::vector<TEventSource*>& Sources() {
  static std::vector<TEventSource*> s;
  return s;
}
}  // namespace

void SetEventGate(TEventGate G) {
  Gate() = std::move(G);
  WatchLoopTurns();
}

bool PassEventGate(const TGateEvent& E, const std::function<void()>& Run, TKeep Keep) {
  WatchLoopTurns();
  const auto& f = Frames();
  // a handler's own call: part of it
  if ((!f.empty() && !f.back().Turned) || !Gate()) {
    TFramed framed(E.Handler);
    Run();
    return true;
  }
  const TEventGate g = Gate();  // the gate may be replaced by what it runs
  return g(
      E,
      [&] {
        TFramed framed(E.Handler);
        Run();
      },
      std::move(Keep));
}

TLoopTurn::TLoopTurn() { Frames().push_back({"", true, true}); }
TLoopTurn::~TLoopTurn() { Frames().pop_back(); }

std::vector<std::string> TakeLoopTurns() { return std::exchange(Turns(), {}); }

void AddPlaceKeeper(TPlaceKeeper Keeper) { Keepers().push_back(std::move(Keeper)); }

namespace {
// A reason in the program's code page.
std::string Said(const char* Utf8) { return FromQtStr(QString::fromUtf8(Utf8)); }
std::string Said(const char* Utf8, const QString& Arg) {
  return FromQtStr(QString::fromUtf8(Utf8).arg(Arg));
}
// Why a change for the object Then is refused while Now is shown.
std::string Another(const TShownObject& Now, const TShownObject& Then) {
  return Said("показан теперь ") + Now.Words + Said(", а не ") + Then.Words;
}
// True while the owner shows the object it showed then (no owner: always); else why not. Given
// Back, an object still there that can be brought back is shown again, and Back puts back the
// one shown before.
bool StillShown(const TPlaceOwner& Owner, const TShownObject& Then, std::string& Why,
                std::function<void()>* Back = nullptr) {
  if (!Owner) return true;
  const TShownObject now = Owner();
  if (now == Then) return true;
  if (Back && Then.Bring)
    if (std::function<void()> back = Then.Bring()) {
      if (Owner() == Then) {
        *Back = std::move(back);
        return true;
      }
      back();
    }
  Why = Another(now, Then);
  return false;
}
}  // namespace

namespace {
std::function<TPlaceOwner(QObject*)>& OwnerFinder() {
  static std::function<TPlaceOwner(QObject*)> f;
  return f;
}
TPlaceCheck KeepValue(QObject* Control, const TFormEventArgs& A);
}  // namespace

void SetPlaceOwners(std::function<TPlaceOwner(QObject* Control)> Find) {
  OwnerFinder() = std::move(Find);
}

TPlaceOwner PlaceOwnerOf(QObject* Control) {
  if (!Control) return {};
  if (OwnerFinder())
    if (TPlaceOwner o = OwnerFinder()(Control)) return o;
  for (TEventSource* s : Sources())
    if (TPlaceOwner o = s->OwnerOf(Control)) return o;
  return {};
}

TPlaceCheck KeepPlace(QObject* Control, const TFormEventArgs& A) {
  TPlaceCheck value = KeepValue(Control, A);
  TPlaceOwner owner = PlaceOwnerOf(Control);
  if (!owner) return value;
  // the object shown then, compared before the value is put back
  const TShownObject then = owner();
  return [owner, then, value](TFormEventArgs& E, std::string& Why) {
    return StillShown(owner, then, Why) && (!value || value(E, Why));
  };
}

namespace {
TPlaceCheck KeepValue(QObject* Control, const TFormEventArgs& A) {
  if (!Control) return {};
  for (const TPlaceKeeper& k : Keepers())
    if (TPlaceCheck c = k(Control, A)) return c;
  // Qt's own widgets: the value the user gave is put back (the program may have set another
  // meanwhile); a choice that is no longer offered is gone.
  QPointer<QObject> at(Control);
  if (auto* c = qobject_cast<QComboBox*>(Control)) {
    const QString text = c->currentText();
    const bool editable = c->isEditable();
    // (a pick from the list is of an item the list offers: an editable list's too)
    const bool pick = A.Event == "OnSelect";
    return [at, text, editable, pick](TFormEventArgs&, std::string& Why) {
      auto* c = qobject_cast<QComboBox*>(at.data());
      if (!c) return false;
      const QSignalBlocker hold(c);
      if (editable && !(pick && c->findText(text) < 0)) {
        PutEditableChoice(*c, text);
        return true;
      }
      const int i = c->findText(text);
      if (i < 0) {
        Why = Said("«%1» больше нет в списке", text);
        return false;
      }
      c->setCurrentIndex(i);
      return true;
    };
  }
  if (auto* e = qobject_cast<QLineEdit*>(Control)) {
    const QString text = e->text();
    return [at, text](TFormEventArgs&, std::string&) {
      auto* e = qobject_cast<QLineEdit*>(at.data());
      if (!e) return false;
      const QSignalBlocker hold(e);
      if (e->text() != text) e->setText(text);
      return true;
    };
  }
  // a memo's text replaced meanwhile (a file loaded) is not the text the user changed
  auto memoText = [](QObject* O, QString& T) {
    if (auto* m = qobject_cast<QPlainTextEdit*>(O)) T = m->toPlainText();
    else if (auto* m = qobject_cast<QTextEdit*>(O)) T = m->toPlainText();
    else return false;
    return true;
  };
  if (QString text; memoText(Control, text)) {
    return [at, text, memoText](TFormEventArgs&, std::string& Why) {
      QString now;
      if (!memoText(at.data(), now)) return false;
      if (now == text) return true;
      Why = Said("его текст заменён другим");
      return false;
    };
  }
  if (auto* b = qobject_cast<QAbstractButton*>(Control); b && b->isCheckable()) {
    const bool on = b->isChecked();
    return [at, on](TFormEventArgs&, std::string&) {
      auto* b = qobject_cast<QAbstractButton*>(at.data());
      if (!b) return false;
      const QSignalBlocker hold(b);
      b->setChecked(on);
      return true;
    };
  }
  if (auto* s = qobject_cast<QSpinBox*>(Control)) {
    const int v = s->value();
    return [at, v](TFormEventArgs&, std::string&) {
      auto* s = qobject_cast<QSpinBox*>(at.data());
      if (!s) return false;
      const QSignalBlocker hold(s);
      s->setValue(v);
      return true;
    };
  }
  if (auto* s = qobject_cast<QAbstractSlider*>(Control)) {
    const int v = s->value();
    return [at, v](TFormEventArgs&, std::string&) {
      auto* s = qobject_cast<QAbstractSlider*>(at.data());
      if (!s) return false;
      const QSignalBlocker hold(s);
      s->setValue(v);
      return true;
    };
  }
  if (auto* l = qobject_cast<QListWidget*>(Control)) {
    const QListWidgetItem* i = l->currentItem();
    if (!i) return {};
    const QString text = i->text();
    return [at, text](TFormEventArgs&, std::string& Why) {
      auto* l = qobject_cast<QListWidget*>(at.data());
      if (!l) return false;
      const auto found = l->findItems(text, Qt::MatchExactly);
      if (found.size() != 1) {
        Why = Said("«%1» больше нет в списке", text);
        return false;
      }
      const QSignalBlocker hold(l);
      l->setCurrentItem(found.front());
      return true;
    };
  }
  return {};
}
}  // namespace

namespace {
// Whether O is a widget shown on its own: not hidden, nor a page of a tab control or a stack
// (hidden whenever another page is shown).
bool ShownOnItsOwn(const QObject* O) {
  const auto* w = qobject_cast<const QWidget*>(O);
  return w && !w->isHidden() &&
         !(w->parentWidget() && qobject_cast<const QStackedWidget*>(w->parentWidget()));
}
// Whether O, shown when the user acted on it (Shown), is hidden now.
bool HiddenSince(bool Shown, const QObject* O) {
  const auto* w = qobject_cast<const QWidget*>(O);
  return Shown && w && w->isHidden();
}
}  // namespace

TKeep KeepEvent(std::function<QObject*()> Find, TFormEventArgs Args,
                std::function<void(const TFormEventArgs&)> Again) {
  return [Find = std::move(Find), Args = std::move(Args), Again = std::move(Again)]() -> TReplay {
    QObject* at = Find ? Find() : nullptr;
    TPlaceCheck check = KeepPlace(at, Args);
    // (shown when the user acted on it; an earlier change of the user's may hide it, and then
    // the act is one the user could not have made with no job)
    const bool shown = ShownOnItsOwn(at);
    return [Find, Args, Again, check, shown](std::string& Why) {
      TFormEventArgs a = Args;
      QObject* now = Find ? Find() : nullptr;
      if (Find && !now) {
        Why = Said("его больше нет");
        return false;
      }
      if (HiddenSince(shown, now)) {
        Why = Said("он скрыт");
        return false;
      }
      if (check && !check(a, Why)) return false;
      a.Sender = nullptr;
      Again(a);
      return true;
    };
  };
}

std::vector<TEventSource*> EventSources() { return Sources(); }
void AddEventSource(TEventSource* S) { Sources().push_back(S); }
void RemoveEventSource(TEventSource* S) {
  auto& v = Sources();
  v.erase(std::remove(v.begin(), v.end(), S), v.end());
}

TActionSource::TActionSource(std::string Window)
    : window_(std::move(Window)), self_(std::make_shared<TActionSource*>(this)) {
  AddEventSource(this);
}

TActionSource::~TActionSource() {
  *self_ = nullptr;
  RemoveEventSource(this);
}

void TActionSource::Add(const std::string& Control, const std::string& Event,
                        const std::string& Kind, std::function<void()> Act, QObject* Sender) {
  for (TAction& a : actions_)
    if (a.Control == Control && a.Event == Event) {
      a.Kind = Kind;
      a.Act = std::move(Act);
      a.Sender = Sender;
      return;
    }
  actions_.push_back({Control, Event, Kind, std::move(Act), Sender});
}

bool TActionSource::Run(const std::string& Control, const std::string& Event) {
  for (const TAction& a : actions_)
    if (a.Control == Control && a.Event == Event) {
      const TAction run = a;  // (the action may replace itself)
      Pass(run.Control, run.Event, run.Kind, run.Act, run.Sender);
      return true;
    }
  return false;
}

bool TActionSource::Pass(const std::string& Control, const std::string& Event,
                         const std::string& Kind, std::function<void()> Act,
                         QObject* Sender) {
  // kept: the same action with the arguments it was given (its own values, not the control's),
  // on the object the control showed then
  TKeep keep = [self = std::weak_ptr<TActionSource*>(self_), Control, Event, Kind, Act,
                owner = owners_ ? owners_(Control) : TPlaceOwner(),
                sender = QPointer<QObject>(Sender)]() -> TReplay {
    const TShownObject then = owner ? owner() : TShownObject();
    const bool shown = ShownOnItsOwn(sender.data());
    return [self, Control, Event, Kind, Act, owner, then, sender, shown](std::string& Why) {
      const auto p = self.lock();
      if (!p || !*p) {
        Why = Said("окно закрыто");
        return false;
      }
      if (HiddenSince(shown, sender.data())) {
        Why = Said("он скрыт");
        return false;
      }
      std::function<void()> back;
      if (!StillShown(owner, then, Why, &back)) return false;
      struct TBack {
        std::function<void()>& Back;
        ~TBack() {
          if (Back) Back();
        }
      } restore{back};
      (*p)->Pass(Control, Event, Kind, Act);
      return true;
    };
  };
  return PassEventGate(
      {window_, Control, Event, window_ + "." + Control + "." + Event, Kind, Sender}, Act,
      std::move(keep));
}

TPlaceOwner TActionSource::OwnerOf(QObject* Control) const {
  if (!owners_ || !Control) return {};
  for (const TAction& a : actions_)
    if (a.Sender == Control) return owners_(a.Control);
  return {};
}

std::vector<TGateEvent> TActionSource::GateEvents() const {
  std::vector<TGateEvent> v;
  for (const TAction& a : actions_)
    v.push_back(
        {window_, a.Control, a.Event, window_ + "." + a.Control + "." + a.Event, a.Kind, a.Sender});
  return v;
}

TFormDispatcher::TFormDispatcher(TFormRegistry& Registry, THandlerRegistry& Handlers,
                                 std::string Window)
    : R_(Registry),
      H_(Handlers),
      filter_(std::make_unique<Filter>(this)),
      window_(std::move(Window)),
      self_(std::make_shared<TFormDispatcher*>(this)) {
  AddEventSource(this);
}

std::vector<TGateEvent> TFormDispatcher::GateEvents() const {
  std::vector<TGateEvent> v;
  for (const TFormEvent& b : bound_)
    v.push_back({window_, b.Control, b.Event, b.Handler, R_.KindOf(b.Control), R_.Find(b.Control)});
  return v;
}

TFormDispatcher::~TFormDispatcher() {
  *self_ = nullptr;
  RemoveEventSource(this);
  // Widgets that outlive the dispatcher stop calling it: connections made in the filter's
  // context end with it, and sheet listeners check it.
  for (const auto& [obj, v] : filter_->Watched)
    if (obj) obj->removeEventFilter(filter_.get());
}

void TFormDispatcher::Watch(QObject* Object, const std::string& Control, const std::string& Event) {
  auto& v = filter_->Watched[Object];
  if (v.empty()) {
    Object->installEventFilter(filter_.get());
    QObject::connect(Object, &QObject::destroyed, filter_.get(),
                     [F = filter_.get(), Object]() { F->Watched.erase(Object); });
  }
  v.emplace_back(Control, Event);
  if (Event == "OnMouseMove")
    if (auto* W = qobject_cast<QWidget*>(Object)) W->setMouseTracking(true);
}

namespace {
std::vector<TFormBinder>& Binders() {
  static std::vector<TFormBinder> b;
  return b;
}
}  // namespace

void AddFormBinder(TFormBinder Binder) { Binders().push_back(std::move(Binder)); }

std::vector<std::string> TFormDispatcher::Bind(const std::vector<TFormEvent>& Events) {
  std::vector<std::string> problems;
  for (const TFormEvent& e : Events) {
    const std::string control = e.Control, event = e.Event;
    QObject* O = R_.Find(control);
    if (!O) {
      problems.push_back(control + "." + event + ": no such control");
      continue;
    }
    if (map_.count({control, event})) {
      problems.push_back(control + "." + event + ": bound twice");
      continue;
    }
    map_[{control, event}] = e.Handler;
    bound_.push_back(e);
    QObject* ctx = filter_.get();
    auto fire = [this, control, event, O]() {
      TFormEventArgs A;
      A.Sender = O;
      Fire(control, event, A);
    };
    auto fireArgs = [this, control, event, O](TFormEventArgs A) {
      A.Sender = O;
      Fire(control, event, std::move(A));
    };
    bool byBinder = false;
    for (const TFormBinder& b : Binders())
      if (b(O, event, fireArgs, ctx)) {
        byBinder = true;
        break;
      }
    if (byBinder) continue;

    // Sheets report through their page control.
    if (auto* S = dynamic_cast<TTabSheet*>(O)) {
      if (event == "OnShow" || event == "OnHide" || event == "OnExit" || event == "OnEnter") {
        if (TPageControl* P = S->PageControl()) {
          QPointer<QObject> alive(ctx);
          P->AddListener([alive, fire, S, event](const char* Ev, TTabSheet* Sheet) {
            if (alive && Sheet == S && event == Ev) fire();
          });
          continue;
        }
        problems.push_back(control + "." + event + ": the sheet is in no page control");
        continue;
      }
    }
    if (auto* P = dynamic_cast<TPageControl*>(O); P && event == "OnChange") {
      QPointer<QObject> alive(ctx);
      P->AddListener([alive, fire](const char* Ev, TTabSheet*) {
        if (alive && std::string(Ev) == "OnChange") fire();
      });
      continue;
    }
    if (event == "OnTimer") {
      if (auto* T = qobject_cast<QTimer*>(O)) {
        QObject::connect(T, &QTimer::timeout, ctx, fire);
        continue;
      }
    }
    if (event == "OnPopup") {
      if (auto* M = qobject_cast<QMenu*>(O)) {
        QObject::connect(M, &QMenu::aboutToShow, ctx, fire);
        continue;
      }
    }
    if (event == "OnClick") {
      if (auto* A = qobject_cast<QAction*>(O)) {
        QObject::connect(A, &QAction::triggered, ctx, fire);
        continue;
      }
      // The forms' check boxes and radio buttons report every change of state, also one made by
      // the program; a radio button only when it becomes checked.
      if (auto* R = qobject_cast<QRadioButton*>(O)) {
        QObject::connect(R, &QAbstractButton::toggled, ctx, [fire](bool On) {
          if (On) FireWritten(fire);
        });
        continue;
      }
      if (auto* C = qobject_cast<QCheckBox*>(O)) {
        QObject::connect(C, &QAbstractButton::toggled, ctx, [fire] { FireWritten(fire); });
        continue;
      }
      if (auto* B = qobject_cast<QAbstractButton*>(O)) {
        QObject::connect(B, &QAbstractButton::clicked, ctx, fire);
        continue;
      }
      if (auto* C = qobject_cast<QComboBox*>(O)) {
        QObject::connect(C, &QComboBox::activated, ctx, fire);
        continue;
      }
      if (auto* L = qobject_cast<QListWidget*>(O)) {
        QObject::connect(L, &QListWidget::itemClicked, ctx, fire);
        continue;
      }
    }
    if (event == "OnChange" || event == "OnSelect") {
      if (auto* C = qobject_cast<QComboBox*>(O)) {
        // What the user chooses or types (the program's own changes are not reported).
        QObject::connect(C, &QComboBox::activated, ctx, fire);
        if (event == "OnChange" && C->lineEdit())
          QObject::connect(C->lineEdit(), &QLineEdit::textEdited, ctx, fire);
        continue;
      }
      if (event == "OnChange") {
        if (auto* E = qobject_cast<QLineEdit*>(O)) {
          QObject::connect(E, &QLineEdit::textChanged, ctx, [fire] { FireWritten(fire); });
          continue;
        }
        if (auto* M = qobject_cast<QPlainTextEdit*>(O)) {
          QObject::connect(M, &QPlainTextEdit::textChanged, ctx, [fire] { FireWritten(fire); });
          continue;
        }
        if (auto* M = qobject_cast<QTextEdit*>(O)) {
          QObject::connect(M, &QTextEdit::textChanged, ctx, [fire] { FireWritten(fire); });
          continue;
        }
        if (auto* S = qobject_cast<QSpinBox*>(O)) {
          QObject::connect(S, &QSpinBox::valueChanged, ctx, fire);
          continue;
        }
        if (auto* S = qobject_cast<QSlider*>(O)) {
          QObject::connect(S, &QSlider::valueChanged, ctx, fire);
          continue;
        }
      }
    }
    // Events of the widget's own event stream.
    static const char* streamed[] = {"OnMouseDown", "OnMouseUp", "OnMouseMove", "OnDblClick",
                                     "OnKeyDown",   "OnKeyUp",   "OnEnter",     "OnExit",
                                     "OnResize",    "OnPaint",   "OnClose",     "OnShow",
                                     "OnClick"};
    bool streamedEvent = false;
    for (const char* s : streamed)
      if (event == s) streamedEvent = true;
    if (streamedEvent && qobject_cast<QWidget*>(O)) {
      Watch(O, control, event);
      continue;
    }
    // OnCreate is run by the window itself once it is built.
    if (event == "OnCreate") continue;
    map_.erase({control, event});
    bound_.pop_back();
    problems.push_back(control + "." + event + ": not supported for this control");
  }
  return problems;
}

bool TFormDispatcher::Fire(const std::string& Control, const std::string& Event,
                           TFormEventArgs Args) {
  const auto it = map_.find({Control, Event});
  if (it == map_.end()) return false;
  const std::string handler = it->second;
  Args.Control = Control;
  Args.Event = Event;
  if (!Args.Sender) Args.Sender = R_.Find(Control);
  auto run = [this, &handler, &Args]() {
    if (const TFormHandler* H = H_.Find(handler)) {
      const TFormHandler copy = *H;  // the handler may change the registry
      copy(Args);
    } else if (OnMissing) {
      OnMissing(handler);
    }
  };
  struct DepthGuard {
    int& D;
    explicit DepthGuard(int& AD) : D(AD) { ++D; }
    ~DepthGuard() { --D; }
  } depth(depth_);
  // the same event again, later: its control found again by name, what the user acted on
  // found again by the control's keeper
  TFormEventArgs kept = Args;
  kept.Sender = nullptr;
  kept.DefaultDrawing = nullptr;
  const std::weak_ptr<TFormDispatcher*> self = self_;
  TKeep keep = KeepEvent(
      [self, Control]() -> QObject* {
        const auto p = self.lock();
        return p && *p ? (*p)->R_.Find(Control) : nullptr;
      },
      kept,
      [self, Control, Event](const TFormEventArgs& A) {
        if (const auto p = self.lock(); p && *p) (*p)->Fire(Control, Event, A);
      });
  const TGateEvent gate{window_, Control, Event, handler, R_.KindOf(Control), Args.Sender};
  PassEventGate(
      gate,
      [&] {
        if (Guard)
          Guard(Args.Sender, run);
        else
          run();
      },
      std::move(keep));
  return true;
}

std::string TFormDispatcher::HandlerOf(const std::string& Control, const std::string& Event) const {
  const auto it = map_.find({Control, Event});
  return it == map_.end() ? std::string() : it->second;
}

}  // namespace platform
