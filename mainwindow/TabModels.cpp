/*
 * Lets the user choose model vectors, load or compute them, draw them and list them. Each choice
 * is written to the common settings first, and the selector lists are then rebuilt from the keeper
 * and those settings, so the settings, not the boxes, hold the selection. Slow work on the keeper
 * goes through KeeperJob, which puts the keeper back after a failure or a cancel and refills the
 * lists here and on the VEMO tab when the job ends. The variator's keys are changed in place and
 * both of its boxes are then set from it. Drawing reads the boxes directly and leaves its limits
 * in View, which the mouse readout uses.
 */
#include "mainwindow/TabModels.h"

#include <memory>

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "foundation/cvClock.h"
#include "foundation/cvFile.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTunes.h"
#include "linedata/cvDM.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/TabEd.h"
#include "mainwindow/TabVEMO.h"
#include "models/cvLines.h"
#include "models/cvPMod.h"
#include "models/cvVemoTab.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVePa.h"
#include "models/vectors/cvVemo.h"
#include "platform/FileErr.h"
#include "plotting/cvGRAD.h"
#include "synthesis/pictures/cvGVemo.h"
#include "synthesis/transfer/cvAccuracy.h"

namespace {

TTunes* Common() { return App ? App->TunCommon.get() : nullptr; }
// Without an application this gives an empty text, the same answer as for a blank setting, so
// callers test only for empty.
std::string Setting(const std::string& Key) { return Common() ? TrimCtl(Common()->Get(Key)) : ""; }
// A blank text removes the key instead of storing an empty value, so a selector emptied by the
// user leaves no setting behind.
void Store(const std::string& Key, const std::string& Text) {
  if (!Common()) return;
  const std::string t = TrimCtl(Text);
  if (t.empty())
    Common()->Clear(Key);
  else
    Common()->Set(Key, t);
}

void FillCombo(platform::TComboBox* C, const TModCombo& M) {
  C->ClearItems();
  for (const std::string& i : M.Items) C->AddItem(i);
  C->SetItemIndex(M.Index);
}

// True only for a text that is not blank and converts whole: "15" passes, "" and "15a" do not. V
// is written in either case, so it means something only when the result is true.
bool IntText(const std::string& S, int32_t& V) {
  int32_t code = 0;
  const std::string t = TrimCtl(S);
  V = ValIntCode(t, code);
  return !t.empty() && code == 0;
}

bool RealText(const std::string& S) {
  int32_t code = 0;
  const std::string t = TrimCtl(S);
  ValRealCode(t, code);
  return !t.empty() && code == 0;
}

// Without an application the folder is taken relative to the current directory.
std::string ModsFolder() { return App ? FindNoCase(App->sRoot, "MODS") : std::string("MODS"); }

}  // namespace

void TTabModels::RegisterHandlers(platform::THandlerRegistry& H) {
  TCorvestaTab::RegisterHandlers(H);
  // Nine selectors share one handler, which tells them apart by the sender's object name; a new
  // selector needs an entry here and in the key table of SelectorSelect.
  for (const char* n : {"cbSModSelect", "cbFMODSelect", "cbNameSelect", "cbSIDSelect",
                        "cbSMod2Select", "cbFMOD2Select", "cbName2Select", "cbSID2Select",
                        "cbNameXSelect"})
    H.Add(n, [this](TSender E) { SelectorSelect(E); });
  CV_HANDLER(H, cbModNamSelect);
  CV_HANDLER(H, cbVeLinesChange);
  CV_HANDLER(H, cbVeCTETAChange);
  CV_HANDLER(H, btVeMoLoadClick);
  CV_HANDLER(H, btVeMoOpenClick);
  CV_HANDLER(H, btVeMoP1Click);
  CV_HANDLER(H, btVeMoIonClick);
  CV_HANDLER(H, btVeMoP3Click);
  CV_JOB_FREE_HANDLER(H, btVeDrawClick);
  CV_HANDLER(H, ImageModMouseMove);
  CV_HANDLER(H, btImVeClearClick);
  CV_HANDLER(H, btVe1ClearClick);
  CV_HANDLER(H, btVeMoUseEdClick);
  CV_JOB_FREE_HANDLER(H, btVEMOlistClick);
  CV_HANDLER(H, btModRepClick);
}

TModSelSettings TTabModels::Settings() const {
  TModSelSettings s;
  s.sMod = Setting("VEMOsMod");
  s.FMOD = Setting("VEMOFMOD");
  s.Name = Setting("VEMONAME");
  s.SID = Setting("VEMOSID");
  s.sMod2 = Setting("VEMOsMod2");
  s.FMOD2 = Setting("VEMOFMOD2");
  s.Name2 = Setting("VEMONAME2");
  s.SID2 = Setting("VEMOSID2");
  s.NameX = Setting("VEMONAMEX");
  return s;
}

// ---------------------------------------------------------------- show, model files

void TTabModels::FormBuilt() {
  // (the selectors refill from the keeper a job may have changed; the depth range is the user's,
  // typed since the show wrote it, and stays)
  Jobs.WhenAnyJobEnds(Sheet(), [this] {
    // A hidden tab is skipped, because TabModelsShow refills the selectors when the tab is shown
    // again.
    if (!Active()) return;
    // The refill ends in FillModelViewScales, which may overwrite both range edits, so their texts
    // are saved before it and put back after.
    const std::string xl = edVeXL->Text(), xr = edVeXR->Text();
    FillModelSelectors();
    if (edVeXL->Text() != xl) edVeXL->SetText(xl);
    if (edVeXR->Text() != xr) edVeXR->SetText(xr);
  });
}

// The folder is read and its models registered on the first show only; later shows just refill the
// selectors. The scales are filled separately here because FillModelSelectors returns at once
// while a job runs, and FillModelNames may have just started one.
void TTabModels::TabModelsShow() {
  if (!ModelsTabShown) {
    ModelsTabShown = true;
    FillModelViewScales();
    FillModelNames();
  }
  FillModelSelectors();
}

// Items lose their extension, so "abc.mel" is listed as "abc"; btVeMoOpenClick adds ".mel" again
// to find the file.
void TTabModels::FillComboFromDirList(platform::TComboBox* Box,
                                      const std::vector<std::string>& Files) {
  Box->ClearItems();
  for (const std::string& f : Files) {
    std::string n, e;
    SplitNameExt(f, n, e);
    Box->AddItem(n);
  }
}

// Returns the .mel names found in the folder without waiting for the registration, so the model
// box can be filled at once. A missing folder gives a warning and an empty list, and an empty list
// starts no job.
std::vector<std::string> TTabModels::SourceModelsToDB() {
  const std::string folder = ModsFolder();
  std::vector<std::string> files;
  if (platform::IsDirectory(folder)) {
    std::unique_ptr<TStringList> all = ListFiles(folder);
    for (int i = 0; i < all->Count(); ++i)
      if (HasExt((*all)[i], "mel")) files.push_back((*all)[i]);
  } else {
    WARN("Directory for source photospheric models " + folder + " NOT EXISTS!!!");
  }
  if (files.empty()) return files;
  // the registration is a job on the database (one transaction); its messages are conditional
  auto msgs = std::make_shared<std::vector<std::string>>();
  // The folder is captured by value and the messages through a shared pointer, since both closures
  // outlive this call: the work fills the list and the closing step shows it.
  Shell.StartDBJob(std::make_shared<TJob>("Mod_"), [folder, msgs](TJob& J, TDM& D) {
    std::vector<std::string> f;
    RegisterSourceModels(J, D.ADOMod_, folder, f, *msgs);
    D.ADOMod_.Close();
  }, [msgs](TJob&) {
    for (const std::string& m : *msgs) WARN(m);
  });
  return files;
}

void TTabModels::FillModelNames() { FillComboFromDirList(cbModNam, SourceModelsToDB()); }

void TTabModels::FillModelSelectors() {
  if (Jobs.Busy()) return;  // the keeper is the job's; the selectors refill after it
  if (TVARIATOR* V = VariCtx().VARI) {
    // Lists a key's values with the working one selected. A key that is absent or has no values
    // gets the single default item, so the box is never left empty.
    auto keyList = [&](platform::TComboBox* C, const std::string& Key, const std::string& Def) {
      C->ClearItems();
      TVariRec* r = V->FindRec(Key);
      if (!r || r->NVals() == 0) {
        C->AddItem(Def);
        C->SetItemIndex(0);
        return;
      }
      for (int i = 0; i < r->NVals(); ++i) C->AddItem(r->Vals[i]);
      const int32_t k = V->KeyValIdx(Key);
      // KeyValIdx counts from 1 and the box from 0: value 3 of 5 selects item 2. An index outside
      // 1..NVals falls back to the first item, and the text set next still shows the key's actual
      // value.
      C->SetItemIndex(k >= 1 && k <= r->NVals() ? k - 1 : 0);
      C->SetText(V->GetSK(Key));
    };
    keyList(cbVeLines, "#LIN", "FE6302");
    keyList(cbVeCTETA, "#CTETA", "1.00");
  }
  const TModSelectors s = ModelSelectorLists(Keeper(), Settings());
  FillCombo(cbSMod, s.SMod);
  FillCombo(cbFMOD, s.FMOD);
  FillCombo(cbName, s.Name);
  FillCombo(cbSID, s.SID);
  FillCombo(cbSMod2, s.SMod2);
  FillCombo(cbFMOD2, s.FMOD2);
  FillCombo(cbName2, s.Name2);
  FillCombo(cbSID2, s.SID2);
  FillCombo(cbNameX, s.NameX);
  // Must follow the fill of cbNameX, which clears the items and would drop the X name that this
  // call may add.
  FillModelViewScales();
}

void TTabModels::FillModelViewScales() {
  const std::string nx = Setting("VEMONAMEX");
  if (!nx.empty()) {
    cbNameX->SetText(nx);
    // If the box did not take the text, the name is added as an item and set again, so a stored X
    // name that the keeper's lists lack can still be shown.
    if (TrimCtl(cbNameX->Text()) != nx) {
      cbNameX->AddItem(nx);
      cbNameX->SetText(nx);
    }
  }
  View = ModelViewScales(ParamList(), Setting("VEMONAME"), nx);
  // The range edits are rewritten only when the X parameter has a scale in SCALE[1]; otherwise
  // they keep their text, although View has been recomputed.
  if (!nx.empty() && ParamList().GetByKey(nx) && ParamList().GetByKey(nx)->SCALE[1]) {
    edVeXL->SetText(SigSt(4, View.XL));
    edVeXR->SetText(SigSt(4, View.XR));
  }
}

// Stores the choice before the refill, because the lists are built from the settings and would
// otherwise come back with the former selection. While a job runs the choice is still stored, and
// the lists follow when the job ends.
void TTabModels::SelectorSelect(TSender E) {
  static const std::pair<const char*, const char*> keys[] = {
      {"cbSMod", "VEMOsMod"},   {"cbFMOD", "VEMOFMOD"},   {"cbName", "VEMONAME"},
      {"cbSID", "VEMOSID"},     {"cbSMod2", "VEMOsMod2"}, {"cbFMOD2", "VEMOFMOD2"},
      {"cbName2", "VEMONAME2"}, {"cbSID2", "VEMOSID2"},   {"cbNameX", "VEMONAMEX"}};
  auto* c = dynamic_cast<platform::TComboBox*>(E.Sender);
  if (!c) return;
  const std::string name = c->objectName().toStdString();
  for (const auto& [ctl, key] : keys)
    if (name == ctl) Store(key, c->Text());
  FillModelSelectors();
}

void TTabModels::cbModNamSelect(TSender) {}

// A step of one key sets the variator's whole combination (a key before it back to its first
// value): both lists show what the working variator holds after it.
void TTabModels::ShowVariKeys() {
  TVARIATOR* V = VariCtx().VARI;
  if (!V) return;
  for (auto [C, Key] : {std::pair{cbVeLines, "#LIN"}, std::pair{cbVeCTETA, "#CTETA"}}) {
    const int32_t k = V->FindRec(Key) ? V->KeyValIdx(Key) : 0;
    // The index is set only when it differs and lies within the list, so a box holding just the
    // default item is not pointed past its end.
    if (k >= 1 && k <= C->ItemCount() && C->ItemIndex() != k - 1) C->SetItemIndex(k - 1);
  }
}

void TTabModels::cbVeLinesChange(TSender) {
  TVARIATOR* V = VariCtx().VARI;
  // StepK takes the value's number from 1, hence the added one: the first item steps to value 1.
  // With nothing selected, or without the key, the variator stays as it is.
  if (V && cbVeLines->ItemIndex() >= 0 && V->FindRec("#LIN")) V->StepK("#LIN", cbVeLines->ItemIndex() + 1);
  ShowVariKeys();
}

void TTabModels::cbVeCTETAChange(TSender) {
  TVARIATOR* V = VariCtx().VARI;
  if (V && cbVeCTETA->ItemIndex() >= 0 && V->FindRec("#CTETA"))
    V->StepK("#CTETA", cbVeCTETA->ItemIndex() + 1);
  ShowVariKeys();
}

// ---------------------------------------------------------------- jobs over the keeper

void TTabModels::KeeperJob(const std::string& Name, std::function<void(TJob&)> Work,
                           std::function<void()> Done, std::function<void()> Undo) {
  // A refused request runs neither Done nor Undo, so a caller that changes something beforehand
  // has to make its own check first, as btVeMoIonClick does.
  if (Jobs.Busy() || TQtJobRunner::Active()) {
    Jobs.SayBusy();
    return;
  }
  // the window waits: the keeper is the job's until it ends
  auto undo = std::make_shared<TKeeperUndo>(Keeper());
  Jobs.Start(
      std::make_shared<TJob>(Name),
      [Work = std::move(Work), undo](TJob& J) {
        // The exception is passed on after the restore so that the runner still sees the job as
        // failed and the closing step takes the Undo branch.
        try {
          Work(J);
        } catch (...) {
          undo->Restore();
          throw;
        }
        // Work that returns early on a cancel throws nothing, so the flag is tested here too; a
        // half-filled keeper would otherwise stay.
        if (J.Cancelled()) {
          undo->Restore();
          J.Warn("Задание прервано: хранитель векторов оставлен как был"_cp);
        }
      },
      [this, Done = std::move(Done), Undo = std::move(Undo)](TJob& J) {
        // Done runs only after full success; a failed or cancelled job gets Undo. The lists are
        // refilled in both cases, since a restore also replaces what they were built from.
        if (J.State() == TJobState::Done) {
          if (Done) Done();
        } else if (Undo) {
          Undo();
        }
        FillModelSelectors();
        Shell.VEMOTab().ngVEMOFill();
      });
}

// Swaps the model name inside the #MOD value by ReplaceModWord and hands the former value to Old.
// On false, when there is no variator or no such key, Old is left untouched.
bool TTabModels::ReplaceVariModel(const std::string& Name, std::string* Old) {
  TVARIATOR* V = VariCtx().VARI;
  if (!V || !V->FindRec("#MOD")) return false;
  const std::string value = V->GetSK("#MOD");
  if (Old) *Old = value;
  V->UpDate("#MOD", ReplaceModWord(value, Name), UniqueTick());
  return true;
}

void TTabModels::btVeMoLoadClick(TSender) {
  const std::string name = TrimCtl(cbModNam->Text());
  if (name.empty()) return;
  KeeperJob("load " + name, [name](TJob& J) {
    J.Step(0, 1, "load " + name);
    Keeper().LoadModel("", "", "", name);
  });
}

void TTabModels::btVeMoOpenClick(TSender) {
  const std::string name = TrimCtl(cbModNam->Text());
  const std::string file = App ? FindNoCase(App->sRoot, "MODS/" + name + ".mel") : name;
  if (!platform::IsRegularFile(file)) {
    WARNAbs("Не найден файл с исходной моделью <"_cp + file + ">" + "\n\r" +
            "Возможно, не включен режим #ION?"_cp);
    return;
  }
  TStringList L;
  L.LoadFromFile(file);
  if (EdAssigned(Ed)) Ed->EdLoadSL("модель "_cp + name, &L);
}

// The variator takes the new model only after the job has succeeded, so a failure needs no undo. A
// missing variator is no obstacle: the result of ReplaceVariModel is ignored.
void TTabModels::btVeMoP1Click(TSender) {
  const std::string name = TrimCtl(cbModNam->Text());
  if (name.empty()) return;
  KeeperJob("P1 " + name, [name](TJob& J) {
    J.Step(0, 1, "P1 " + name);
    FillModVeMo(name);
  }, [this, name] { ReplaceVariModel(name); });
}

// Unlike btVeMoP1Click, the variator gets the model before the job starts, so the job already runs
// with it, and the former value must be kept for a failure or cancel.
void TTabModels::btVeMoIonClick(TSender) {
  const std::string name = TrimCtl(cbModNam->Text());
  if (name.empty()) return;
  // (refused before the variator's model is replaced: a running job reads it)
  if (JobHoldsData()) return;
  std::string old;
  if (!ReplaceVariModel(name, &old)) return;
  TVARIATOR* V = VariCtx().VARI;
  KeeperJob(
      "Ion " + name,
      [name](TJob& J) {
        J.Step(0, 1, "Ion " + name);
        FillModVeMo(name);
      },
      {},
      // a cancelled or failed job gives the variator (found by its quest and step) its model
      // back
      [quest = V->QUEST, iq = V->IQ, old] {
        // The variator is looked up afresh instead of through a kept pointer, as another may be
        // current by now; one with a different quest or step keeps its own model.
        TVARIATOR* v = VariCtx().VARI;
        if (v && v->QUEST == quest && v->IQ == iq) v->UpDate("#MOD", old, UniqueTick());
      });
}

void TTabModels::btVeMoP3Click(TSender) {
  if (!VariCtx().VARI) {
    WARNAbs("ВАРИАТОР НЕ ЗАГРУЖЕН!"_cp);
    return;
  }
  KeeperJob("P3", [](TJob& J) {
    J.Step(0, 1, "P3");
    LoadLinsVARI();
    VariLoadEps();
    PMOD3(3);
    VariLoadEps();
  });
}

// ---------------------------------------------------------------- drawing

void TTabModels::btVeDrawClick(TSender) {
  ParamList().ReadVEMO();
  std::vector<TModDrawRow> rows(2);
  rows[0] = {cbSMod->Text(), cbFMOD->Text(), cbName->Text(), cbSID->Text(), cbVeKind->Text(), 15};
  rows[1] = {cbSMod2->Text(), cbFMOD2->Text(), cbName2->Text(), cbSID2->Text(), cbVeKind2->Text(), 15};
  // A row takes part only with both a model and an FMOD, so either row may be left blank. Both
  // colours must still be valid numbers, even that of a blank row.
  const bool draw1 = !TrimCtl(rows[0].Model).empty() && !TrimCtl(rows[0].FMOD).empty();
  const bool draw2 = !TrimCtl(rows[1].Model).empty() && !TrimCtl(rows[1].FMOD).empty();
  if (!draw1 && !draw2) return;
  if (!IntText(cbVeColor->Text(), rows[0].Color)) {
    FocusByProgram(cbVeColor);
    return;
  }
  if (!IntText(cbVeColor2->Text(), rows[1].Color)) {
    FocusByProgram(cbVeColor2);
    return;
  }
  if (!RealText(edVeXL->Text())) {
    FocusByProgram(edVeXL);
    return;
  }
  if (!RealText(edVeXR->Text())) {
    FocusByProgram(edVeXR);
    return;
  }
  // Finds a row's vector, in the original form when the row's box is checked. A blank row gives
  // null, and an FMOD that is no number is searched as 0.
  auto find = [&](const TModDrawRow& r, bool Orig) -> TVEMO* {
    if (TrimCtl(r.Model).empty() || TrimCtl(r.FMOD).empty()) return nullptr;
    const int32_t f = ValIntOr0(TrimCtl(r.FMOD));
    const std::string n = TrimCtl(r.Name), m = TrimCtl(r.Model), s = TrimCtl(r.SID);
    return Orig ? Keeper().FindVeMoOrig(n, m, s, f) : Keeper().FindVeMo(n, m, s, f);
  };
  // One vector found is enough to go on; the warning comes only when neither row has one.
  if (!find(rows[0], cbVeOrig->Checked()) && !find(rows[1], cbVe2Orig->Checked())) {
    WARNAbs("Рисование вектора модели: не найден вектор с \r\nNAME="_cp + TrimCtl(rows[0].Name) +
            " MOD=" + TrimCtl(rows[0].Model) + " SID=<" + TrimCtl(rows[0].SID) + ">");
    return;
  }
  std::string msg;
  const std::vector<std::string> d =
      ModelDrawDescr(ParamList(), rows, TrimCtl(edVeXL->Text()), TrimCtl(edVeXR->Text()),
                     cbNameX->Text(), msg);
  if (d.empty()) {
    WARNAbs(msg);
    return;
  }
  LastDescr = d;
  // The limits of this drawing go into View so that the mouse readout converts pixels with the
  // same range.
  View.XL = ValRealOr0(edVeXL->Text());
  View.XR = ValRealOr0(edVeXR->Text());
  // The Y limits come from the first row that takes part. A parameter without SCALE[1] leaves the
  // former limits in place.
  if (const TPhysParamRec* p = ParamList().GetByKey(TrimCtl(draw1 ? rows[0].Name : rows[1].Name));
      p && p->SCALE[1]) {
    View.YMin = p->SCALE[1]->MIN;
    View.YMax = p->SCALE[1]->MAX;
  }
  // Only the first drawing clears the box from here, which gives it a background; later ones go
  // onto the same canvas until the user clears it.
  if (!ImageModCleared_) btImVeClearClick({});
  // a graphics state of its own: the shared one stays on the picture window's canvas, where the
  // plotter redraws its page (it would land in this box)
  TGRAF own;
  TGVEMO G;
  G.SetCanvas(&ImageMod->Canvas());
  G.LoadDescr(d, Keeper(), own);
  ImageMod->update();
}

void TTabModels::ImageModMouseMove(TSender E) {
  double x = 0, y = 0;
  ModelMouseXY(View, E.X, E.Y, ImageMod->width(), ImageMod->height(), x, y);
  lbModX->SetCaption(FSt(0, 3, x));
  lbModY->SetCaption(FSt(0, 3, y));
}

void TTabModels::btImVeClearClick(TSender) {
  platform::TCanvas& C = ImageMod->Canvas();
  C.Brush.Color = TGRAF::IdxToColor(0);
  // The rectangle is the picture's size, not the control's, so the whole bitmap is filled even
  // where the two differ.
  C.FillRect(TRect{0, 0, ImageMod->Picture().width(), ImageMod->Picture().height()});
  ImageMod->update();
  ImageModCleared_ = true;
}

// Works on the second selector row. The VEMO tab's edited vectors are passed along, so the
// deletion can take account of them.
void TTabModels::btVe1ClearClick(TSender) {
  if (Jobs.Busy()) {  // the keeper is the running job's
    Jobs.SayBusy();
    return;
  }
  std::string msg;
  int32_t f = 0;
  IntText(Setting("VEMOFMOD2"), f);
  VemoDeleteRow2(Keeper(), Shell.VEMOTab().EditedVectors, cbSMod2->Text(), cbName2->Text(),
                 cbFMOD2->Text(), f, msg);
  if (!msg.empty()) WARNAbs(msg);
  FillModelSelectors();
}

void TTabModels::btVeMoUseEdClick(TSender) {
  if (Jobs.Busy()) {  // the keeper is the running job's
    Jobs.SayBusy();
    return;
  }
  // The source is the first row as stored in the settings, searched among the originals with an
  // empty SID.
  TVEMO* src = Keeper().FindVeMoOrig(Setting("VEMONAME"), Setting("VEMOsMod"), "",
                                     ValIntOr0(Setting("VEMOFMOD")));
  if (!src) return;
  std::string modif;
  // Memo lines are joined by semicolons: "a" and "b" become "a;b". Blank lines at the start add no
  // separator, while one in the middle gives "a;;b".
  for (const std::string& l : MemoVeMo->Lines()) modif += (modif.empty() ? "" : ";") + l;
  auto v = std::make_unique<TVEMO>();
  v->CopyModif(src, modif);
  // A copy left without a name is dropped here and freed by its owner; otherwise the keeper takes
  // ownership.
  if (v->NAME.empty()) return;
  Keeper().AddClone(std::move(v));
  FillModelSelectors();
}

void TTabModels::btVEMOlistClick(TSender) {
  // The report is a temporary that lives until the end of this statement, so the editor's pointer
  // to it is good only during the call.
  if (EdAssigned(Ed)) Ed->EdLoadSL("LVEMO.RepList " + (App ? App->sQuest : std::string()), Keeper().ReportList().get());
}

void TTabModels::btModRepClick(TSender) {
  auto out = std::make_shared<TStringList>();
  auto made = std::make_shared<bool>(false);
  // The work fills the shared list and flag, and the closing step reads them after the job has
  // finished, so the two sides never use them at once.
  KeeperJob(
      "PMOD1_REP1",
      [out, made](TJob& J) {
        J.Step(0, 1, "PMOD1_REP1");
        *made = PMOD1_REP1To(*out);
      },
      [out, made] {
        // (the editor names the report as its text when it shows it)
        if (*made && EdAssigned(Ed)) Ed->EdLoadSL("PMOD1_REP1", out.get());
      });
}
