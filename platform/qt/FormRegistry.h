// The run-time side of the generated forms: controls by name, handlers by name, and the
// binding of the forms' event tables (control, event, handler) to Qt signals and events.
// Every event goes through one guard (the application's exception report) and an event whose
// handler is not registered goes to a stand-in that says so.
#pragma once
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Controls.h"

class QEvent;
class QWidget;

namespace platform {

// One line of a form's event table.
struct TFormEvent {
  const char* Control;
  const char* Event;    // OnClick, OnChange, OnShow ...
  const char* Handler;  // the handler's name (btOpenClick)
};

// The controls of a window by component name (widgets, menu items, timers), in creation order.
class TFormRegistry {
 public:
  // A second control of the same name is refused (std::logic_error).
  void Add(const std::string& Name, QObject* Object, const std::string& Kind);
  QObject* Find(const std::string& Name) const;
  bool Has(const std::string& Name) const { return Find(Name) != nullptr; }
  template <class T>
  T* As(const std::string& Name) const {
    return dynamic_cast<T*>(Find(Name));
  }
  // The widget of that name; std::logic_error when there is none.
  QWidget* Widget(const std::string& Name) const;
  // The kind the form gave ("TButton" ...); empty when unknown.
  std::string KindOf(const std::string& Name) const;
  const std::vector<std::string>& Names() const { return order_; }
  int Count() const { return static_cast<int>(order_.size()); }

 private:
  struct Entry {
    QPointer<QObject> Object;
    std::string Kind;
  };
  std::map<std::string, Entry> items_;
  std::vector<std::string> order_;
};

// What a handler is told about its event.
struct TFormEventArgs {
  QObject* Sender = nullptr;
  std::string Control;
  std::string Event;
  TMouseButton Button = TMouseButton::Left;
  int32_t X = 0, Y = 0;  // mouse point in the sender's client coordinates
  bool Shift = false, Ctrl = false, Alt = false;
  bool LeftDown = false;  // left button held (mouse moves)
  uint16_t Key = 0;       // virtual-key code (key events)
  // Grid events: the cell or column (-1 when none), the new text (code page 1251), a scroll
  // position or a row move's target, the cell rectangle (client coordinates) and the drawing
  // event's DefaultDrawing.
  int32_t Col = -1, Row = -1, Position = 0;
  std::string Value;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool* DefaultDrawing = nullptr;
};
using TFormHandler = std::function<void(const TFormEventArgs&)>;

// Handlers by name, filled by the code that implements them.
class THandlerRegistry {
 public:
  void Add(const std::string& Name, TFormHandler Handler) { items_[Name] = std::move(Handler); }
  void Remove(const std::string& Name) { items_.erase(Name); }
  const TFormHandler* Find(const std::string& Name) const;
  std::vector<std::string> Names() const;

 private:
  std::map<std::string, TFormHandler> items_;
};

// ---------------------------------------------------------------- the event gate

// An event of a window on its way to its handler: the window ("Corvesta", "Map" ...), the control
// (or menu item, key), the event ("OnClick") and the handler's name; Kind is the control's kind
// ("TButton") when the form gives one.
struct TGateEvent {
  std::string Window, Control, Event, Handler, Kind;
  // the control the event came from, when known (a refused click puts a toggled control back)
  QObject* Sender = nullptr;
};
// A kept event run again when the job has ended: it finds again what the user acted on (the row
// by what it showed, the value the user gave) and runs the handler there. False, with the reason
// in Why, when that is gone: nothing runs.
using TReplay = std::function<bool(std::string& Why)>;
// Called when the gate keeps an event: takes what the user saw then and returns the replay.
using TKeep = std::function<TReplay()>;
// Decides whether an event's handler runs now. Run is the handler; Keep, when given, may be
// called to keep the event for later. True when Run ran.
using TEventGate =
    std::function<bool(const TGateEvent& E, const std::function<void()>& Run, TKeep Keep)>;
// The program's one gate (installed by the main window; none: every handler runs).
void SetEventGate(TEventGate Gate);
// Every window's event passes here before its handler: the gate runs it, keeps it or refuses
// it. An event that a passed handler raises by a call (a control it sets) runs as part of it; one
// that reaches the window while a handler turns the event loop (a box, a dialog) passes the gate
// as any other.
bool PassEventGate(const TGateEvent& E, const std::function<void()>& Run, TKeep Keep = {});

// While it lives, the event loop turned by the running handler (a modal box or dialog, a wait)
// delivers events that pass the gate on their own.
class TLoopTurn {
 public:
  TLoopTurn();
  ~TLoopTurn();
  TLoopTurn(const TLoopTurn&) = delete;
  TLoopTurn& operator=(const TLoopTurn&) = delete;
};
// The handlers that turned the event loop outside a TLoopTurn since the last call (their names;
// the events that came meanwhile passed the gate on their own). Emptied by the call.
std::vector<std::string> TakeLoopTurns();

// What the user saw in a control when the gate kept its event, and how to find it again: filled
// by the keepers (a library's own control) or for Qt's own widgets. Check runs at the job's end:
// it puts the user's value back where it belongs (the arguments' row moved to where that row
// stands now) or says why the place is gone.
using TPlaceCheck = std::function<bool(TFormEventArgs& A, std::string& Why)>;
// A control kind's keeper: the check for (Control, its event's arguments), empty when the
// control is not of its kind.
using TPlaceKeeper = std::function<TPlaceCheck(QObject* Control, const TFormEventArgs& A)>;
void AddPlaceKeeper(TPlaceKeeper Keeper);
// The check for an event of Control (the keepers first, then Qt's widgets); empty when the
// control holds nothing to find again. A control with an owner (SetPlaceOwners) is checked first
// for it: what its tab shows then must be what it shows at the check, else the check fails with
// both named.
TPlaceCheck KeepPlace(QObject* Control, const TFormEventArgs& A);
// What a control's value belongs to: the object its tab shows (a variator, a profile, a map, a
// curve). Id tells it from any other and is what is compared; Words name it to the user (code
// page 1251); an object named by its identity gives one text for both. Bring, when given, shows
// the object again while it is still there and returns what puts back the object shown before
// (empty: the object is gone). The program gives the way to find a control's owner (its
// declarations); a control without one gets an empty function.
struct TShownObject {
  std::string Id, Words;
  std::function<std::function<void()>()> Bring;
  TShownObject() = default;
  TShownObject(std::string Named) : Id(Named), Words(std::move(Named)) {}
  TShownObject(const char* Named) : TShownObject(std::string(Named)) {}
  TShownObject(std::string AId, std::string AWords)
      : Id(std::move(AId)), Words(std::move(AWords)) {}
  bool operator==(const TShownObject& O) const { return Id == O.Id; }
};
using TPlaceOwner = std::function<TShownObject()>;
void SetPlaceOwners(std::function<TPlaceOwner(QObject* Control)> Find);
TPlaceOwner PlaceOwnerOf(QObject* Control);
// The keep of an event of a control found by Find (nullptr: gone) with arguments Args: at the
// job's end the control's place is checked and Again runs with the arguments it gives.
TKeep KeepEvent(std::function<QObject*()> Find, TFormEventArgs Args,
                std::function<void(const TFormEventArgs&)> Again);

// A window whose events pass the gate, for checks over the whole program: its events (as the
// gate sees them) and a way to raise each as the user would reach it.
class TEventSource {
 public:
  virtual ~TEventSource() = default;
  virtual std::vector<TGateEvent> GateEvents() const = 0;
  // Raises the event through the gate; false when the source has no such event now.
  virtual bool Raise(const TGateEvent& E) = 0;
  // The object a control of the source shows a value of (none: empty).
  virtual TPlaceOwner OwnerOf(QObject* /*Control*/) const { return {}; }
};
// The living sources, in the order they were made (each adds itself while it lives).
std::vector<TEventSource*> EventSources();
void AddEventSource(TEventSource* S);
void RemoveEventSource(TEventSource* S);

// The events of a window without a form (its menu items, keys and mouse): each named action runs
// through the gate as (Window, Control, Event), the handler's name being
// "<Window>.<Control>.<Event>".
class TActionSource : public TEventSource {
 public:
  explicit TActionSource(std::string Window);
  ~TActionSource() override;
  TActionSource(const TActionSource&) = delete;
  TActionSource& operator=(const TActionSource&) = delete;
  // An action as the user reaches it (a menu item's click; a key or mouse event with the
  // arguments a check gives it); it replaces one added under the same (Control, Event).
  void Add(const std::string& Control, const std::string& Event, const std::string& Kind,
           std::function<void()> Act, QObject* Sender = nullptr);
  // Runs the action added under (Control, Event) through the gate; false when none.
  bool Run(const std::string& Control, const std::string& Event);
  // Runs Act, an event of the window with its own arguments, through the gate as the action
  // (Control, Event); a kept event runs Act again later, on the object shown when the user
  // acted (brought back to be shown meanwhile, when its owner can). True when it ran now.
  bool Pass(const std::string& Control, const std::string& Event, const std::string& Kind,
            std::function<void()> Act, QObject* Sender = nullptr);
  std::vector<TGateEvent> GateEvents() const override;
  bool Raise(const TGateEvent& E) override { return Run(E.Control, E.Event); }
  // The object whose value a control shows, by the control's name (none: empty). A kept event
  // of a control with an owner runs again only on the object shown when the user acted.
  void SetOwners(std::function<TPlaceOwner(const std::string& Control)> Owners) {
    owners_ = std::move(Owners);
  }
  TPlaceOwner OwnerOf(QObject* Control) const override;

 private:
  std::function<TPlaceOwner(const std::string& Control)> owners_;
  struct TAction {
    std::string Control, Event, Kind;
    std::function<void()> Act;
    QPointer<QObject> Sender;
  };
  std::string window_;
  std::vector<TAction> actions_;
  std::shared_ptr<TActionSource*> self_;
};

// Binds an event of a control kind that the dispatcher does not know (a library's own control):
// true when it bound it; Fire runs the binding with the event's arguments; Context ends the
// connections with the dispatcher.
using TFormBinder = std::function<bool(QObject* Control, const std::string& Event,
                                       const std::function<void(TFormEventArgs)>& Fire,
                                       QObject* Context)>;
// Binders are asked before the built-in cases, in the order they were added.
void AddFormBinder(TFormBinder Binder);

class TFormDispatcher : public TEventSource {
 public:
  // Window: the name the gate knows the window's events by.
  TFormDispatcher(TFormRegistry& Registry, THandlerRegistry& Handlers,
                  std::string Window = "Corvesta");
  ~TFormDispatcher() override;
  TFormDispatcher(const TFormDispatcher&) = delete;
  TFormDispatcher& operator=(const TFormDispatcher&) = delete;

  // Runs an event's handler (the default runs it as it is).
  std::function<void(QObject* Sender, const std::function<void()>& Run)> Guard;
  // Runs in place of a handler that is not registered.
  std::function<void(const std::string& Handler)> OnMissing;

  // Connects every binding to its control's signal or event. Returns the bindings that could
  // not be made ("<control>.<event>: <reason>"); the others work.
  std::vector<std::string> Bind(const std::vector<TFormEvent>& Events);
  // Runs the handler bound to (Control, Event) inside the guard; false when none is bound.
  bool Fire(const std::string& Control, const std::string& Event, TFormEventArgs Args = {});
  // The handler's name bound to (Control, Event); empty when none.
  std::string HandlerOf(const std::string& Control, const std::string& Event) const;
  const std::vector<TFormEvent>& Bindings() const { return bound_; }
  const std::string& Window() const { return window_; }
  // The bound events as the gate sees them; Raise fires one (Control, Event).
  std::vector<TGateEvent> GateEvents() const override;
  bool Raise(const TGateEvent& E) override { return Fire(E.Control, E.Event); }
  // True while a handler runs (nested events included).
  int Depth() const { return depth_; }

 private:
  class Filter;
  void Watch(QObject* Object, const std::string& Control, const std::string& Event);
  TFormRegistry& R_;
  THandlerRegistry& H_;
  std::map<std::pair<std::string, std::string>, std::string> map_;
  std::vector<TFormEvent> bound_;
  std::unique_ptr<Filter> filter_;
  int depth_ = 0;
  std::string window_;
  // (events kept by the gate find the dispatcher gone through this)
  std::shared_ptr<TFormDispatcher*> self_;
};

}  // namespace platform
