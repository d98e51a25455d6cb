/*
 * Keeps one project and one quest current across the database tables, the settings sets and the
 * variator list, and starts the work done on them. A change of name is written to its settings key
 * first and the lists are refilled afterwards, because the refill reads that key back. Refilling a
 * project's quests leads on to TabControlsSetDirs, which stores file paths in the buttons'
 * tooltips, and UpDateButtons then reads those tooltips, so it has to come later. Runs and loads
 * work on the shared variator list and on LUNNO, after which App->iStep is counted again. Database
 * saves go through Jobs.AfterJob, so they may happen well after the click.
 */
#include "mainwindow/TabProj.h"

#include <filesystem>
#include <vector>

#include "app/cvApp.h"
#include "app/cvDirs.h"
#include "app/cvEd.h"
#include "foundation/cvDate.h"
#include "foundation/cvFile.h"
#include "foundation/cvLit.h"
#include "foundation/cvProf.h"
#include "foundation/cvSL.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvTunes.h"
#include "linedata/cvDM.h"
#include "linedata/cvLDServices.h"
#include "linedata/cvLLIDA.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/TabStart.h"
#include "models/cvModServices.h"
#include "models/cvOTL.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "foundation/cvJob.h"
#include "synthesis/drivers/cvProjRuns.h"
#include "synthesis/profiles/cvLUnno.h"
#include "app/AppLinks.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/FileErr.h"
#include "platform/qt/QtCanvas.h"

namespace {

const std::string CRLF = "\r\n";

// Progress text goes to channel 1, and is dropped while there is no sink or the channel is off.
void Trace(const char* Text) {
  if (Sayer && ChanOn(1)) Sayer->ChanLog(1, Text);
}

// The memo's lines as one text (CR LF between them); empty when they hold nothing but blanks.
std::string MemoText(const platform::TMemo* M) {
  const std::vector<std::string> lines = M->Lines();
  TStringList L;
  bool any = false;
  for (const std::string& s : lines) {
    L.Add(s);
    // One non-blank line is enough to keep the whole text, blank lines included; a memo holding
    // just spaces gives an empty string, which the save handlers take as a missing description.
    if (!TrimSp(s).empty()) any = true;
  }
  return any ? SListToStr(&L) : std::string();
}

// The reverse of MemoText: the text is cut at CR LF into lines. An empty text skips the split and
// leaves the memo with an empty line list.
void ShowText(platform::TMemo* M, const std::string& Text) {
  std::vector<std::string> lines;
  if (!Text.empty()) {
    const std::unique_ptr<TStringList> L = SplitByStr(Text, CRLF);
    for (int i = 0; i < L->Count(); ++i) lines.push_back((*L)[i]);
  }
  M->SetLines(lines);
}

// The items of a box replaced, its text kept.
void FillItems(platform::TComboBox* C, const std::vector<std::string>& Items) {
  const std::string text = C->Text();
  C->ClearItems();
  for (const std::string& s : Items) C->AddItem(s);
  C->SetText(text);
}

// The item of exactly that text made the selected one.
void SelectExact(platform::TComboBox* C, const std::string& Text) {
  // The comparison is exact, case included. Without a match the box keeps the selection it had.
  for (int32_t i = 0; i < C->ItemCount(); ++i)
    if (C->Item(i) == Text) {
      C->SetItemIndex(i);
      return;
    }
}

// The chosen item's text, or the first item's when none is chosen.
std::string SelectedOrFirst(const platform::TComboBox* C) {
  // An index of -1 (nothing chosen) falls back to item 0, so callers check that the box has items
  // first.
  const int32_t i = C->ItemIndex();
  return C->Item(i >= 0 ? i : 0);
}

// The text is a name typed, not an item of the list.
bool Typed(const platform::TComboBox* C) {
  const int32_t i = C->ItemIndex();
  // The text is compared even when an index is set, because an item can be picked and then edited;
  // such a name counts as typed too.
  return i < 0 || C->Item(i) != C->Text();
}

// A name that was never entered.
bool NoName(const std::string& Name, const char* Placeholder) {
  return TrimSp(Name).empty() || Name == Placeholder;
}

// A save's warnings are seen as boxes, whatever the sink's switch.
struct TBoxesOn {
  // The switch's state on entry decides what the destructor does: boxes that were already on stay
  // on, so nested guards do not turn them off early. Copying is deleted because a second
  // destructor would switch them off a second time.
  bool was = Sayer->qBoxes;
  TBoxesOn() {
    if (!was) Sayer->BoxesOn();
  }
  ~TBoxesOn() {
    if (!was) Sayer->BoxesOff();
  }
  TBoxesOn(const TBoxesOn&) = delete;
  TBoxesOn& operator=(const TBoxesOn&) = delete;
};

// True when the folder exists already or could be made, so a check through this function can
// create a directory as a side effect.
bool MakeFolder(const std::string& Dir) {
  return platform::IsDirectory(Dir) || ForceFileDir(DirSlash(Dir));
}

}  // namespace

int32_t QuestVariCount(const std::string& Quest) {
  TLVARI* L = VariCtx().LVARI;
  return L ? L->CountQuest(Quest) : 0;
}

void TTabProj::RegisterHandlers(platform::THandlerRegistry& H) {
  TCorvestaTab::RegisterHandlers(H);
  CV_HANDLER(H, cbProjectNameSelect);
  CV_HANDLER(H, cbQuestNameSelect);
  CV_HANDLER(H, btProjSaveClick);
  CV_HANDLER(H, btQuestSaveClick);
  CV_HANDLER(H, btBasePathClick);
  CV_HANDLER(H, btEnterHintClick);
  CV_HANDLER(H, btLoadVARIClick);
  CV_JOB_FREE_HANDLER(H, btDC_LoadClick);
  CV_HANDLER(H, btTimeProfileClick);
  CV_HANDLER(H, cbAppendResClick);
  CV_HANDLER(H, BitBtn2Click);
  // Code elsewhere reaches this tab through these hooks, btDC_LoadClick and btRUNClick among them.
  // Each hook that uses the form calls Ready() before its work.
  mainlinks::Hooks().LoadDC.Install([this] {
    Ready();
    LoadDC();
  });
  mainlinks::Hooks().LoadAndRunOne.Install([this] {
    Ready();
    RunQuestJob();
  });
  mainlinks::Hooks().ProfileCount.Install([] { return LUNNO ? LUNNO->Count() : 0; });
  // The window is looked up at each call instead of being captured, so a line that arrives while
  // there is no main window is dropped.
  applinks::MemoTestAddHook() = [](const std::string& Text) {
    if (Corvesta) Corvesta->ProjTab().MemoTest->AddLine(Text);
  };
  // btRUNClick is registered by the Debug tab (its RUN too), which runs this tab's.
}

// ---------------------------------------------------------------- the tab shown

void TTabProj::TabProjShow() {
  Trace("TabProj.Show");
  // The stored base path and the first round of hints are set once per shell. The explicit
  // TabControlsSetDirs matters for a project without quests, since QuestListUpdate returns before
  // its own call in that case.
  if (!Shell.qProjCtrlsReady) {
    const std::string base = App && App->TunGlobal ? App->TunGlobal->Get("ProjBasePath") : "";
    if (!base.empty()) edBasePath->SetText(base);
    Trace("TabProj - TabControlsSetDirs");
    TabControlsSetDirs();
    Shell.qProjCtrlsReady = true;
  }
  Trace("TabProj - TabProjListUpdate");
  // This also refills the quests and, when there are some, the hints, which is why the buttons are
  // updated after it.
  ProjListUpdate();
  Trace("TabProj - UpDateButtons");
  UpDateButtons();
  cbAppendRes->SetChecked(App && App->TunCommon && App->TunCommon->Flag("AppendResults"));
  Trace("TabProj.Show - DONE");
}

// ---------------------------------------------------------------- lists

void TTabProj::ProjListUpdate() {
  if (!App || !DMReady()) return;
  TcvTable& T = DM->ADOProjects;
  T.Close();
  // The table object is shared with the other methods here, so it is closed and its filter dropped
  // before it is read from the start.
  T.SetFiltered(false);
  T.Open();
  std::vector<std::string> names;
  for (T.First(); !T.Eof(); T.Next()) names.push_back(T.FieldByName("ProjName").AsString());
  FillItems(cbProjectName, names);

  // The current project is found in order: the stored key, then the selected or first item, then
  // whatever text the box holds. Callers that switch projects must therefore set CurrentProject
  // before calling this, or the old name comes back.
  std::string P = App->TunGlobal ? App->TunGlobal->Get("CurrentProject") : "";
  if (P.empty() && cbProjectName->ItemCount() > 0) P = SelectedOrFirst(cbProjectName);
  if (P.empty()) P = cbProjectName->Text();
  App->sProject = P;
  // Locate also moves the table to the found row, and the description is read from that row.
  if (!P.empty() && T.Locate("ProjName", TextValue(P))) {
    SelectExact(cbProjectName, P);
    ShowText(MemoProjectDesc, T.FieldByName("Description").AsString());
  }
  QuestListUpdate();
}

// Chooses the quest as ProjListUpdate chooses the project: stored key, selected or first item, box
// text. The keys begin with the project's name, and they are read from TunCommon, so that
// project's settings have to be loaded by then.
void TTabProj::QuestListUpdate() {
  if (!App || !DMReady()) return;
  const std::string P = cbProjectName->Text();
  TcvTable& T = DM->ADOQuests;
  T.Close();
  T.SetFilter("ProjName = ?", {TextValue(P)});
  T.SetFiltered(true);
  T.Open();
  // the filter ignores case; a project's quests are those of exactly its name
  std::vector<std::string> quests;
  // With projects "Alpha" and "ALPHA" the filter lets through the quests of both; this comparison
  // keeps those of the one in the box.
  for (T.First(); !T.Eof(); T.Next())
    if (T.FieldByName("ProjName").AsString() == P)
      quests.push_back(T.FieldByName("QuestName").AsString());
  cbQuestName->ClearItems();
  if (quests.empty()) {
    cbQuestName->SetText(NoQuest);
    MemoQuestDesc->SetLines({});
    return;
  }
  FillItems(cbQuestName, quests);

  TTunes* C = App->TunCommon.get();
  std::string Q = C ? C->Get(P + ".CurrentQuest") : "";
  int32_t S = C ? C->GetIntDef(P + ".CurrentQuestStep", 0) : 0;
  // A missing or zero step means the last one: with no stored step and three variators in the
  // list, S becomes 3. A stored step other than 0 is used as it is.
  if (!Q.empty() && S == 0) S = QuestVariCount(Q);
  if (Q.empty() && cbQuestName->ItemCount() > 0) {
    Q = SelectedOrFirst(cbQuestName);
    S = QuestVariCount(Q);
  }
  if (Q.empty()) {
    Q = cbQuestName->Text();
    S = QuestVariCount(Q);
  }
  // Both fields are needed to find the row, since two projects may use the same quest name.
  if (!Q.empty() && T.Locate("ProjName;QuestName", {TextValue(P), TextValue(Q)})) {
    SelectExact(cbQuestName, Q);
    ShowText(MemoQuestDesc, T.FieldByName("Description").AsString());
  }
  App->sQuest = Q;
  App->iStep = S;
  ShowQuestSteps(S);
  TabControlsSetDirs();
}

std::string TTabProj::FolderOfPath(const std::string& Path) const {
  // A relative Path is taken below App->sRoot, and the trailing slash lets callers append file
  // names directly.
  return DirSlash(PathBelow(App->sRoot, SlashPath(Path)));
}

std::string TTabProj::ProjDirFromDB(std::string* Why) {
  return ProjDirFromDB(cbProjectName->Text(), Why);
}

// The result starts as the marker "***" and is replaced only when the row is found, its Path is
// not blank and the folder exists or was made. Callers must test for the marker before using the
// result as a path.
std::string TTabProj::ProjDirFromDB(const std::string& P, std::string* Why) {
  std::string why;
  std::string dir = "***";
  if (DMReady()) {
    TcvTable& T = DM->ADOProjects;
    T.Close();
    T.SetFiltered(false);
    T.Open();
    if (T.Locate("ProjName", TextValue(P))) {
      const std::string D = T.FieldByName("Path").AsString();
      if (!TrimSp(D).empty() && MakeFolder(FolderOfPath(D)))
        dir = FolderOfPath(D);
      else
        why = "It is impossible to create directory <" + D + "> for project <" + P + ">";
    } else {
      why = "Project named as <" + P + "> not jet saved!";
    }
  } else {
    why = "Project named as <" + P + "> not jet saved!";
  }
  // With Why given nothing is shown here, so the caller can build one message from the reason and
  // its own consequence.
  if (!why.empty()) {
    if (Why)
      *Why = why;
    else
      WARN(why);
  }
  return dir;
}

// ---------------------------------------------------------------- settings sets

bool TTabProj::SaveProjectSets() {
  // Saves the three sets in turn and stops at the first that throws, leaving the later ones
  // unsaved. A set that does not exist is skipped, and without App there is nothing to save, which
  // counts as success.
  if (!App) return true;
  for (TTunes* T : {App->TunCommon.get(), App->TunSizes.get(), App->TunPict.get()}) {
    if (!T) continue;
    // Cleared before each save, so that an error code left by an earlier file is not reported as
    // the reason for this one.
    TxtOpenErr = 0;
    try {
      T->Save();
    } catch (const std::exception& e) {
      // a folder that cannot be written: named with the reason, not the handler's catch-all
      const std::string file = T->OutFile.empty() ? T->InFile : T->OutFile;
      // The system's text for the open error is preferred; the exception's own message is used
      // when there is no code or no text for it.
      const std::string why = TxtOpenErr != 0 && !IOErrText(TxtOpenErr).empty()
                                  ? IOErrText(TxtOpenErr)
                                  : std::string(e.what());
      // Both kinds of slash are accepted: "P/cvtunes.ini" splits into folder "P" and name
      // "cvtunes.ini". A name without a slash is reported as lying in ".".
      const size_t sl = file.find_last_of("/\\");
      const std::string folder = sl == std::string::npos ? std::string(".") : file.substr(0, sl);
      const std::string name = sl == std::string::npos ? file : file.substr(sl + 1);
      WARNAbs("Настройки проекта <"_cp + App->sProject + "> не сохранены: в папку <"_cp + folder +
              "> нельзя записать файл "_cp + name + " (" + TrimCtl(why) + ")");
      return false;
    }
  }
  return true;
}

// The three sets share one file, and their present values are discarded, so whatever has to
// survive must be saved before this call.
void TTabProj::LoadProjectSets(const std::string& Dir) {
  const std::string file = FindNoCase(Dir, "cvtunes.ini");
  for (TTunes* T : {App->TunCommon.get(), App->TunSizes.get(), App->TunPict.get()}) {
    if (!T) continue;
    // a key absent from the new file must not keep the old project's value
    if (T->Names) T->Names->Clear();
    if (T->Values) T->Values->Clear();
    T->Reload(file);
  }
  // The sink's switches are loaded from the new settings first and then shown, so the Debug tab
  // displays the values now in force.
  Shell.DebugTab().LoadSayerTunes();
  Shell.DebugTab().ShowSayerSwitches();
}

void TTabProj::TakeQuestVARI() {
  TVariContext& ctx = VariCtx();
  // Follows App->sQuest, so it has to run after the quest is settled. Without a variator list the
  // working variator becomes null.
  ctx.VARI = ctx.LVARI ? ctx.LVARI->GetQuestVARI(App->sQuest) : nullptr;
}

// ---------------------------------------------------------------- choosing

void TTabProj::cbProjectNameSelect(TSender) {
  if (!App) return;
  const std::string P = cbProjectName->Text();
  const std::string old = App->sProject;
  // The sets in memory still belong to the old project here, and App->sProject still names it in a
  // possible warning. LoadProjectSets below empties them, so saving after it would lose the old
  // project's changes.
  SaveProjectSets();
  std::string why;
  const std::string dir = ProjDirFromDB(&why);
  if (dir == "***") {
    WARNAbs(why + CRLF + "Остаётся проект <"_cp + old + ">");
    ProjListUpdate();  // the box back to the project in force
    return;
  }
  App->sProject = P;
  // ProjListUpdate reads this key back as its first choice; refilling the list before it is set
  // would return the box to the old project.
  if (App->TunGlobal) App->TunGlobal->Set("CurrentProject", P);
  App->sProjDir = dir;
  // The new project's sets must be in place before the lists are refilled, because its current
  // quest and step are read from TunCommon.
  LoadProjectSets(dir);
  ProjListUpdate();
  TabControlsSetDirs();
  // ProjListUpdate has settled App->sQuest by now, so the variator taken belongs to the new
  // project's quest.
  TakeQuestVARI();
  UpDateButtons();
}

void TTabProj::cbQuestNameSelect(TSender) {
  if (!App) return;
  const std::string P = cbProjectName->Text();
  const std::string Q = cbQuestName->Text();
  App->sQuest = Q;
  TTunes* C = App->TunCommon.get();
  // Both keys are written before QuestListUpdate, which would otherwise select the quest stored
  // earlier.
  if (C) C->Set(P + ".CurrentQuest", Q);
  const int32_t S = QuestVariCount(Q);
  App->iStep = S;
  if (C) C->Set(P + ".CurrentQuestStep", IntStr(S));
  QuestListUpdate();
  TabControlsSetDirs();
  TakeQuestVARI();
  // Counted again because QuestListUpdate sets both the quest and the step itself, the step from
  // the stored key.
  App->iStep = QuestVariCount(App->sQuest);
  UpDateButtons();
}

// ---------------------------------------------------------------- saving

std::string TTabProj::BaseFolder() const {
  const std::string B = edBasePath->Text();
  // The field's prompt text counts as no folder, just like blanks. A relative path is placed below
  // the application root.
  if (TrimSp(B).empty() || B == "Базовая директория проектов"_cp) return {};
  return PathBelow(App->sRoot, SlashPath(B));
}

void TTabProj::btProjSaveClick(TSender) {
  if (!App) return;
  {
    // The inner block limits the forced boxes to the saving of the settings; the warnings further
    // down follow the sink's own switch.
    TBoxesOn boxes;
    if (!SaveProjectSets()) return;
  }
  const std::string P = cbProjectName->Text();
  if (NoName(P, NoProject)) {
    WARN("Input project name first!");
    return;
  }
  // the project's name is part of settings keys ("{project}.CurrentQuest")
  if (const std::string no = TunesKeyRefusal("Имя проекта"_cp, P); !no.empty()) {
    WARNAbs(no);
    return;
  }
  const std::string desc = MemoText(MemoProjectDesc);
  if (desc.empty()) {
    WARN("Please, input project description!");
    return;
  }
  const std::string B = edBasePath->Text();
  const std::string base = BaseFolder();
  if (base.empty() || !MakeFolder(base)) {
    WARN("Path <" + B + "> is not correct directory!" + CRLF +
         "Please, select Base Path for all projects!");
    return;
  }
  if (!DMReady()) return;
  // Taken now together with the texts and handed over by copy, since the record may be written
  // only after a running job ends and the boxes may have changed by then.
  const bool typed = Typed(cbProjectName);
  // the record is written by the window's connection: while a job works on the database, the
  // save waits for its end (never inside the job's transaction)
  Jobs.AfterJob("Сохранение проекта <"_cp + P + ">",
                [this, P, B, desc, typed] { SaveProjectRecord(P, B, desc, typed); });
}

// App and the database are checked again because time may have passed since the click. An existing
// row is edited and a missing one appended, so saving twice under one name updates the same row.
void TTabProj::SaveProjectRecord(const std::string& P, const std::string& B,
                                 const std::string& desc, bool typed) {
  if (!App || !DMReady()) return;
  TcvTable& T = DM->ADOProjects;
  T.Close();
  T.SetFiltered(false);
  T.Open();
  if (T.Locate("ProjName", TextValue(P))) {
    T.Edit();
  } else {
    T.Append();
    T.FieldByName("ProjName").SetAsString(P);
  }
  // The base folder is stored as it was entered, not in its full form: "Projects" and "Alpha" give
  // a relative path that FolderOfPath later places below the root.
  T.FieldByName("Path").SetAsString(PathJoin(B, P));
  T.FieldByName("Description").SetAsString(desc);
  T.FieldByName("IdUser").SetAsInteger(1);
  T.Post();

  std::string why;
  // Reads back the row just posted, which also makes the project's folder. If that fails the row
  // remains, but the current project, its folder and its settings are left unchanged.
  const std::string dir = ProjDirFromDB(P, &why);
  if (dir == "***") {
    WARNAbs(why + CRLF + "Остаётся проект <"_cp + App->sProject + ">");
  } else {
    App->sProject = P;
    if (App->TunGlobal) App->TunGlobal->Set("CurrentProject", P);
    App->sProjDir = dir;
    LoadProjectSets(dir);
  }
  // A typed name is not yet an item of the box, so the list is refilled; a picked one is there
  // already.
  if (typed) ProjListUpdate();
}

void TTabProj::btQuestSaveClick(TSender) {
  if (!App) return;
  // Covers the checks in this handler. A save put off until a job ends runs after this guard is
  // gone.
  TBoxesOn boxes;
  const std::string Q = cbQuestName->Text();
  const std::string P = cbProjectName->Text();
  if (NoName(Q, NoQuest)) {
    WARN("Input question name first!");
    return;
  }
  if (NoName(P, NoProject)) {
    WARN("Input project name first!");
    return;
  }
  // the quest's and the project's names are parts of settings keys (the project's current quest,
  // the Unno tab's quest list)
  for (const auto& [what, name] : {std::pair{"Имя задачи"_cp, Q}, std::pair{"Имя проекта"_cp, P}})
    if (const std::string no = TunesKeyRefusal(what, name); !no.empty()) {
      WARNAbs(no);
      return;
    }
  const std::string desc = MemoText(MemoQuestDesc);
  if (desc.empty()) {
    WARN("Please, input question description!");
    return;
  }
  if (!DMReady()) return;
  const bool typed = Typed(cbQuestName);
  // as the project's save: after the running job, if any
  Jobs.AfterJob("Сохранение задачи <"_cp + Q + ">",
                [this, P, Q, desc, typed] { SaveQuestRecord(P, Q, desc, typed); });
}

void TTabProj::SaveQuestRecord(const std::string& P, const std::string& Q,
                               const std::string& desc, bool typed) {
  if (!App || !DMReady()) return;
  // One reading of the clock serves both dates, so a new row starts with DateBeg equal to
  // DateLast.
  const double now = NowDateTime();
  TcvTable& T = DM->ADOQuests;
  T.Close();
  T.SetFiltered(false);
  T.Open();
  if (T.Locate("ProjName;QuestName", {TextValue(P), TextValue(Q)})) {
    T.Edit();
  } else {
    T.Append();
    T.FieldByName("ProjName").SetAsString(P);
    T.FieldByName("QuestName").SetAsString(Q);
    T.FieldByName("DateBeg").SetAsDateTime(now);  // the quest's start: only on a new row
  }
  T.FieldByName("Description").SetAsString(desc);
  T.FieldByName("IdUser").SetAsInteger(1);
  T.FieldByName("DateLast").SetAsDateTime(now);
  T.Post();

  App->sQuest = Q;
  TTunes* C = App->TunCommon.get();
  // As in cbQuestNameSelect, the keys come before the refill that reads them.
  if (C) C->Set(P + ".CurrentQuest", Q);
  const int32_t S = QuestVariCount(Q);
  App->iStep = S;
  if (C) C->Set(P + ".CurrentQuestStep", IntStr(S));
  if (typed) QuestListUpdate();
  TabControlsSetDirs();
  UpDateButtons();
}

void TTabProj::btBasePathClick(TSender) {
  if (!App) return;
  std::string B = BaseFolder();
  // A base folder that cannot be made is not offered, and the dialog gets an empty starting folder
  // instead.
  if (!B.empty() && !MakeFolder(B)) B.clear();
  platform::TFileAsk A;
  A.Folder = true;
  A.InitialDir = B;
  const std::optional<std::string> chosen = platform::AskOpenFile(A);
  if (!chosen || chosen->empty()) {
    WARN("Каталог не выбран!"_cp);
    return;
  }
  edBasePath->SetText(*chosen);
  // TabProjShow puts this value back into the field the first time the tab is shown. A cancelled
  // dialog leaves both the field and the key as they were.
  if (App->TunGlobal) App->TunGlobal->Set("ProjBasePath", *chosen);
}

// ---------------------------------------------------------------- working files

void TTabProj::SetHint(const char* Control, const std::string& Hint) {
  // The tooltip is the storage for the button's file path: UpDateButtons tests it and
  // btEnterHintClick opens it. A control that is missing or is no widget is passed over.
  if (auto* W = qobject_cast<QWidget*>(Shell.Control(Control))) W->setToolTip(platform::QtStr(Hint));
}

void TTabProj::TabControlsSetDirs() {
  if (!App || !cvDirs) return;
  Trace("TabControlsSetDirs STARCTRL >");
  Trace("TabControlsSetDirs PMOD1OTL >");
  const std::string& dir = App->sProjDir;
  const std::string Q = App->sQuest;
  const std::string QS = App->QuestStepName();
  // the file named after the quest, else the one after quest and step when only that exists
  auto either = [](const std::string& ByQuest, const std::string& ByStep) {
    // The quest's name wins when both files exist and also when neither does. With just
    // "DC/Q.2.TXT" present for quest "Q" at step 2, the step's file is taken.
    return platform::IsRegularFile(ByQuest) || !platform::IsRegularFile(ByStep) ? ByQuest : ByStep;
  };
  const std::string C =
      either(FindNoCase(dir, "ONE/" + Q + ".DAT"), FindNoCase(dir, "ONE/" + QS + ".DAT"));
  for (const char* b : {"btCTRL", "btCTRL_2", "btRACHCTRL"}) SetHint(b, C);
  const std::string R =
      either(FindNoCase(dir, "DC/" + Q + ".TXT"), FindNoCase(dir, "DC/" + QS + ".TXT"));
  for (const char* b : {"btDC", "btDC_2"}) SetHint(b, R);
  const std::string pic =
      either(cvDirListFile("RACH", "PIC", Q), cvDirListFile("RACH", "PIC", QS));
  for (const char* b : {"btRACHPIC", "btRACHPIC_02"}) SetHint(b, pic);

  const struct {
    const char* Button;
    const char* Module;
    const char* Func;
  } fixed[] = {{"btPMOD1OTL", "PMOD1", "OTL"}, {"btIONOTL", "MOD", "OTL"},
               {"btIONRES", "MOD", "RES"},     {"btPMOD3OTL", "PMOD3", "OTL"},
               {"btPMOD3RES", "PMOD3", "RES"}, {"btPMOD3OUT", "PMOD3", "OUT"},
               {"btCONTOTL", "CONT", "OTL"},   {"btROUTDAT", "GEDA", "ROUT"},
               {"btRESTART", "CONT", "RESTART"}, {"btRACHOTL", "RACH", "OTL"},
               {"btGRAD", "GRAD", "CTRL"},     {"btVEMO", "GEDA", "VEMO"},
               {"btCONV", "GEDA", "CONVERT"},  {"btREPO", "GEDA", "REPORT"},
               {"btScale", "GEDA", "SCALES"}};
  for (const auto& f : fixed) SetHint(f.Button, cvDirList(f.Module, f.Func));

  Trace("TabControlsSetDirs RACHLIST >");
  Trace("TabControlsSetDirs CheckByTPL MOD OTL >");
  // The option files are checked against their templates before the reads below, which need them
  // to exist.
  for (const char* m : {"MOD", "PMOD1", "PMOD3", "CONT", "RACH"}) cvDirs->CheckByTPL(m, "OTL");

  // each reading starts from an empty mask: the mask ends as the RACH file's switches
  auto read = [](const char* Module, std::string& Title) {
    TraceMask = 0;
    RDOT(cvDirList(Module, "OTL"), TraceMask, Title);
  };
  Trace("TabControlsSetDirs RDOT MOD OTL >");
  read("MOD", OTLTitleMOD);
  Trace("TabControlsSetDirs RDOT PMOD1 OTL >");
  read("PMOD1", OTLTitlePMOD1);
  read("PMOD3", OTLTitlePMOD3);
  read("CONT", OTLTitleCONT);
  Trace("TabControlsSetDirs RDOT RACH OTL >");
  // RACH has to stay the last one read, as the mask left behind is the one from this call.
  read("RACH", OTLTitleRACH);

  Trace("TabControlsSetDirs IONLOG >");
  // These log names are built from the titles that the reads above have just filled in, so they
  // cannot be set earlier.
  SetHint("btIONLOG", cvDirListFile("MOD", "LOG", OTLTitleMOD));
  SetHint("btPMOD1LOG", cvDirListFile("PMOD1", "LOG", OTLTitlePMOD1));
  SetHint("btPMOD3LOG", cvDirListFile("PMOD3", "LOG", OTLTitlePMOD3));
  SetHint("btCONTLOG", cvDirListFile("CONT", "LOG", OTLTitleCONT));
  Trace("TabControlsSetDirs MODTTT >");
  SetHint("btMODTTT", cvDirListFile("MOD", "TTT", ModLogName));
  SetHint("btMODLPG", cvDirListFile("MOD", "LPG", ModLogName));
  SetHint("btMODLPE", cvDirListFile("MOD", "LPE", ModLogName));
  SetHint("btZeeCTRL", cvDirList("ZEE", "CTRL"));
  SetHint("btZeeRES", cvDirList("ZEE", "RES"));
  Trace("TabControlsSetDirs STARCTRL DONE!");
}

void TTabProj::UpDateButtons() {
  Shell.BuildDeferredTabs();  // (the buttons of every form)
  for (const std::string& name : Shell.Registry.Names()) {
    if (Shell.Registry.KindOf(name) != "TBitBtn") continue;
    auto* B = Shell.ControlAs<platform::TBitBtn>(name);
    if (!B) continue;
    const int32_t tag = B->Tag();
    // Tags 2 and 4 to 7 are handled; others keep their state. Buttons of tag 3 and 8 must stay
    // usable without a file, because btEnterHintClick makes it from a template.
    if (tag != 2 && (tag < 4 || tag > 7)) continue;
    const std::string file = TrimSp(B->Hint());
    B->setEnabled(!file.empty() && platform::IsRegularFile(file));
  }
}

void TTabProj::btEnterHintClick(TSender E) {
  auto* B = dynamic_cast<platform::TButton*>(E.Sender);
  if (!B) return;
  const std::string key = B->HelpKeyword();
  const std::string w1 = WordN(key, 1), w2 = WordN(key, 2);
  std::string F = TrimSp(B->Hint());
  // A tag 9 button without a hint gets its file from its help keyword: "MOD OTL" would be looked
  // up as module MOD, function OTL.
  if (F.empty() && B->Tag() == 9) F = cvDirList(w1, w2);
  if (F.empty()) {
    WARNAbs("Для кнопки "_cp + B->objectName().toStdString() +
            " не задано имя файла, в который можно войти!"_cp);
    return;
  }
  if (!platform::IsRegularFile(F)) {
    // For a missing file the tag decides: 3 has the template check make it from the keyword's two
    // words, 8 copies the template whose path below the root is the whole keyword, and any other
    // tag ends with a warning.
    if (B->Tag() == 3) {
      if (cvDirs) cvDirs->CheckByTPL(w1, w2);
    } else if (B->Tag() == 8) {
      const std::string T = FindNoCase(App->sRoot, SlashPath(key));
      if (!platform::IsRegularFile(T)) {
        WARNAbs("Не найден файл-шаблон <"_cp + T + ">!");
        return;
      }
      CopyTxtFile(T, F);
    } else {
      WARNAbs("Файл <"_cp + F + "> не существует!"_cp);
      return;
    }
  }
  if (EdAssigned(Ed)) Ed->EnterFile("", F, 0, 0);
}

// ---------------------------------------------------------------- runs

void TTabProj::btRUNClick(TSender) {
  ProfilingReset();
  time_routine("main", true);
  // A pause or stop request left from an earlier run would otherwise act on the new one.
  if (App) App->qPause = App->qStop = false;
  try {
    // The call goes through the hook to RunQuestJob. The "main" timer is closed on both ways out,
    // so an exception does not leave it open in the profiler.
    mainlinks::LoadAndRunOne();
  } catch (...) {
    time_routine("main", false);
    throw;
  }
  time_routine("main", false);
}

void TTabProj::RunQuestJob() {
  if (!App || !LUNNO || !VariCtx().LVARI) {
    cvlink::NotAvailable("LoadAndRunOne");
    return;
  }
  // Tested before the typed quest name is taken over, so a refused run changes neither the quest
  // nor its keys.
  if (Jobs.Busy()) {
    Jobs.SayBusy();
    return;
  }
  // a quest name typed into the box (not picked from its list) is the one run
  const std::string typed = TrimSp(cbQuestName->Text());
  // Goes through the same handler as a pick from the list, so the keys, hints and working variator
  // follow the typed name. App->sQuest is read for the job only after this.
  if (!NoName(typed, NoQuest) && typed != App->sQuest) cbQuestNameSelect({});
  // one job at a time (the program's runner); the line loads of the run read the database on
  // the job's own connection
  const std::string quest = App->sQuest;
  auto job = std::make_shared<TJob>("RUN " + quest);
  // Shared by both callbacks: the work fills it and the completion step shows it, so it must
  // outlive this method.
  auto text = std::make_shared<TQuestText>();
  TLUNNO* profiles = LUNNO;
  Shell.StartDBJob(
      job,
      [quest, text, profiles](TJob& J, TDM&) {
        // The list may already hold profiles from earlier runs. With 5 before and 8 at a cancel,
        // the warning reports 8 profiles, 3 of them new.
        const int32_t before = profiles->Count();
        // a run that stops says so (its warnings say why), never "выполнено"
        if (!LoadAndRunOne(J, quest, *profiles, *text) && !J.Cancelled() &&
            J.State() != TJobState::Failed)
          J.Fail("квест "_cp + quest + " не запущен"_cp);
        if (J.Cancelled())
          J.Warn("RUN <"_cp + quest + "> прерван: профилей в списке "_cp +
                 IntStr(profiles->Count()) + " (новых "_cp + IntStr(profiles->Count() - before) +
                 "), файл результатов не записан"_cp);
      },
      [this, text](TJob&) {
        // The run may have changed the quest's variators, so the step box and the file buttons are
        // brought up to date from the list as it is now.
        App->iStep = QuestVariCount(App->sQuest);
        ShowQuestSteps(App->iStep);
        UpDateButtons();
        // the run's option files set the message sink's switches (the job itself draws nothing)
        Shell.DebugTab().ShowSayerSwitches();
        if (text->Text.Count() > 0 && EdAssigned(Ed)) Ed->EdLoadSL(text->Title, &text->Text);
        // the pages a DIA or DI step built
        Shell.DialogTab().AfterRun();
        Shell.DiTab().AfterRun();
      },
      false);
}

void TTabProj::btLoadVARIClick(TSender) {
  if (!App) return;
  if (!VariCtx().LVARI) {
    cvlink::NotAvailable("LoadVARI");
    return;
  }
  // When the load fails, the step and the buttons are left as they were.
  if (!LoadVARI(App->sQuest)) return;
  App->iStep = QuestVariCount(App->sQuest);
  ShowQuestSteps(App->iStep);
  UpDateButtons();
}

// Takes the way through the hook instead of calling the method directly, so Ready() runs first.
void TTabProj::btDC_LoadClick(TSender) { mainlinks::LoadDC(); }

void TTabProj::LoadDC() {
  if (!App) return;
  TVariContext& ctx = VariCtx();
  if (!ctx.LVARI || !LUNNO) {
    cvlink::NotAvailable("btDC_LoadClick");
    return;
  }
  // The local object below restores the cursor on each way out, the early returns and the
  // exceptions included.
  PushCursor(platform::crHourGlass);
  struct TRestore {
    ~TRestore() { PopCursor(); }
  } restore;
  const std::string& dir = App->sProjDir;
  // The file of the quest and step is tried first, then the one of the quest alone. If both are
  // missing, the warning names the second.
  std::string R = FindNoCase(dir, "DC/" + App->QuestStepName() + ".txt");
  if (!platform::IsRegularFile(R)) R = FindNoCase(dir, "DC/" + App->sQuest + ".txt");
  if (!platform::IsRegularFile(R)) {
    WARNAbs("Load DC: нет файла результатов <"_cp + R + ">");
    return;
  }
  if (LLIDA) LLIDA->Load();
  // the file begins with the control text of the run: its steps are the profiles' variators.
  // Steps and profiles are replaced only when the whole file reads; else the quest keeps its own.
  const std::string quest = App->sQuest;
  // (the working step is kept before the quest's steps are taken away, which clears it)
  TVARIATOR* const vari = ctx.VARI;
  TLVARI::TTakenSteps steps = ctx.LVARI->TakeQuest(quest);
  const int32_t step = App->iStep;
  // Restores the steps, the working variator and the step number together. The steps are moved
  // back into the list, so this may run once; each failure passes through just one of the handlers
  // below.
  auto putBack = [&] {
    ctx.LVARI->PutBack(quest, std::move(steps));
    ctx.VARI = vari;
    App->iStep = step;
  };
  try {
    // The control text has to be read first: it makes the quest's steps, and the NK of the last
    // one is needed to read the profiles from the same file.
    ctx.LVARI->LoadFromFile(quest, R, true);
    TakeQuestVARI();
    App->iStep = QuestVariCount(quest);
    if (ctx.VARI) LUNNO->LoadFromFile(R, ctx.VARI->NK);
  } catch (const std::exception& e) {
    putBack();
    // the box names the file whatever failed
    std::string t = e.what();
    // A message that already names the file is passed on unchanged. Otherwise a leading "ErrAbs: "
    // (8 characters) is cut off before the text goes into a new ErrAbs message, so the prefix does
    // not appear in the middle.
    if (t.find(R) != std::string::npos) throw;
    if (t.rfind("ErrAbs: ", 0) == 0) t = t.substr(8);
    ErrAbs("Load DC: файл результатов <"_cp + R + "> не прочитан:"_cp + "\r\n" + t);
  } catch (...) {
    putBack();
    throw;
  }
  ShowQuestSteps(App->iStep);
  Shell.COPITab().Show();
}

void TTabProj::ShowQuestSteps(int32_t S) {
  std::vector<std::string> steps;
  // The items come from the list's count for the current quest and S is just the text shown: a
  // quest with three variators and S = 3 lists 1, 2, 3 and shows 3, while an empty one shows its S
  // with no items.
  for (int32_t i = 1; i <= QuestVariCount(App ? App->sQuest : std::string()); ++i)
    steps.push_back(IntStr(i));
  cbQuestStep->ClearItems();
  FillItems(cbQuestStep, steps);
  cbQuestStep->SetText(IntStr(S));
}

void TTabProj::btTimeProfileClick(TSender) { ProfileReport(); }

void TTabProj::cbAppendResClick(TSender) {
  // The flag is kept in TunCommon, so it belongs to the project and is written to its file by
  // SaveProjectSets.
  if (App && App->TunCommon) App->TunCommon->SetFlag("AppendResults", cbAppendRes->Checked());
}

void TTabProj::BitBtn2Click(TSender) {
  TLLIDA* L = LLIDA;
  if (!L) return;
  // The list in memory is emptied as well as its file, since LoadDC reads LLIDA again through
  // Load.
  L->ClearAll();
  const std::string file = L->GetFileName();
  if (platform::IsRegularFile(file)) {
    std::error_code ec;
    // The form with an error code is used, so a failed removal does not throw out of the click
    // handler.
    std::filesystem::remove(platform::SysPath(file), ec);
  }
}
