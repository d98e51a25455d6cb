/*
 * Runs the interactive calculation dialog: up to six parameter rows, a table of observed cases,
 * and the profile calculation started from them. In a row the value field and the track bar follow
 * each other through the scale given by the two bounds, with DialogBusy set so that one does not
 * set off the other again. A change stamps the row's time and, with automatic calculation on, arms
 * a delayed start. StartCalc copies the controls into an input record, runs DialogCalc as a job
 * and draws the result in the picture window when it ends. Row 1 belongs to the form; rows 2 to 6
 * are made and freed at run time after its model.
 */
#include "mainwindow/TabDialog.h"

#include "mainwindow/FormCells.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QSizePolicy>
#include <QSlider>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvTimeSup.h"
#include "foundation/cvClock.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "grid/qt/cvGxForm.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/JobGate.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/PageViewShow.h"
#include "mainwindow/PictPlotter.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "plotting/cvGRAD.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvPlotHost.h"
#include "synthesis/fit/cvFitState.h"
#include "synthesis/profiles/cvLUnno.h"

namespace {

using formcells::CellText;
using formcells::Col;
using formcells::ReadReal;

using formcells::SetCell;


// A one-shot named timer of the application: it deletes itself, stops the application clock,
// runs the action and starts the clock again.
void Delayed(const std::string& Name, int32_t Ms, std::function<void()> Action) {
  // Without the application's timer service the action is dropped, not run at once.
  if (!TimeSup) return;
  TimeSup->ArmTimer(Name, Ms, [Name, Action](int32_t) {
    TimeSup->DelTimer(Name);
    jobgate::PassTimer(Name, [Action] {
      BusStop();
      // Restarting the clock in a destructor covers an action that leaves by an exception;
      // otherwise the clock would stay stopped.
      struct TRestart {
        ~TRestart() { BusStart(); }
      } restart;
      Action();
    });
  });
}

// Name prefixes of a row's controls; with the row number added they give the component names, such
// as "edVal3". FreeRow goes by this list, so a control added in MakeRow must be entered here too,
// or it would not be freed as a component.
const char* const kRowParts[] = {"rbKey",  "edKey",   "edVal",   "btScalW",  "btScalN",
                                 "cbScalWN", "btScalLL", "btScalL", "edBouL", "tbKey",
                                 "edBouR", "btScalR", "btScalRR", "cbScalT", "lbTime"};

}  // namespace

void TTabDialog::RegisterHandlers(platform::THandlerRegistry& H) {
  TCorvestaTab::RegisterHandlers(H);
  CV_HANDLER(H, edValChange);
  CV_HANDLER(H, tbKeyChange);
  CV_HANDLER(H, btScalWClick);
  CV_HANDLER(H, btScalNClick);
  CV_HANDLER(H, btScalLLClick);
  CV_HANDLER(H, btScalRRClick);
  CV_HANDLER(H, btScalLClick);
  CV_HANDLER(H, btScalRClick);
  CV_HANDLER(H, btCalcClick);
  CV_HANDLER(H, btCalcByCurvClick);
  CV_HANDLER(H, cbObsValChange);
  CV_HANDLER(H, cbObsValSelect);
  CV_HANDLER(H, cbObsValXSelect);
  CV_HANDLER(H, sbMultiPar1Click);
  CV_HANDLER(H, ngVARIobsAfterEdit);
  CV_HANDLER(H, ngVARIobsCellClick);
  CV_HANDLER(H, cbProfClick);
  CV_HANDLER(H, cbDiffClick);
  CV_HANDLER(H, cbAutoCalcClick);
  // The hook already installed is kept and called first, so other users of edited graphs still get
  // the event. The lambda holds this tab, which must therefore outlive the hook's use.
  CV_HANDLER(H, cbModNamSelect);
  // a point of a curve moved in the picture window: the delayed recalculation by curves
  auto before = Plotting().EditedGraph;
  Plotting().EditedGraph = [this, before](const std::string& Title, const TARe& AY) {
    if (before) before(Title, AY);
    Ready();
    DifAutoCalc2();
  };
}

void TTabDialog::FormBuilt() {
  // row 1's bar: steps of 2, a tick every 5 (the rows made later copy it)
  tbKey1->setSingleStep(2);
  tbKey1->setTickInterval(5);
  tbKey1->setTickPosition(QSlider::TicksBelow);
}

// ---------------------------------------------------------------- rows

int32_t TTabDialog::RowOf(TSender E) const {
  // The row is the last character of the control's name: "btScalLL3" gives 3. A name that does not
  // end in 1 to 6 gives 0; handlers then look up names such as "edVal0" and return when nothing is
  // found. The sender's object name serves when the event carries no control name.
  std::string n = E.Control;
  if (n.empty() && E.Sender) n = E.Sender->objectName().toStdString();
  if (n.empty()) return 0;
  const char c = n.back();
  return c >= '1' && c <= '6' ? c - '0' : 0;
}

template <class T>
T* TTabDialog::RowCtl(const char* Prefix, int32_t I) const {
  // Gives null both for a row that does not exist and for a control of another type, so callers
  // can test for a missing row by the result.
  return dynamic_cast<T*>(Shell.ComponentByName(Prefix + IntStr(I)));
}

// A row's event passes the event gate as row 1's do through the form's dispatcher.
void TTabDialog::Fire(QObject* Sender, const std::string& Name, const char* Event,
                      const char* HandlerName, void (TTabDialog::*Handler)(TSender)) {
  // The event is packed by value, because it may be held back and handled after this call has
  // returned.
  platform::TFormEventArgs a;
  a.Sender = Sender;
  a.Control = Name;
  a.Event = Event;
  auto run = [this, a, Handler]() { (this->*Handler)(a); };
  // A held event finds its sender by name again, since the row may have been freed and remade in
  // the meantime. When no control has that name any more, the event is dropped.
  auto find = [this, Name]() -> QObject* { return Shell.Registry.Find(Name); };
  platform::PassEventGate(
      {"Corvesta", Name, Event, HandlerName, Shell.Registry.KindOf(Name), Sender},
      [&] {
        // The guard is optional; without one the handler runs directly.
        if (Shell.Events.Guard)
          Shell.Events.Guard(Sender, run);
        else
          run();
      },
      platform::KeepEvent(find, a,
                          [this, find, Name, Event, HandlerName, Handler](const platform::TFormEventArgs&) {
                            if (QObject* s = find()) Fire(s, Name, Event, HandlerName, Handler);
                          }));
}

// Builds a row as a copy of row 1: sizes, tool tips, captions, list items and the bar's range are
// taken from row 1's controls. The order of the calls below is the order of the controls from left
// to right.
void TTabDialog::MakeRow(int32_t I) {
  const std::string n = IntStr(I);
  auto* row = new QWidget(PanelDialog);
  row->setObjectName(QString::fromStdString("PanelDialogRow" + n));
  auto* lay = new QHBoxLayout(row);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(4);
  // Names and registers a control under prefix plus row number. RowCtl, RowOf and Fire depend on
  // that name, so a control that bypasses this step cannot be found by them.
  auto reg = [&](QWidget* W, const char* Part, const char* Kind, QWidget* Model) {
    const std::string name = Part + n;
    W->setObjectName(QString::fromStdString(name));
    if (Model) {
      W->setMinimumSize(Model->minimumSize());
      W->setMaximumSize(Model->maximumSize());
      W->setToolTip(Model->toolTip());
    }
    // The track bar alone gets a stretch factor, so it takes the width the other controls leave
    // free.
    lay->addWidget(W, std::string(Part) == "tbKey" ? 1 : 0);
    Shell.Registry.Add(name, W, Kind);
  };
  auto button = [&](const char* Part, platform::TButton* Model, const char* HName,
                    void (TTabDialog::*H)(TSender)) {
    auto* b = new platform::TButton(row);
    b->SetCaption(Model->Caption());
    reg(b, Part, "TButton", Model);
    const std::string name = Part + n;
    // The row is the context object of the connection, so the connection goes when the row is
    // deleted.
    QObject::connect(b, &QPushButton::clicked, row,
                     [this, b, name, HName, H]() { Fire(b, name, "OnClick", HName, H); });
  };
  auto combo = [&](const char* Part, platform::TComboBox* Model) {
    auto* c = new platform::TComboBox(row);
    if (!Model->isEditable()) c->SetStyle("list");
    for (const std::string& s : Model->Items()) c->AddItem(s);
    // The selection is copied along with the items, so a new row starts with the same factor or
    // scale type as row 1 has now.
    c->SetItemIndex(Model->ItemIndex());
    reg(c, Part, "TComboBox", Model);
  };
  auto edit = [&](const char* Part, platform::TEdit* Model) {
    auto* e = new platform::TEdit(row);
    reg(e, Part, "TEdit", Model);
    return e;
  };
  auto* rb = new platform::TRadioButton(row);
  reg(rb, "rbKey", "TRadioButton", rbKey1);
  edit("edKey", edKey1);
  auto* val = edit("edVal", edVal1);
  // Connected after the field was made and sized, so just later text changes reach edValChange,
  // under the same handler name that row 1 uses.
  QObject::connect(val, &QLineEdit::textChanged, row, [this, val, n]() {
    Fire(val, "edVal" + n, "OnChange", "edValChange", &TTabDialog::edValChange);
  });
  button("btScalW", btScalW1, "btScalWClick", &TTabDialog::btScalWClick);
  button("btScalN", btScalN1, "btScalNClick", &TTabDialog::btScalNClick);
  combo("cbScalWN", cbScalWN1);
  button("btScalLL", btScalLL1, "btScalLLClick", &TTabDialog::btScalLLClick);
  button("btScalL", btScalL1, "btScalLClick", &TTabDialog::btScalLClick);
  edit("edBouL", edBouL1);
  auto* tb = new platform::TTrackBar(row);
  // The range is set before valueChanged is connected below; a value moved by the new limits thus
  // does not count as a turn of the bar.
  tb->SetMin(tbKey1->minimum());
  tb->SetMax(tbKey1->maximum());
  tb->setSingleStep(tbKey1->singleStep());
  tb->setTickInterval(tbKey1->tickInterval());
  tb->setTickPosition(tbKey1->tickPosition());
  tb->setOrientation(tbKey1->orientation());
  reg(tb, "tbKey", "TTrackBar", tbKey1);
  QObject::connect(tb, &QSlider::valueChanged, row,
                   [this, tb, n]() { Fire(tb, "tbKey" + n, "OnChange", "tbKeyChange", &TTabDialog::tbKeyChange); });
  edit("edBouR", edBouR1);
  button("btScalR", btScalR1, "btScalRClick", &TTabDialog::btScalRClick);
  button("btScalRR", btScalRR1, "btScalRRClick", &TTabDialog::btScalRRClick);
  combo("cbScalT", cbScalT1);
  auto* lb = new platform::TLabel(row);
  reg(lb, "lbTime", "TLabel", lbTime1);
  if (auto* pl = qobject_cast<QBoxLayout*>(PanelDialog->layout())) pl->addWidget(row);
  // Qt does not show a child by itself when it is added to a parent that is already visible.
  row->show();
}

void TTabDialog::FreeRow(int32_t I) {
  const std::string n = IntStr(I);
  // The controls are freed through the shell by name first, and the row's widget after them. Both
  // steps are also reached for rows that were never made: findChild then gives null, and deleting
  // null does nothing.
  for (const char* p : kRowParts) Shell.FreeComponent(p + n);
  delete PanelDialog->findChild<QWidget*>(QString::fromStdString("PanelDialogRow" + n));
}

void TTabDialog::RePositeImageDialog() {
  // The pending layout is applied first, otherwise the positions read below would be those from
  // before the rows changed.
  if (QLayout* L = Shell.layout()) L->activate();
  int32_t y = -1;
  for (int32_t i = 1; i <= 6; ++i) {
    auto* tb = RowCtl<QWidget>("tbKey", i);
    if (!tb || tb->isHidden()) continue;
    // Overwritten in row order, so the last visible row decides: y ends 2 pixels under its bar, in
    // the coordinates of the panel's parent.
    y = tb->mapTo(PanelDialog->parentWidget(), QPoint(0, tb->height())).y() + 2;
  }
  if (y < 0) return;
  // The distance from the last row to the picture is added to the reserve: a picture at 200 with y
  // = 180 adds 20, and a picture above y reduces the reserve.
  const int32_t d = ImageDialog->y() - y;
  DialogImageReserve += d;
}

void TTabDialog::AfterRun() {
  TPageView& P = DialogPage();
  // The "PageControl" entry marks a page that a run has filled. It is read before it is freed, and
  // freeing it keeps the same page from being taken a second time.
  if (!P.Has("PageControl")) return;
  const bool show = P.Text("PageControl") == "TabDialog";
  P.Free("PageControl");
  TakePage(P);
  if (show) Shell.ShowPage("TabDialog");
}

void TTabDialog::TakePage(const TPageView& P) {
  // Rows 2 to 6 are rebuilt from scratch, each one just when the page has a key for it. This must
  // come before ShowPageView, which needs the controls to exist.
  for (int32_t i = 2; i <= 6; ++i) {
    FreeRow(i);
    if (P.Has("edKey" + IntStr(i))) MakeRow(i);
  }
  // Filling the fields would otherwise call edValChange and tbKeyChange, which would stamp new
  // times over the page's own and start calculations. The guard object covers an exit by
  // exception; the normal path clears the flag itself below.
  DialogBusy = true;
  struct TFree {
    bool& B;
    ~TFree() { B = false; }
  } unbusy{DialogBusy};
  ShowPageView(Shell, P);
  for (const auto& [row, ms] : P.RowTimes)
    if (row >= 1 && row <= 6) ValTimes[static_cast<size_t>(row)] = ms;
  DialogBusy = false;
  UpDateValTimes();
  Shell.RePositeImageDialog();
  // Brings the observed-case table in line with the box just filled and, with automatic
  // calculation on, starts the first calculation for the new page.
  cbObsValChange({});
}

void TTabDialog::TabDialogShow(TSender) {
  // the view calibration measures this tab's picture while the tab is shown
  Shell.ViewImageName = "ImageDialog";
  Shell.COPITab().FillScreenSize();
  Shell.COPITab().FillViewSize();
  // the drop-down list emptied, its text kept; the variators in the VARI tab's quest list
  const std::string text = cbVARI_Dia->Text();
  cbVARI_Dia->ClearItems();
  cbVARI_Dia->SetText(text);
  if (TLVARI* L = VariCtx().LVARI)
    for (int32_t i = 0; i < L->Count(); ++i)
      Shell.VARITab().AddVARIName(L->Items(i)->QUEST + " " + IntStr(L->Items(i)->IQ));
}

// ---------------------------------------------------------------- scales

bool TTabDialog::ReadScale(int32_t I, TDiaScale& S) const {
  // A missing row fails silently, a bound that is no number fails with a warning. S is complete
  // only when the result is true.
  auto* l = RowCtl<platform::TEdit>("edBouL", I);
  auto* r = RowCtl<platform::TEdit>("edBouR", I);
  auto* t = RowCtl<platform::TComboBox>("cbScalT", I);
  if (!l || !r) return false;
  if (!ReadReal(l->Text(), S.L)) {
    WARNAbs("не число в поле левой границы"_cp);
    return false;
  }
  if (!ReadReal(r->Text(), S.R)) {
    WARNAbs("не число в поле правой границы"_cp);
    return false;
  }
  // The second item of the box means a logarithmic scale; a row without the box counts as linear.
  S.Log = t && t->ItemIndex() == 1;
  return true;
}

// The bar's place within its range as 0 to 1: a bar from 0 to 100 at 25 gives 0.25. An empty range
// gives 0 and avoids a division by zero.
double TTabDialog::BarFraction(int32_t I) const {
  auto* tb = RowCtl<platform::TTrackBar>("tbKey", I);
  if (!tb || tb->maximum() == tb->minimum()) return 0;
  return static_cast<double>(tb->Position() - tb->minimum()) / (tb->maximum() - tb->minimum());
}

// The bound fields are not tested for null, so ReadScale must have succeeded for the same row
// first. DialogBusy is false on return, which is why callers set it again for their own writes.
void TTabDialog::WriteBounds(int32_t I, const TDiaScale& S) {
  DialogBusy = true;
  RowCtl<platform::TEdit>("edBouL", I)->SetText(DiaSig4(S.L));
  RowCtl<platform::TEdit>("edBouR", I)->SetText(DiaSig4(S.R));
  DialogBusy = false;
}

void TTabDialog::edValChange(TSender E) {
  if (DialogBusy) return;
  const int32_t i = RowOf(E);
  auto* val = RowCtl<platform::TEdit>("edVal", i);
  auto* tb = RowCtl<platform::TTrackBar>("tbKey", i);
  double v = 0;
  // A text that is not yet a number is passed over without a warning, as it occurs while the user
  // is typing.
  if (!val || !tb || !ReadReal(val->Text(), v)) return;
  TDiaScale s;
  if (!ReadScale(i, s)) return;
  int32_t pos = 0;
  if (!DiaBarPos(s, v, pos)) return;
  DialogBusy = true;
  // The position comes in percent of the scale and is mapped to the bar's own range: 25 on a bar
  // from 0 to 200 gives 50. DialogBusy stops tbKeyChange from replacing the typed text with a
  // rounded one.
  tb->SetValue(tb->minimum() + pos * (tb->maximum() - tb->minimum()) / 100);
  DialogBusy = false;
  // The time tells the calculation when this row was last changed; tabDialogReadParams passes it
  // on with the key and value.
  ValTimes[static_cast<size_t>(i)] = UniqueTick();
  UpDateValTimes();
  DifAutoCalc();
}

void TTabDialog::tbKeyChange(TSender E) {
  if (DialogBusy) return;
  const int32_t i = RowOf(E);
  auto* val = RowCtl<platform::TEdit>("edVal", i);
  TDiaScale s;
  if (!val || !ReadScale(i, s)) return;
  // The reverse of edValChange: the bar's fraction gives the value, shown with DiaSig4. Writing it
  // must not call edValChange, which would move the bar under the user's hand.
  const double v = DiaScaleValue(s, BarFraction(i));
  DialogBusy = true;
  val->SetText(DiaSig4(v));
  DialogBusy = false;
  ValTimes[static_cast<size_t>(i)] = UniqueTick();
  UpDateValTimes();
  DifAutoCalc();
}

void TTabDialog::ScalExpand(TSender E, int32_t Direction) {
  const int32_t i = RowOf(E);
  auto* cb = RowCtl<platform::TComboBox>("cbScalWN", i);
  auto* tb = RowCtl<platform::TTrackBar>("tbKey", i);
  if (!cb || !tb) return;
  double k = 0;
  if (!ReadReal(cb->Text(), k)) {
    WARNAbs("Проблемы с комбо-бокс "_cp + "cbScalWN" + IntStr(i) + "!");
    return;
  }
  TDiaScale s;
  if (!ReadScale(i, s)) return;
  // The scale is changed in place and the bar's new position returned. The value field is left
  // alone, so no time is stamped and no calculation started.
  const int32_t pos = DiaScaleExpand(s, BarFraction(i), k, Direction);
  WriteBounds(i, s);
  DialogBusy = true;
  tb->SetValue(pos);
  DialogBusy = false;
}

void TTabDialog::ScalShift(TSender E, double Step) {
  const int32_t i = RowOf(E);
  auto* val = RowCtl<platform::TEdit>("edVal", i);
  TDiaScale s;
  if (!val || !ReadScale(i, s)) return;
  // Here the bar stays where it is and the bounds move, so the value under the bar changes and has
  // to be rewritten. DialogBusy keeps edValChange from moving the bar in answer.
  const double v = DiaScaleShift(s, BarFraction(i), Step);
  WriteBounds(i, s);
  DialogBusy = true;
  val->SetText(DiaShiftText(s, v));
  DialogBusy = false;
  DifAutoCalc();
}

// The two sides differ in sign, and the single-letter buttons move by a fifth of the step of the
// doubled ones.
void TTabDialog::btScalLLClick(TSender E) { ScalShift(E, 1.0); }
void TTabDialog::btScalRRClick(TSender E) { ScalShift(E, -1.0); }
void TTabDialog::btScalLClick(TSender E) { ScalShift(E, 0.2); }
void TTabDialog::btScalRClick(TSender E) { ScalShift(E, -0.2); }

void TTabDialog::UpDateValTimes() {
  for (int32_t i = 1; i <= 6; ++i) {
    // Rows that do not exist are passed over; their old times stay in ValTimes.
    if (!RowCtl<QObject>("edVal", i)) continue;
    if (auto* l = RowCtl<platform::TLabel>("lbTime", i))
      l->SetCaption(MsToHMSms(ValTimes[static_cast<size_t>(i)]));
  }
}

// ---------------------------------------------------------------- observed cases

void TTabDialog::cbObsValChange(TSender) {
  for (int r = 0; r < ngVARIobs->RowCount(); ++r) {
    // Rows marked 1 follow this box and get its text and its 1-based item number; with nothing
    // selected the index -1 becomes 0.
    if (ValIntOr0(CellText(ngVARIobs, "gxVariOCh", r)) == 1) {
      SetCell(ngVARIobs, "gxVariOVal", r, cbObsVal->Text());
      SetCell(ngVARIobs, "gxVariOK", r, IntStr(cbObsVal->ItemIndex() + 1));
    } else {
      SetCell(ngVARIobs, "gxVariOVal", r, "");
    }
  }
  DifAutoCalc();
}

// Rows marked 2 follow the second box while the button is down. With the button up their value is
// emptied and their number set to 0.
void TTabDialog::UpDateMultiPar() {
  const bool one = sbMultiPar1->Down();
  for (int r = 0; r < ngVARIobs->RowCount(); ++r) {
    if (ValIntOr0(CellText(ngVARIobs, "gxVariOCh", r)) != 2) continue;
    SetCell(ngVARIobs, "gxVariOVal", r, one ? cbObsValX->Text() : std::string());
    SetCell(ngVARIobs, "gxVariOK", r, IntStr(one ? cbObsValX->ItemIndex() + 1 : 0));
  }
}

void TTabDialog::cbObsValXSelect(TSender) {
  UpDateMultiPar();
  DifAutoCalc();
}

void TTabDialog::sbMultiPar1Click(TSender) {
  UpDateMultiPar();
  DifAutoCalc();
}

// Typing a number into a row marked 2 selects that item of the second box: 3 takes Item(2), as the
// box counts from 0. Zero empties the value, while a text that is no whole number or one beyond
// the list changes nothing.
void TTabDialog::ngVARIobsAfterEdit(TSender E) {
  if (E.Col != Col(ngVARIobs, "gxVariOK") || E.Row < 0) return;
  if (ValIntOr0(CellText(ngVARIobs, "gxVariOCh", E.Row)) != 2) return;
  int32_t code = 0;
  const int32_t k = ValIntCode(TrimCtl(E.Value), code);
  if (code != 0 || k < 0 || k > cbObsValX->ItemCount()) return;
  if (k == 0) {
    SetCell(ngVARIobs, "gxVariOVal", E.Row, "");
    return;
  }
  cbObsValX->SetItemIndex(k - 1);
  SetCell(ngVARIobs, "gxVariOVal", E.Row, cbObsValX->Item(k - 1));
}

// Copies the controls into a plain record on the window's thread, so the job need not touch any
// widget. Missing and hidden rows are left out; the observed cases are taken without a filter.
TDiaParams TTabDialog::tabDialogReadParams() {
  TDiaParams p;
  for (int32_t i = 1; i <= 6; ++i) {
    auto* key = RowCtl<platform::TEdit>("edKey", i);
    auto* val = RowCtl<platform::TEdit>("edVal", i);
    if (!key || !val || key->isHidden()) continue;
    p.Rows.push_back({key->Text(), val->Text(), ValTimes[static_cast<size_t>(i)]});
  }
  for (int r = 0; r < ngVARIobs->RowCount(); ++r) {
    TDiaObsRow o;
    o.Key = CellText(ngVARIobs, "gxVariOKey", r);
    o.Val = CellText(ngVARIobs, "gxVariOVal", r);
    o.Axis = ValIntOr0(CellText(ngVARIobs, "gxVariOCh", r));
    o.K = ValIntOr0(CellText(ngVARIobs, "gxVariOK", r));
    p.Obs.push_back(o);
  }
  p.XItems = cbObsValX->Items();
  return p;
}

// ---------------------------------------------------------------- calculations

void TTabDialog::DifAutoCalc() {
  if (cbAutoCalc->Checked()) Delayed("diagraf", 201, [this] { btCalcClick({}); });
}

void TTabDialog::DifAutoCalc2() {
  if (cbAutoCalc->Checked()) Delayed("diagraf2", 1001, [this] { btCalcByCurvClick({}); });
  // Armed whether or not automatic calculation is on, and with the shorter delay, so it is due
  // before the recalculation by curves.
  Delayed("ngVEMOfill", 601, [] { mainlinks::VEMOFill(); });
}

void TTabDialog::btCalcClick(TSender) { StartCalc(false); }
void TTabDialog::btCalcByCurvClick(TSender) { StartCalc(true); }

void TTabDialog::StartCalc(bool ByCurv) {
  // A request during a run is remembered, not queued: three changes in that time lead to one more
  // calculation, of the kind asked for last.
  if (Running_) {
    Again_ = true;
    AgainByCurv_ = ByCurv;
    return;
  }
  // A job started elsewhere is a different case: the user is told, and the request is not kept.
  if (Jobs.Busy()) {
    Jobs.SayBusy();
    return;
  }
  if (!LUNNO || !VariCtx().LVARI) {
    WARNAbs("CALC: список профилей или вариаторов не создан"_cp);
    return;
  }
  // Input, output and result flag are shared by the job and the finish handler, so they live on
  // after this method has returned.
  auto in = std::make_shared<TDiaCalcIn>();
  in->VariDia = cbVARI_Dia->Text();
  in->ByCurv = ByCurv;
  in->AppQuest = App ? App->sQuest : std::string();
  in->Params = tabDialogReadParams();
  // Item numbers are 1-based in the calculation, so an empty selection goes in as 0.
  in->ObsValIdx = cbObsVal->ItemIndex() + 1;
  in->Prof = cbProf->Checked();
  in->Diff = cbDiff->Checked();
  in->Bisect = cbBisect->Checked();
  in->Width = cbWidth->Checked();
  // the computed profile of "CALC by CURV" in the picture tool's line style
  if (ByCurv && PLOTTER && PLOTTER->Tools) {
    const std::string style = TrimCtl(PLOTTER->Tools->ToolGet("edLineStyle"));
    // Without a style from the tool, CurvLine keeps the default of the input record.
    if (!style.empty()) in->CurvLine = style;
  }
  auto out = std::make_shared<TDiaCalcOut>();
  auto ok = std::make_shared<bool>(false);
  auto job = std::make_shared<TJob>(ByCurv ? "CALC by CURV" : "CALC");
  TLUNNO* list = LUNNO;
  // Set before the start, so the finish handler's reset is bound to come after it. If the job is
  // refused that handler is no help, and the flag is taken back below.
  Running_ = true;
  const bool started = Shell.StartDBJob(
      job, [in, out, ok, list](TJob& J, TDM&) { *ok = DialogCalc(J, *list, *in, *out); },
      [this, out, ok, ByCurv](TJob& J) {
        // Cleared first and for every outcome; if a failed or cancelled job left it set, later
        // requests would just be remembered and never run.
        Running_ = false;
        if (*ok && !J.Cancelled()) {
          LastCalc = *out;
          Draw(*out, ByCurv);
          ++CalcsDrawn;
        }
        // a change during the run: one more calculation once this job has ended
        if (Again_) {
          Again_ = false;
          // The flag's value is copied into the timer, because AgainByCurv_ may change before it
          // fires. The shell is the context object, so the call is dropped if the shell is
          // destroyed first.
          QTimer::singleShot(0, &Shell, [this, byCurv = AgainByCurv_] { StartCalc(byCurv); });
        }
      },
      false);
  if (!started) Running_ = false;
}

namespace {

// Each scale of the run's graphs spans every curve drawn on it (a window in use keeps the range
// of the curve that claimed it: a second case's or a replaced curve would run beyond its cell,
// across the picture). The bisector and width differences ("dA" scales, Angstrom) span at least
// 0.01 A, so a difference that is nearly 0 stays a short stroke at its levels instead of its
// rounding noise stretched across the cell.
void FitScales(TPLOTTER& P, const TDiaCalcOut& Out) {
  if (!P.LWorldWin) return;
  std::map<int32_t, TRangeRe> span;
  auto take = [&](int32_t w, const TARe& A, int32_t N) {
    // The arrays are used from index 1 to N; the size test covers an N larger than the array.
    // Values that are NaN or infinite are skipped, as a single one would spoil the whole range.
    for (int32_t i = 1; i <= N && i < static_cast<int32_t>(A.size()); ++i) {
      const double v = A[static_cast<size_t>(i)];
      if (!std::isfinite(v)) continue;
      auto it = span.find(w);
      if (it == span.end()) span[w] = TRangeRe{v, v};
      else it->second = TRangeRe{std::min(it->second.Lo, v), std::max(it->second.Hi, v)};
    }
  };
  for (const TDiaGraph& g : Out.Graphs) {
    const TOneGraph* G = P.Graph(P.FindPicByTitle(g.Title));
    if (!G) continue;
    // every graph on the same scales counts, the run's or not
    for (int32_t i = 1; i <= P.GraphCount(); ++i) {
      const TOneGraph& H = *P.Graph(i);
      if (H.WinX == G->WinX) take(G->WinX, H.AX, H.N);
      if (H.WinY == G->WinY) take(G->WinY, H.AY, H.N);
    }
  }
  for (auto& [w, r] : span) {
    TWorldWin* W = P.LWorldWin->GetWin(w);
    // Windows that are gone or of kind 0 keep their range.
    if (!W || W->Kind == 0) continue;
    double lo = r.Lo, hi = r.Hi;
    const double least = W->sDim.rfind("dA", 0) == 0 ? 0.01 : 0;
    if (hi - lo < least) {
      // Widened evenly about the middle: 0.001 to 0.003 has the centre 0.002 and becomes -0.003 to
      // 0.007.
      const double c = (lo + hi) / 2;
      lo = c - least / 2;
      hi = c + least / 2;
    } else if (hi == lo) {
      // A constant curve needs a scale of some height: a level of 5 becomes 4.95 to 5.05, and a
      // level of 0 becomes -0.01 to 0.01.
      const double d = lo == 0 ? 0.01 : 0.01 * std::fabs(lo);
      lo -= d;
      hi += d;
    }
    W->P1 = lo;
    W->P2 = hi;
  }
}

}  // namespace

void TTabDialog::Draw(const TDiaCalcOut& Out, bool ByCurv) {
  if (!ShowPictPlotter() || !PLOTTER) return;
  TPLOTTER& P = *PLOTTER;
  // The plot areas are set up once, by the first ordinary calculation. A calculation by curves
  // relies on the area "0 2" already there and draws nothing without it.
  if (!ByCurv && !P.ArrPlotByID("0 2")) {
    if (TArrPlot* A = P.ArrPlot()) A->SetTiles(2, 1, 1);
    if (TArrPlot* A = P.AddArrPlotDef("0 1", 1, 1, 1, 1)) P.SetArrPlot(A);
    if (TArrPlot* A = P.AddArrPlotDef("0 2", 2, 1, 1, 1)) P.SetArrPlot(A);
  }
  TArrPlot* area = P.FindArrPlot("0 2");
  if (!area) return;
  P.SetArrPlot(area);
  // the graphs are added to the plot area numbered kLayOut (a pixel plot left it at the base
  // area, under whose axes the profiles then fell)
  P.SyncCurArrPlot();
  if (P.Window) {
    // Holds the window's updates while the tiles change, so no half-arranged state is painted;
    // without a window there is nothing to hold.
    TUpdatingLock lock(*P.Window);
    area->SetTiles(Out.NCases, Out.TwoRows ? 2 : 1, 1);
  } else {
    area->SetTiles(Out.NCases, Out.TwoRows ? 2 : 1, 1);
  }
  for (const TDiaGraph& g : Out.Graphs) {
    // Graphs are identified by title, so a repeated calculation replaces its earlier curves and
    // does not pile up new ones.
    P.UpDateGraphByTitle(g.X, g.Y, g.Cell, P.kT, g.Line, g.Title, g.NameX, g.NameY, g.DimX, g.DimY);
    // a replaced graph keeps its style; the computed profile of "CALC by CURV" takes the tool's
    if (ByCurv && g.DimX == "A" && g.DimY == "RI")
      if (TOneGraph* G = P.Graph(P.FindPicByTitle(g.Title)); G && G->CurvShowFormat != g.Line)
        G->SetFormat(g.Line);
  }
  // Must follow the loop, since the ranges are taken from the curves now in the plotter, and
  // precede the drawing, which uses the new limits.
  FitScales(P, Out);
  P.ClearDevice();
  P.PlayOnce();
}
