// The editor's texts (files, lists, listings, the file stack), its status, modes and editing.
#include "app/cvEd.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>

#include "app/AppLinks.h"
#include "app/cvCtrlUtil.h"
#include "app/cvGLib.h"
#include "app/cvInf.h"
#include "app/cvKeyb.h"
#include "foundation/cvClock.h"
#include "foundation/cvDirList.h"
#include "foundation/cvFile.h"
#include "foundation/cvTempCopy.h"
#include "foundation/cvLit.h"
#include "foundation/cvProf.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvSys.h"
#include "foundation/cvTab.h"
#include "foundation/cvTunes.h"
#include "platform/CodePage.h"
#include "platform/FileErr.h"
#include "platform/MsgBox.h"

TcvEd* Ed = nullptr;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kLightGrey = 0xEEEEEE;

// Strips control characters as well as blanks. The cast matters: Cyrillic bytes lie above 127, and
// as negative signed chars they would compare below ' ' and be cut off.
std::string RTrim(const std::string& S) {
  size_t e = S.size();
  while (e > 0 && static_cast<unsigned char>(S[e - 1]) <= ' ') --e;
  return S.substr(0, e);
}

bool FileExistsEd(const std::string& Name) { return platform::IsRegularFile(Name); }
bool DirExistsEd(const std::string& Name) { return platform::IsDirectory(Name); }

// The folder part of a name (up to its last separator, without it); empty when none.
std::string FolderOfName(const std::string& Name) {
  const size_t p = Name.find_last_of("/\\");
  if (p == std::string::npos) return {};
  // A name directly under the root, such as "/x", must give "/"; an empty result would make
  // ChangeDir do nothing.
  if (p == 0) return "/";
  return Name.substr(0, p);
}

void ChangeDir(const std::string& Folder) {
  if (Folder.empty()) return;
  // The error code is not looked at, so a folder that cannot be entered leaves the current
  // directory as it was. That directory belongs to the whole process, and ListCurDir lists it.
  std::error_code ec;
  std::filesystem::current_path(platform::SysPath(Folder), ec);
}

// The lines of a memo written to a file the one way of every rewrite (a copy beside it, through
// its links, renamed over it with its mode when completely written): the file is never left half
// written; a failure's cause in Error.
bool WriteLinesSafely(const std::vector<std::string>& Lines, const std::string& FileName,
                      std::string& Error) {
  // The whole text is converted in memory first, from code page 1251 to UTF-8 with a newline after
  // every line, so that the write is a single call.
  std::string bytes;
  for (const std::string& s : Lines) {
    platform::AppendCp1251AsUtf8(bytes, s);
    bytes += '\n';
  }
  return WriteFileBytes(platform::SysPath(FileName), bytes.data(), bytes.size(), &Error);
}

}  // namespace

bool EdAssigned(const TcvEd* E) {
  if (E) return true;
  WARNAbs("Ed.Init Err - объект Ed ещё не создан!"_cp);
  return false;
}

// ---------------------------------------------------------------- binding

TcvEd::~TcvEd() { RemoveLinks(); }

void TcvEd::Unbind() {
  if (Memo) Memo->SetHandler(nullptr);
  Memo = nullptr;
}

void TcvEd::Init(platform::TControl* AWorld, platform::Memo* AMemo, platform::TControl* AEdFile,
                 platform::TControl* AEdReply, platform::TControl* AEdJS,
                 platform::TControl* AEdIP, platform::TControl* AEdColCur,
                 platform::TControl* ALbKind, platform::TControl* ALbWordN,
                 platform::TControl* ALbCurTT, TFiler* AFiler, TcvKeyb* AKeyb, TTunes* ATunes,
                 TInf* AInf, TEdProc AOnBeforeLoad, TEdProc AOnAfterLoad, TEdProc AOnOpenFile,
                 TEdProc AOnEnterLink, TEdStatusProc AOnStatus) {
  World = AWorld;
  if (Memo && Memo != AMemo) Memo->SetHandler(nullptr);
  Memo = AMemo;
  EdFile = AEdFile;
  EdReply = AEdReply;
  EdJS = AEdJS;
  EdIP = AEdIP;
  EdColCur = AEdColCur;
  LbKind = ALbKind;
  LbWordN = ALbWordN;
  LbCurTT = ALbCurTT;
  Filer = AFiler;
  Keyb = AKeyb;
  Tunes = ATunes;
  Inf = AInf;
  OnBeforeLoad = std::move(AOnBeforeLoad);
  OnAfterLoad = std::move(AOnAfterLoad);
  OnOpenFile = std::move(AOnOpenFile);
  OnEnterLink = std::move(AOnEnterLink);
  OnStatus = std::move(AOnStatus);
  PathCol = 59;
  CurTT.reset();
  TabTop = TabBottom = 0;
  SetState({});
  Quote = '"';
  Sep = ' ';
  if (!Filer) ErrAbs("Ed.Init Filer Not Assigned!");
  Filer->Load();
  if (Keyb) Keyb->LastKey = 0;
  if (Memo) Memo->SetHandler(this);
  InstallLinks();
}

namespace {
// The editor whose hooks are installed.
const TcvEd* LinkOwner = nullptr;
}  // namespace

void TcvEd::InstallLinks() {
  // The hooks capture this, so they must be withdrawn before the editor is destroyed; the
  // destructor does so through RemoveLinks.
  ProfileReportViewer = [this](const std::string& Title, const TStringList& List) {
    EdLoadSL(Title, &List);
  };
  applinks::EnterFileHook() = [this](const std::string& ErrText, const std::string& FileName,
                                     int32_t LineNo, int32_t Pos) {
    EnterFile(ErrText, FileName, LineNo, Pos);
  };
  LinkOwner = this;
}

void TcvEd::RemoveLinks() {
  // If another editor has installed its hooks since, they are not this one's to clear.
  if (LinkOwner != this) return;
  ProfileReportViewer = nullptr;
  applinks::EnterFileHook() = nullptr;
  LinkOwner = nullptr;
}

// ---------------------------------------------------------------- small helpers

void TcvEd::CallProc(const TEdProc& Proc) {
  // Cleared before each handler, also when there is none, so that a true Done afterwards means
  // that this handler dealt with the matter. OpenLinked relies on it for pictures.
  Done = false;
  if (Proc) Proc();
}

void TcvEd::SetText(platform::TControl* C, const std::string& Text) {
  if (C) C->SetText(Text);
}

std::string TcvEd::TextOf(platform::TControl* C) const { return C ? C->Text() : std::string(); }

void TcvEd::ShowKind() { SetText(LbKind, std::string(1, Kind())); }

void TcvEd::Check(const std::string& Code, bool Flag) {
  if (Inf) Inf->CheckFld(Code, Flag);
}

void TcvEd::ShowChanged() { Check("eC", Changes() == 0); }

int32_t TcvEd::Frame(const std::string& Code, TInfField* Field) const {
  if (Field) return Field->iChecked;
  if (!Inf) return 0;
  const TInfField* F = Inf->FindFld(Code);
  return F ? F->iChecked : 0;
}

std::string TcvEd::FieldText(const std::string& Code) const {
  if (!Inf) return {};
  const TInfField* F = Inf->FindFld(Code);
  if (!F) return {};
  std::string t = F->EditText;
  const std::string label = F->Label();
  // The field shows its label and value as one text; with the label "N=" the text "N=12" gives
  // "12". A text that does not begin with the label is returned whole.
  if (!label.empty() && t.compare(0, label.size(), label) == 0) t.erase(0, label.size());
  return t;
}

int32_t TcvEd::FieldIntOr(const std::string& Code, int32_t Default) const {
  const std::string t = TrimSp(RTrim(FieldText(Code)));
  if (t.empty()) return Default;
  int32_t code = 0;
  const int32_t v = ValIntCode(t, code);
  return code == 0 ? v : Default;
}

void TcvEd::LogInt(const std::string& Code, int32_t Value) {
  if (Inf) Inf->LogInt(Code, Value);
}

void TcvEd::SyncCaret() {
  if (!Memo) return;
  // The memo counts lines and columns from 0, the editor's Line and Col from 1, so crossing
  // between them adds or takes off one.
  int l = 0, c = 0;
  Memo->CaretPos(l, c);
  Line = l + 1;
  Col = c + 1;
}

void TcvEd::GotoCaret(int32_t L, int32_t C) {
  if (!Memo) return;
  // a text loaded while its tab is hidden: the caret placed, the focus left where it is
  if (!Memo->ParentVisible()) {
    MemoSetCaret(Memo, std::max(L, 1), std::max(C, 1));
    return;
  }
  MemoGotoLine(Memo, std::max(L, 1), std::max(C, 1));
}

void TcvEd::SetCurDirOf(const std::string& Name, bool IsFolder) {
  ChangeDir(IsFolder ? Name : FolderOfName(Name));
}

void TcvEd::SetPathCol() {
  if (!ListMode) return;
  // The listing's first line tells where its paths begin, so this must run after the text has been
  // put in the memo. Outside list mode PathCol keeps its old value.
  PathCol = (Memo && Memo->LineCount() > 0) ? DirLinePathPos(Memo->Line(0)) : 65;
}

std::string TcvEd::LineRaw(int32_t N) const {
  if (!Memo || N < 1 || N > Memo->LineCount()) return {};
  return Memo->Line(N - 1);
}

void TcvEd::PutLine(int32_t N, const std::string& Text) {
  if (!Memo) return;
  if (Memo->LineCount() == 0 && N == 1) {
    Memo->AddLine(Text);
    return;
  }
  Memo->SetLine(N - 1, Text);
}

std::string TcvEd::LineText(int32_t N) const { return RTrim(LineRaw(N)); }

std::unique_ptr<TStringList> TcvEd::MemoSL() const {
  auto sl = std::make_unique<TStringList>();
  if (Memo)
    for (const std::string& s : Memo->Lines()) sl->Add(s);
  return sl;
}

void TcvEd::PutBack(const TStringList& SL) {
  if (!Memo) return;
  Memo->BeginUpdate();
  {
    const platform::MemoEdit step(Memo);
    // With an equal line count just the lines that differ are rewritten; another count replaces
    // the whole text. The inner braces end the MemoEdit step before EndUpdate.
    if (SL.Count() == Memo->LineCount()) {
      for (int i = 0; i < SL.Count(); ++i)
        if (Memo->Line(i) != SL[i]) Memo->SetLine(i, SL[i]);
    } else {
      Memo->ReplaceLines(SL.Lines());
    }
  }
  Memo->EndUpdate();
}

// Puts the unsaved edits on disk: a named file is saved in place, any other text goes to a file of
// its own. False means that the edits are still unsaved and the caller must leave the text alone.
bool TcvEd::KeepEdits(bool WillPush) {
  if (Changes() <= 0) return true;
  const bool kept = Kind() == 'F' && !CurName().empty() ? SaveFile() : KeepAsFile(WillPush);
  // refused, the text stays: the file field names it again, not the name typed there for the
  // text that was to replace it (a Save then writes where the text came from)
  if (!kept) SetText(EdFile, CurName());
  return kept;
}

std::string TcvEd::KeptFolder() const {
  return (Filer ? Filer->Folder : std::string()) + "EdKept/";
}

namespace {
// A file name made of a text's title: letters, digits, '-', '_' and '.' kept, the rest '_'.
std::string SafeName(const std::string& Title) {
  std::string n;
  for (char c : Title) {
    const auto u = static_cast<unsigned char>(c);
    // The limit of 128 keeps the answer independent of the locale, so each Cyrillic byte becomes
    // '_'. A title of Cyrillic letters alone is then emptied by the loop that strips leading marks
    // and ends as "text".
    n += (std::isalnum(u) && u < 128) || c == '-' || c == '_' || c == '.' ? c : '_';
    if (n.size() >= 40) break;
  }
  while (!n.empty() && (n.front() == '.' || n.front() == '_')) n.erase(0, 1);
  return n.empty() ? std::string("text") : n;
}
}  // namespace

bool TcvEd::KeepAsFile(bool WillPush) {
  if (!Memo) return true;
  const std::string folder = KeptFolder();
  std::error_code ec;
  std::filesystem::create_directories(platform::SysPath(folder), ec);
  const std::string base =
      folder + SafeName(CurName().empty() ? "start" : CurName()) + "-" + NowStamp();
  std::string name = base + ".txt";
  // Two keeps within one time stamp get different names: the second becomes "...-2.txt", the third
  // "...-3.txt", so an earlier keep is not overwritten.
  for (int i = 2; FileExistsEd(name); ++i) name = base + "-" + IntStr(i) + ".txt";
  // (short enough for the panel's line: the title's end, the file under the root)
  std::string title = CurName().empty() ? std::string("(начальный текст)"_cp) : CurName();
  // Three dots and the last 21 characters make 24 again: a title of 30 characters loses its first
  // 9.
  if (title.size() > 24) title = "..." + title.substr(title.size() - 21);
  const std::string shown =
      Filer && name.rfind(Filer->Folder, 0) == 0 ? name.substr(Filer->Folder.size()) : name;
  std::string err;
  if (!WriteLinesSafely(Memo->Lines(), name, err)) {
    // (the panel's line no longer says that an earlier keep was this one)
    Say("Ed: правки в "_cp + title + " не сохранены: "_cp + shown + " записать не удалось"_cp);
    WARNAbs("Ed: изменённый текст <"_cp + CurName() + "> записать в <"_cp + name +
            "> не удалось ("_cp + err + "); текст остаётся в редакторе"_cp);
    return false;
  }
  Say("Ed: правки в "_cp + title + " сохранены в "_cp + shown +
      (WillPush ? " (Esc - к ним)"_cp : std::string()));
  // From here the text is that file, with kind 'F' and no changes. PushPos, which keeps the edits
  // first, thus records a name that can be read back from disk.
  NameText(name, 'F');
  return true;
}

void TcvEd::SetState(TTextState S) { state_ = std::move(S); }

void TcvEd::NameText(const std::string& Name, char AKind) {
  // Naming a text sets its change count to 0, so a caller that wants it marked as changed calls
  // Edited afterwards. Of the kinds, 'F' is a file, 'M' a folder listing and 'L' a generated list.
  SetState({Name, AKind, 0});
  SetText(EdFile, Name);
  ListMode = AKind == 'M' || (AKind == 'F' && HasExt(Name, "DIR"));
  ShowChanged();
  ShowKind();
}

void TcvEd::Edited() {
  SetState({state_.Name, state_.Kind, state_.Changes + 1});
  ShowChanged();
}

bool TcvEd::ReplaceText(const std::vector<std::string>& Lines, const std::string& Name,
                        char AKind, TTyping How, bool Append, bool AsEdit) {
  // Taken before KeepEdits, which sets the count back to 0 when it succeeds; asked later, the text
  // would look untyped and would not be pushed.
  const bool typed = Changes() > 0;
  switch (How) {
    case TTyping::Keep:
      // (a text typed into is put on the stack, so that Esc finds what was typed)
      if (!KeepEdits(true) || (typed && !PushPos())) return false;
      break;
    case TTyping::Push:
      if (!PushPos()) return false;
      break;
    case TTyping::Drop:
      break;
  }
  if (Memo) {
    Memo->BeginUpdate();
    std::vector<std::string> all;
    if (Append) {
      all = Memo->Lines();
      all.insert(all.end(), Lines.begin(), Lines.end());
    }
    const std::vector<std::string>& shown = Append ? all : Lines;
    // (a text shown has no edits to take back; the user's replace is one)
    if (AsEdit)
      Memo->ReplaceLines(shown);
    else
      Memo->SetLines(shown);
  }
  NameText(Name, AKind);
  // Must follow NameText, which has just zeroed the count.
  if (AsEdit) Edited();
  if (Memo) Memo->EndUpdate();
  ResetTable();
  return true;
}

void TcvEd::Say(const std::string& Text) {
  if (Inf) Inf->LogStr("UM", Text);
}

// While HoldLoads is set the load is stored and the caller returns at once; Show runs it later.
// The closure therefore needs its own copies of everything it uses. Pushes records that the load
// puts the current text on the stack by itself.
bool TcvEd::Held(std::function<void()> Load, bool Pushes) {
  if (!HoldLoads) return false;
  held_.push_back({std::move(Load), Pushes});
  return true;
}

bool TcvEd::SaveAs(const std::string& Name, std::string& Error) {
  if (!Memo) return false;
  if (!WriteLinesSafely(Memo->Lines(), Name, Error)) return false;
  // The full name is stored because entering a file changes the current directory, after which a
  // relative name would lead elsewhere.
  NameText(ExpandFileName(Name), 'F');
  SetPathCol();
  return true;
}

bool TcvEd::MayClose() {
  if (Changes() <= 0 && held_.empty()) return true;
  std::string q;
  if (Changes() > 0)
    q = "Текст редактора "_cp + (CurName().empty() ? std::string("(начальный)"_cp) : CurName()) +
        " изменён и не сохранён."_cp +
        (Kind() == 'F' ? std::string() : " Он будет записан в папку "_cp + KeptFolder() + ".");
  if (!held_.empty())
    q += std::string(q.empty() ? "" : "\r\n") + "Не показано отчётов для вкладки Texts: "_cp +
         IntStr(static_cast<int32_t>(held_.size())) + "; при выходе они пропадут."_cp;
  // (the box's buttons read Yes, No and Cancel)
  q += "\r\n\r\nYes - сохранить и выйти, No - выйти без сохранения, Cancel - остаться."_cp;
  const platform::MsgResult r =
      platform::ShowMsgBox(q, "Выход из программы"_cp, platform::MsgButtons::YesNoCancel);
  if (r == platform::MsgResult::Cancel) return false;
  // A save that fails answers false and keeps the program open. Held reports are not written by
  // Yes; they are lost on either way out, as the question says.
  if (r == platform::MsgResult::Yes && Changes() > 0) return KeepEdits();
  return true;
}

void TcvEd::EditLines(const std::vector<std::string>& Lines) {
  if (!Memo || Memo->Lines() == Lines) return;
  int l = 0, c = 0;
  // The caret is noted before the lines are replaced and put back afterwards. However many lines
  // differ, Edited is called once here.
  Memo->CaretPos(l, c);
  TStringList SL;
  for (const std::string& s : Lines) SL.Add(s);
  PutBack(SL);
  Memo->SetCaret(l, c);
  Edited();
}

void TcvEd::AddLines(const std::vector<std::string>& Lines) {
  if (!Memo || Lines.empty()) return;
  {
    const platform::MemoEdit step(Memo);
    for (const std::string& l : Lines) Memo->AddLine(l);
  }
  Edited();
}

bool TcvEd::MemoMayEdit(bool Tell) {
  if (Writable) return true;
  if (Tell) CanEdit();
  return false;
}

void TcvEd::MemoEdited() { Edited(); }

// ---------------------------------------------------------------- names

std::string TcvEd::ResolveEdName(const std::string& Name) {
  // An existing name is taken as it stands, so names with blanks are not split into words. Next
  // "X/MICROS.DIR" is cut to the folder "X", and failing that the first word, quoted or not, is
  // the answer. It may name nothing, so callers test it.
  if (FileExistsEd(Name)) return Name;
  std::string n = Name;
  const size_t p = UpCaseStrCyr(n).find("MICROS.DIR");
  if (p != std::string::npos) {
    n.erase(p);
    if (!n.empty() && (n.back() == '\\' || n.back() == '/')) n.pop_back();
  }
  if (DirExistsEd(n)) return n;
  int32_t J = 1;
  std::string W;
  NextQWord(n, J, '"', W);
  return DeQuote(W, '"');
}

// ---------------------------------------------------------------- loading and saving

void TcvEd::LoadFile(const std::string& FileName) { LoadFileAs(FileName, TTyping::Keep); }

void TcvEd::LoadFileAs(const std::string& FileName, TTyping How) {
  if (Held([this, FileName, How] { LoadFileAs(FileName, How); })) return;
  const TLoading loading(*this);
  if (!FileExistsEd(FileName)) return;
  const std::string full = ExpandFileName(FileName);
  TStringList L;
  L.LoadFromFile(full);  // a read error leaves everything as it was
  ShowFile(full, L, How);
}

void TcvEd::ShowFile(const std::string& FullName, const TStringList& L, TTyping How) {
  if (!ReplaceText(L.Lines(), FullName, 'F', How)) return;
  Insert = Tunes && Tunes->Flag("EdInsert");
  Check("IR", Insert);
}

// The switch's click has turned its frame: it shows again whether there are unsaved edits, also
// when there is no file to reload (a list, a listing).
void TcvEd::Reload() {
  // Drop throws away what was typed, which a reload calls for; the name comes from the file field,
  // so it may differ from the name of the text now shown.
  LoadFileAs(TextOf(EdFile), TTyping::Drop);
  ShowChanged();
}

bool TcvEd::SaveFile() {
  if (Kind() != 'F' || CurName().empty()) {
    // a text that is not a file is marked saved only when it was written
    if (Changes() > 0 && !KeepAsFile(false)) return false;
    ShowChanged();
    return true;
  }
  if (Memo) {
    std::string err;
    if (!WriteLinesSafely(Memo->Lines(), CurName(), err)) {
      WARNAbs("Ed.SaveFile: файл <"_cp + CurName() + "> записать не удалось ("_cp + err +
              "); текст остаётся в редакторе"_cp);
      return false;
    }
  }
  // A failed write has already returned, so the edits stay marked as unsaved until they are on
  // disk.
  SetState({CurName(), Kind(), 0});
  ShowChanged();
  return true;
}

void TcvEd::EdLoadSL(const std::string& Title, const TStringList* List) {
  TTimedSection s("cvEd.EdLoadSL");
  EdAddSL(Title, List, false);
}

void TcvEd::EdAppendSL(const std::string& Title, const TStringList* List) {
  EdAddSL(Title, List, true);
}

void TcvEd::EdAddSL(const std::string& Title, const TStringList* List, bool Append) {
  TTimedSection s("cvEd.EdAddSL");
  if (!List) {
    WARNAbs("EdAddSL(<" + Title + ">) SL не сформирован!"_cp);
    return;
  }
  if (HoldLoads) {
    // The caller may free its list before the held load runs, so the closure shares a copy. A
    // shared pointer is used because std::function needs a copyable closure.
    auto copy = std::make_shared<TStringList>(*List);
    Held([this, Title, copy, Append] { EdAddSL(Title, copy.get(), Append); });
    return;
  }
  AddSL(Title, List->Lines(), Append, 'L');
}

void TcvEd::AddSL(const std::string& Title, const std::vector<std::string>& Lines, bool Append,
                  char AKind) {
  const TLoading loading(*this);
  CallProc(OnBeforeLoad);
  // The first new line, computed while the old text is still there: appending to 10 lines gives
  // 11, a replacement gives 1.
  const int32_t first = (Append && Memo ? Memo->LineCount() : 0) + 1;
  // typing in a text that is not a file is kept in a file of its own, reached by Esc
  if (!ReplaceText(Lines, Title, AKind, TTyping::Keep, Append)) return;
  if (OnAfterLoad) CallProc(OnAfterLoad);
  if (!Memo) return;
  SetPathCol();
  TabBounds(TabTop, TabBottom);
  GotoCaret(first, 1);
  ShowKind();
}

void TcvEd::ListCurDir() {
  if (Held([this] { ListCurDir(); })) return;
  TDirList D;
  // Lists the process's current directory, so EnterFile and ExitFile call SetCurDirOf before
  // coming here. Its name becomes the title, and kind 'M' lets ExitFile build the list afresh.
  D.Collect(platform::CurrentDir());
  D.Sort();
  std::unique_ptr<TStringList> L = D.ListSL();
  AddSL(platform::CurrentDir(), L->Lines(), false, 'M');
}

// ---------------------------------------------------------------- the stack

bool TcvEd::PushPos() {
  // Must come first: keeping a text that is not a file renames it, and the stack has to record the
  // new name.
  if (!KeepEdits(true)) return false;
  if (CurName().empty()) return true;
  int l = 0, c = 0;
  if (Memo) Memo->CaretPos(l, c);
  TFPosBlock B;
  B.Line = l + 1;
  B.Column = c + 1;
  B.CRC = StrCRC32(LineText(l + 1));
  B.Flags = Writable ? 1u : 0u;
  Filer->PushFile(Kind(), CurName(), Memo ? Memo->LineCount() : 0, B);
  // A generated list has no file to read back, so its lines are stored under the address of its
  // stack record. ExitFile finds them by the same address, which holds as long as PopFile hands
  // over that very record.
  if (Kind() == 'L' && Memo && Filer->Stack.Count() > 0) {
    // (the newest lists only: an older one says that it cannot be rebuilt)
    const void* rec = Filer->Stack.Items(Filer->Stack.Count() - 1);
    stackLists_[rec] = Memo->Lines();
    stackOrder_.push_back(rec);
    while (stackOrder_.size() > kStackLists) {
      stackLists_.erase(stackOrder_.front());
      stackOrder_.pop_front();
    }
  }
  return true;
}

// Like PushPos, but the place goes to the Filer through EnterAdd and not to the stack. FindEnter
// is asked for it when a name is entered again without a position.
bool TcvEd::NotePos() {
  if (!KeepEdits()) return false;
  if (CurName().empty()) return true;
  int l = 0, c = 0;
  if (Memo) Memo->CaretPos(l, c);
  TFPosBlock B;
  B.Line = l + 1;
  B.Column = c + 1;
  B.CRC = StrCRC32(LineText(l + 1));
  B.Flags = Writable ? 1u : 0u;
  auto rec = std::make_unique<TFStackRec>();
  TFStackRec::SetData(rec.get(), Filer->Number, Kind(), CurName(), Memo ? Memo->LineCount() : 0, B);
  Filer->EnterAdd(std::move(rec));
  return true;
}

void TcvEd::EnterFile(const std::string& ErrText, const std::string& FileName, int32_t ALine,
                      int32_t Pos) {
  if (Held([this, ErrText, FileName, ALine, Pos] { EnterFile(ErrText, FileName, ALine, Pos); },
           true))
    return;
  const TLoading loading(*this);
  WARN("EnterFile " + FileName + " str=" + IntStr(ALine) + " pos=" + IntStr(Pos) +
       " sErr=" + ErrText);
  const std::string name = ResolveEdName(FileName);
  const bool isFolder = DirExistsEd(name);
  if (!isFolder && !FileExistsEd(name)) {
    WARN("Файл "_cp + name + " не существует!"_cp);
    return;
  }
  if (isFolder) IsDir = true;
  CallProc(OnBeforeLoad);
  const std::string full = ExpandFileName(name);
  // The same name again: what was typed is saved before the file is read back. Another name:
  // the new text is read before anything of the current one changes.
  const bool same = !CurName().empty() && full == ExpandFileName(CurName());
  if (same && !KeepEdits()) return;
  TStringList lines;
  if (!isFolder) lines.LoadFromFile(full);
  // Entering the name already shown is not pushed, so leaving does not lead back to the same text.
  if (!same && !PushPos()) return;
  Reply = ErrText;
  SetText(EdReply, ErrText);
  SetCurDirOf(full, isFolder);
  if (isFolder)
    ListCurDir();
  else
    ShowFile(full, lines, TTyping::Keep);
  CurTT.reset();
  ShowKind();
  SetPathCol();
  CallProc(OnAfterLoad);
  if (ALine == 0 && Pos == 0 && Filer) {
    TFPosBlock B;
    Filer->FindEnter(CurName(), B);
    ALine = B.Line;
    Pos = B.Column;
  }
  ResetTable();
  GotoCaret(ALine, Pos);
  UpdateStatus();
  if (Changes() == 0) Check("eC", true);
}

void TcvEd::EnterSL(const std::string& Title, const TStringList* List) {
  if (HoldLoads && List) {
    auto copy = std::make_shared<TStringList>(*List);
    Held([this, Title, copy] { EnterSL(Title, copy.get()); }, true);
    return;
  }
  const TLoading loading(*this);
  CallProc(OnBeforeLoad);
  if (!PushPos()) return;
  EdLoadSL(Title, List);
  ShowKind();
  CallProc(OnAfterLoad);
  TFPosBlock B;
  if (Filer) Filer->FindEnter(Title, B);
  ResetTable();
  GotoCaret(B.Line, B.Column);
  UpdateStatus();
  ShowChanged();
}

void TcvEd::ExitFile() {
  if (!Filer) return;
  // The record is taken off first and is owned here. The early returns below either put it back,
  // as when the text could not be saved, or let it go, as when its file no longer exists.
  std::unique_ptr<TFStackRec> rec = Filer->PopFile();
  if (!rec) return;
  const TLoading loading(*this);
  if (!NotePos()) {
    // The text could not be saved: it stays, and so does the way back.
    Filer->Stack.Add(std::move(rec));
    return;
  }
  std::vector<std::string> listLines;
  const bool listKept = stackLists_.count(rec.get()) > 0;
  if (listKept) {
    listLines = std::move(stackLists_[rec.get()]);
    // Both entries go with the record. Once it is freed, a later record could get the same address
    // and would otherwise be matched with these lines.
    stackLists_.erase(rec.get());
    std::erase(stackOrder_, static_cast<const void*>(rec.get()));
  }
  const std::string name = rec->FileName;
  WARN("ExitFile " + name + " str=" + IntStr(rec->Line) + " pos=" + IntStr(rec->Column) +
       " EXIT");
  if ((rec->Kind == 'F' && !FileExistsEd(name)) || (rec->Kind == 'M' && !DirExistsEd(name))) {
    WARN("Файл "_cp + name + " не существует!"_cp);
    Done = true;
    return;
  }
  TStringList lines;
  if (rec->Kind == 'F') {
    // The file is read while the current text is still shown; on an error the record returns to
    // the stack, so the way back can be tried again.
    try {
      lines.LoadFromFile(name);
    } catch (...) {
      Filer->Stack.Add(std::move(rec));
      throw;
    }
  }
  if (rec->Kind == 'L' && !listKept) {
    // A generated list of an earlier run cannot be rebuilt: the current text keeps its own name
    // and kind, so that nothing is ever saved under the list's title.
    WARNAbs("Надо доделывать"_cp);
    Done = true;
    return;
  }
  if (rec->Kind == 'L') {
    // a list shown in this run: its lines as they were left (the text left was kept above)
    if (!ReplaceText(listLines, name, 'L', TTyping::Keep)) return;
    Reply = "EXIT FILE";
    SetText(EdReply, Reply);
    ResetTable();
    GotoCaret(rec->Line, rec->Column);
    UpdateStatus();
    Done = true;
    return;
  }
  Reply = "EXIT FILE";
  SetText(EdReply, Reply);
  const bool isFolder = DirExistsEd(name);
  SetCurDirOf(name, isFolder);
  if (rec->Kind == 'F')
    ShowFile(ExpandFileName(name), lines, TTyping::Keep);
  else
    ListCurDir();
  ShowKind();
  SetPathCol();
  ResetTable();
  GotoCaret(rec->Line, rec->Column);
  UpdateStatus();
  Done = true;
}

// ---------------------------------------------------------------- status

void TcvEd::UpdateStatus() {
  SyncCaret();
  // A caret outside the bounds of the current table makes that table useless, so it is reset
  // before the columns are worked out.
  if (Line < TabTop || Line > TabBottom) ResetTable();
  IsFile = false;
  IsLink = false;
  const std::string text = LineText(Line);
  bool wordStep = true;
  if (ListMode) {
    // In a listing the word is all the text from the path column on. With PathCol 59 a line of 58
    // characters has no path, so the word step is skipped and the previous Word stays.
    if (static_cast<int32_t>(text.size()) >= PathCol)
      Word = TrimSp(text.substr(static_cast<size_t>(PathCol - 1)));
    else
      wordStep = false;
  } else {
    Word = WordAt(text, Col);
  }
  if (wordStep) {
    if (CurWord) {
      Reply = Word;
      SetText(EdReply, Word);
    }
    IsDir = false;
    if (FileExistsEd(ListMode ? ResolveEdName(Word) : Word)) {
      IsFile = true;
    } else {
      if (ListMode) {
        const std::string up = UpCaseStrCyr(Word);
        // Ten is the length of "MICROS.DIR"; "X/MICROS.DIR" becomes "X/", which is then tested as
        // a folder.
        if (up.size() >= 10 && up.compare(up.size() - 10, 10, "MICROS.DIR") == 0)
          Word.erase(Word.size() - 10);
      }
      if (!Word.empty() && DirExistsEd(Word)) {
        IsDir = true;
        // A folder counts as a file here too, which makes OpenLinked pass it to EnterFile.
        IsFile = true;
      }
    }
    const std::string ext = ExtUpper(Word);
    IsLink = ext == "HTM" || ext == "HTML" || UpCaseStrCyr(Word.substr(0, 4)) == "HTTP";
  }
  PrevLineWords = LineWords;
  LineWords = WordCount(text);
  WordNo = WordIndexAt(text, Col);
  if (CurTT && CurTT->Count() != LineWords) ResetTable();
  if (!CurTT) CurTableAround(TabTop, TabBottom);
  int32_t c = 0, G = 0, S = 0, W = 0;
  if (CurTT && CurTT->Count() > 1) {
    c = CurTT->GetIC(Col);
    if (c >= 1 && c <= CurTT->Count()) CurTT->GetBeWi(c, G, S, W);
  }
  const std::string info =
      "Col" + IntStr(c) + " IB=" + IntStr(S) + " W=" + IntStr(W) + "-" + IntStr(G);
  if (OnStatus) {
    TEdStatus st;
    st.Line = Line;
    st.Col = Col;
    st.LineWords = LineWords;
    st.WordNo = WordNo;
    st.Writable = Writable;
    st.Insert = Insert;
    st.CurWord = CurWord;
    st.IsFile = IsFile;
    st.IsLink = IsLink;
    st.Word = Word;
    st.Reply = Reply;
    st.ColInfo = info;
    OnStatus(st);
  }
}

void TcvEd::OpenLinked() {
  if (IsFile) {
    const std::string name = ResolveEdName(Word);
    const std::string ext = ExtUpper(name);
    // CallProc clears Done, so a picture that OnOpenFile does not take over goes on to EnterFile
    // like a text.
    if (ext == "TIF" || ext == "JPG" || ext == "BMP") CallProc(OnOpenFile);
    if (!Done && (ext == "DOC" || ext == "XLS" || ext == "PDF")) {
      OpenDoc(0, name);
      Done = true;
    }
    if (!Done) {
      EnterFile("", Word, 0, 0);
      Done = true;
    }
  } else if (IsLink) {
    RunFile(0, Word);
    Done = true;
  }
}

// ---------------------------------------------------------------- modes

void TcvEd::Show() {
  Shown = true;
  Writable = Tunes && Tunes->Flag("EdEnabled");
  CurWord = Tunes && Tunes->Flag("EdCurWord");
  Insert = Tunes && Tunes->Flag("EdInsert");
  Check("RW", Writable);
  Check("Wd", CurWord);
  Check("IR", Insert);
  if (Memo) Memo->SetColor(Writable ? kWhite : kLightGrey);
  ShowKind();
  // What a job's end kept, now that the user comes to the text: never over unsaved changes nor
  // over what a load is showing; each over the text before it, which Esc brings back.
  if (held_.empty() || HoldLoads || Changes() != 0 || loading_ > 0) return;
  const size_t n = held_.size();
  // The list is emptied before any load runs, so a nested Show finds nothing to replay a second
  // time.
  std::vector<THeldLoad> loads = std::exchange(held_, {});
  for (size_t i = 0; i < loads.size(); ++i) {
    // A load that does not push by itself would replace the text before it, so that text is pushed
    // here. The loads that cannot run go back to the front of the list in their old order.
    if ((!loads[i].Pushes && !PushPos()) || Changes() != 0) {
      // (the text could not be kept: the loads left wait for the next time)
      held_.insert(held_.begin(), loads.begin() + static_cast<std::ptrdiff_t>(i), loads.end());
      return;
    }
    loads[i].Load();
  }
  Say("Ed: показаны отложенные отчёты ("_cp + IntStr(static_cast<int32_t>(n)) +
      "); Esc - к прежнему тексту"_cp);
}

void TcvEd::Hide() { Shown = false; }

void TcvEd::SetWinFont() {
  if (Memo) Memo->SetFont("Courier", 204, Memo->FontHeight());
}

void TcvEd::SetDosFont() {
  if (Memo) Memo->SetFont("Terminal", 255, Memo->FontHeight());
}

void TcvEd::ToggleFont() {
  if (!Memo) return;
  if (Memo->FontCharset() == 255)
    SetWinFont();
  else
    SetDosFont();
}

void TcvEd::SetInsert(bool Flag) {
  Check("IR", Flag);
  Insert = Flag;
  // Stored as well, because Show and ShowFile take Insert from this flag.
  if (Tunes) Tunes->SetFlag("EdInsert", Flag);
}

void TcvEd::ToggleInsert() { SetInsert(!Insert); }

void TcvEd::CurWordMode(TInfField* Field) {
  CurWord = Frame("Wd", Field) == 1;
  if (Tunes) Tunes->SetFlag("EdCurWord", CurWord);
}

void TcvEd::WritableMode(TInfField* Field) {
  Writable = Frame("RW", Field) == 1;
  // Kept under the flag that Show reads, so the mode outlasts hiding the editor.
  if (Tunes) Tunes->SetFlag("EdEnabled", Writable);
  if (Memo) Memo->SetColor(Writable ? kWhite : kLightGrey);
}

void TcvEd::JumpLineCol() {
  int32_t c1 = 0, c2 = 0;
  const int32_t l = ValIntCode(TrimSp(TextOf(EdJS)), c1);
  const int32_t c = ValIntCode(TrimSp(TextOf(EdIP)), c2);
  if (c1 != 0 || c2 != 0 || TrimSp(TextOf(EdJS)).empty() || TrimSp(TextOf(EdIP)).empty()) return;
  GotoCaret(l, c);
  Line = l;
  Col = c;
}

void TcvEd::EdColEdit(TInfField* Field) {
  if (!Field) return;
  Col = Field->GetInt();
  SetText(EdIP, IntStr(Col));
}

void TcvEd::EdLineEdit(TInfField* Field) {
  if (!Field) return;
  Line = Field->GetInt();
  SetText(EdJS, IntStr(Line));
}

// ---------------------------------------------------------------- editing

bool TcvEd::CanEdit() {
  if (Writable) return true;
  WARNAbs("Редактирование запрещено.\r\nЧтобы разрешить редактирование нажмите кнопку \"Edit\""_cp);
  return false;
}

namespace {
std::string Padded(std::string S, int32_t N) {
  if (static_cast<int32_t>(S.size()) < N) S.append(static_cast<size_t>(N) - S.size(), ' ');
  return S;
}
}  // namespace

// The part of a listing line that column C falls in: 0 visible, 1 a marker column, 2 the
// middle of the marker, 3 the path. False when the line layout makes no sense (PathCol < 7).
bool TcvEd::ListPart(int32_t C, int& Part) const {
  // With PathCol 59 the visible part is columns 1 to 52, the markers stand in 53 and 58, the
  // middle is 54 to 57 and the path starts at 59. Below 7 the visible part would have a negative
  // width.
  if (PathCol < 7) return false;
  if (C <= PathCol - 7)
    Part = 0;
  else if (C == PathCol - 6 || C == PathCol - 1)
    Part = 1;
  else if (C < PathCol - 1)
    Part = 2;
  else
    Part = 3;
  return true;
}

void TcvEd::TypeChar(char Ch) {
  if (!CanEdit()) return;
  SyncCaret();
  if (!Memo) return;
  const platform::MemoEdit step(Memo);
  if (Memo->LineCount() == 0) Memo->AddLine("");
  std::string s = LineRaw(Line);
  int part = 0;
  const bool list = ListMode && ListPart(Col, part);
  if (list)
    s = Padded(s, std::max(Col, PathCol));
  else
    s = Padded(s, Insert ? Col - 1 : Col);
  if (Insert) {
    if (!list) {
      s.insert(static_cast<size_t>(Col - 1), 1, Ch);
    } else {
      // The line was padded to at least PathCol, so these cuts lie within it. For PathCol 59 they
      // take 52 characters, then 4 from index 53, then the rest from index 58; the two markers are
      // left out and written again below.
      std::string vis = s.substr(0, static_cast<size_t>(PathCol - 7));
      std::string mid = s.substr(static_cast<size_t>(PathCol - 6), 4);
      std::string path = s.substr(static_cast<size_t>(PathCol - 1));
      if (part == 0) {
        // Adding a character and dropping the last keeps the width, so the markers and the path
        // stay in their columns.
        vis.insert(static_cast<size_t>(Col - 1), 1, Ch);
        vis.pop_back();
      } else if (part == 2) {
        mid.insert(static_cast<size_t>(Col - (PathCol - 5)), 1, Ch);
        mid.pop_back();
      } else if (part == 3) {
        path.insert(static_cast<size_t>(Col - PathCol), 1, Ch);
      }
      s = vis + "!" + mid + "!" + path;
    }
    Edited();
  } else if (!(list && part == 1) && s[static_cast<size_t>(Col - 1)] != Ch) {
    // Reached when the character differs, so retyping the same one does not count as an edit.
    s[static_cast<size_t>(Col - 1)] = Ch;
    Edited();
  }
  PutLine(Line, s);
  ++Col;
  Memo->SetCaret(Line - 1, Col - 1);
  ShowChanged();
}

// Does for a whole string what TypeChar does for one character, but writes the line once and calls
// Edited once however long the text is.
void TcvEd::TypeText(const std::string& Text) {
  if (Text.empty() || !CanEdit()) return;
  SyncCaret();
  if (!Memo) return;
  const platform::MemoEdit step(Memo);
  if (Memo->LineCount() == 0) Memo->AddLine("");
  std::string s = LineRaw(Line);
  int part = 0;
  const bool list = ListMode && ListPart(Col, part);
  bool edited = Insert;  // (insert mode counts every character, inserted or not)
  size_t i = 0;
  if (list) {
    s = Padded(s, std::max(Col, PathCol));
    // before the path one character at a time: the visible and middle parts keep their lengths,
    // the marker columns take nothing
    const size_t vis = static_cast<size_t>(PathCol - 7), bar = static_cast<size_t>(PathCol - 2);
    for (; i < Text.size() && Col < PathCol; ++i, ++Col) {
      ListPart(Col, part);
      const size_t at = static_cast<size_t>(Col - 1);
      if (Insert) {
        if (part == 0 || part == 2) {
          s.insert(at, 1, Text[i]);
          // The insertion has pushed the last character of this part onto the marker's index, 52
          // or 57 for PathCol 59; removing it there brings the marker and all that follows back
          // into place.
          s.erase(part == 0 ? vis : bar, 1);
        }
      } else if (part != 1 && s[at] != Text[i]) {
        s[at] = Text[i];
        edited = true;
      }
    }
    if (Insert) s[vis] = s[bar] = '!';
  }
  // the rest at once: a whole line, or the path of a listing line
  if (i < Text.size()) {
    const size_t n = Text.size() - i, at = static_cast<size_t>(Col - 1);
    if (Insert) {
      s = Padded(s, Col - 1);
      s.insert(at, Text, i, n);
    } else {
      // Overwriting may run past the end, so the line is first lengthened to hold the text: Col 5
      // and 3 characters need 7.
      s = Padded(s, Col - 1 + static_cast<int32_t>(n));
      for (size_t k = 0; k < n; ++k)
        if (s[at + k] != Text[i + k]) {
          s[at + k] = Text[i + k];
          edited = true;
        }
    }
    Col += static_cast<int32_t>(n);
  }
  PutLine(Line, s);
  Memo->SetCaret(Line - 1, Col - 1);
  if (edited) Edited();
  ShowChanged();
}

void TcvEd::Backspace() {
  SyncCaret();
  BackspaceAt();
}

void TcvEd::DeleteChar() {
  SyncCaret();
  // Delete is a backspace from one column further right: at Col 5 it steps to 6, removes character
  // 5, and BackspaceAt brings the caret back to 5.
  ++Col;
  BackspaceAt();
}

void TcvEd::BackspaceAt() {
  if (!Memo || Col <= 1) return;
  std::string s = LineRaw(Line);
  const int32_t len = static_cast<int32_t>(s.size());
  auto moveLeft = [this] {
    --Col;
    Memo->SetCaret(Line - 1, Col - 1);
  };
  // The caret stands beyond the text, so there is nothing to remove: with 3 characters and Col 6
  // it moves to 5 and the line stays as it is.
  if (len < Col - 1) {
    moveLeft();
    return;
  }
  if (s[static_cast<size_t>(Col - 2)] == ' ') {
    // Blanking a blank changes nothing, so the caret moves even in a read-only text; CanEdit is
    // asked further down.
    if (!Insert) {
      moveLeft();
      return;
    }
    if (ListMode) {
      bool blanks = true;
      for (int32_t i = Col; i <= std::min(PathCol - 1, len); ++i)
        if (s[static_cast<size_t>(i - 1)] != ' ') blanks = false;
      if (blanks) {
        moveLeft();
        return;
      }
    }
  }
  if (!CanEdit()) return;
  const int32_t P = Col - 1;  // the character removed
  int part = 0;
  const bool list = ListMode && ListPart(P, part);
  if (Insert) {
    if (!list) {
      s.erase(static_cast<size_t>(P - 1), 1);
    } else {
      // The call substr throws when its start lies past the end, so a short line is filled up to
      // where the path begins. The path is then empty.
      s = Padded(s, PathCol - 1);
      std::string vis = s.substr(0, static_cast<size_t>(PathCol - 7));
      std::string mid = s.substr(static_cast<size_t>(PathCol - 6), 4);
      std::string path = s.substr(static_cast<size_t>(PathCol - 1));
      if (part == 0) {
        vis.erase(static_cast<size_t>(P - 1), 1);
        vis += ' ';
      } else if (part == 2) {
        mid.erase(static_cast<size_t>(P - (PathCol - 5)), 1);
        mid += ' ';
      } else if (part == 3) {
        path.erase(static_cast<size_t>(P - PathCol), 1);
      }
      s = vis + "!" + mid + "!" + path;
    }
  } else if (!(list && part == 1)) {
    s[static_cast<size_t>(P - 1)] = ' ';
  }
  Edited();
  PutLine(Line, s);
  moveLeft();
  ShowChanged();
}

void TcvEd::ClearToEnd() {
  SyncCaret();
  if (!CanEdit()) return;
  std::string s = LineRaw(Line);
  const int32_t len = static_cast<int32_t>(s.size());
  if (len < Col) return;
  int32_t end = len;
  // In a listing the clearing stops at a boundary: with PathCol 59, a caret in column 10 clears up
  // to 58, one in 60 up to 63, and one beyond 63 to the end of the line.
  if (ListMode) {
    if (Col < PathCol)
      end = PathCol - 1;
    else if (Col <= PathCol + 4)
      end = PathCol + 4;
  }
  end = std::min(end, len);
  bool changed = false;
  for (int32_t i = Col; i <= end; ++i)
    if (s[static_cast<size_t>(i - 1)] != ' ') {
      s[static_cast<size_t>(i - 1)] = ' ';
      changed = true;
    }
  if (!changed) return;
  Edited();
  PutLine(Line, s);
  Memo->SetCaret(Line - 1, Col - 1);
  ShowChanged();
}

void TcvEd::InsertLine() {
  SyncCaret();
  if (!CanEdit() || !Memo) return;
  std::string s;
  if (ListMode && PathCol >= 7) {
    s.assign(static_cast<size_t>(PathCol - 1), ' ');
    // The new line needs its markers where ListPart expects them: for PathCol 59 indexes 52 and
    // 57, which are columns 53 and 58.
    s[static_cast<size_t>(PathCol - 7)] = '!';
    s[static_cast<size_t>(PathCol - 2)] = '!';
  }
  Memo->InsertLine(std::min(Line - 1, Memo->LineCount()), s);
  Edited();
  Memo->SetCaret(Line - 1, Col - 1);
  ShowChanged();
}

void TcvEd::DeleteLine() {
  SyncCaret();
  if (!CanEdit() || !Memo) return;
  if (Line < 1 || Line > Memo->LineCount()) return;
  Memo->DeleteLine(Line - 1);
  Edited();
  Memo->SetCaret(Line - 1, Col - 1);
  ShowChanged();
}

void TcvEd::SwapBlanks() {
  SyncCaret();
  if (!CanEdit() || !Memo) return;
  if (Line < 1 || Line > Memo->LineCount()) return;
  const std::string was = LineRaw(Line);
  std::string s = was;
  // The exchange works both ways, "a b_c" becomes "a_b c", so doing it twice restores the line.
  for (char& c : s) {
    if (c == ' ')
      c = '_';
    else if (c == '_')
      c = ' ';
  }
  if (s == was) return;
  PutLine(Line, s);
  Memo->SetCaret(Line - 1, Col - 1);
  Edited();
}

void TcvEd::NewLineIndent() {
  SyncCaret();
  const std::string s = LineText(Line);
  const size_t p = s.find_first_not_of(' ');
  // No line is inserted: the caret goes to the next line under the first non-blank of this one. "
  // abc" gives column 3, a blank line column 1, and on the last line the caret keeps its line.
  Col = p == std::string::npos ? 1 : static_cast<int32_t>(p) + 1;
  Line = std::min(Line + 1, std::max(Memo ? Memo->LineCount() : 1, 1));
  GotoCaret(Line, Col);
  LogInt("eX", Col);
  LogInt("eY", Line);
}

void TcvEd::CaretUp(int32_t N) {
  if (!Memo) return;
  int l = 0, c = 0;
  Memo->CaretPos(l, c);
  if (l == 0) return;
  if (Col == 0) Col = c + 1;
  const int32_t target = std::clamp(l + 1 - N, 1, std::max(Memo->LineCount(), 1));
  const int32_t len = static_cast<int32_t>(LineRaw(target).size());
  // A shorter target line puts the caret just after its last character: length 3 and Col 10 give
  // column 4, which is 3 for the memo.
  Memo->SetCaret(target - 1, (len < Col ? len + 1 : Col) - 1);
  Memo->ScrollCaretIntoView();
  UpdateStatus();
}

void TcvEd::CaretDown(int32_t N) {
  if (!Memo) return;
  int l = 0, c = 0;
  Memo->CaretPos(l, c);
  if (Col == 0) Col = c + 1;
  const int32_t target = std::clamp(l + 1 + N, 1, std::max(Memo->LineCount(), 1));
  const int32_t len = static_cast<int32_t>(LineRaw(target).size());
  Memo->SetCaret(target - 1, (len < Col ? len + 1 : Col) - 1);
  Memo->ScrollCaretIntoView();
  UpdateStatus();
}

void TcvEd::FilePicInf() {
  if (!FileExistsEd(Word)) return;
  std::unique_ptr<TStringList> L = PictureInfo(Word);
  if (!L) return;
  if (L->Count() >= 1000) {
    WARNAbs("Ed.FilePicInf файл <"_cp + Word + "> содержит "_cp + IntStr(L->Count()) +
            " строк!"_cp);
    return;
  }
  std::string r;
  for (int i = 0; i < L->Count(); ++i) {
    if (i) r += ' ';
    r += (*L)[i];
  }
  Reply = r;
  SetText(EdReply, r);
  // Following the word is switched off, because the next UpdateStatus would write the word under
  // the caret over this reply.
  CurWord = false;
  Check("Wd", false);
}

void MemoInsertStr(const std::string& Text, platform::Memo* Memo) {
  if (!Memo) return;
  int l = 0, c = 0;
  Memo->CaretPos(l, c);
  const platform::MemoEdit step(Memo);
  if (Memo->LineCount() == 0) Memo->AddLine("");
  std::string s = Memo->Line(l);
  // The caret may stand past the end of the line; a line of 3 characters with the caret at 5 is
  // cut at 3, so the text is appended.
  const size_t cut = std::min(static_cast<size_t>(c), s.size());
  s = s.substr(0, cut) + Text + s.substr(cut);
  Memo->SetLine(l, s);
  Memo->SetCaret(l, c + static_cast<int>(Text.size()));
  Memo->SetFocus();
}
