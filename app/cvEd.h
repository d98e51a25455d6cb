// The text editor on the main window's memo: shows text files, generated lists (every report of
// the program) and folder listings, remembers where the user was in every text and keeps a stack
// of the texts passed through (Esc goes back), opens the word under the caret, edits by its own
// rules (overwrite or insert, a write lock, listing lines keep their marker and path), and works
// on the text table around the caret (column commands, sorting, aligning, the clipboard).
// Lines and columns of the editor count from 1.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/cvStrList.h"
#include "foundation/cvTabCol.h"
#include "foundation/cvTy.h"
#include "platform/Controls.h"
#include "platform/Memo.h"

class TInf;
class TInfField;
class TcvKeyb;
class TFiler;
class TTunes;

// What the editor reports after every status update (the main window shows it).
struct TEdStatus {
  int32_t Line = 0, Col = 0, LineWords = 0, WordNo = 0;
  bool Writable = false, Insert = false, CurWord = false, IsFile = false, IsLink = false;
  std::string Word, Reply, ColInfo;
};

// Statistics of the caret column (Y) against the X column of the table at the caret.
struct TEdColStat {
  int32_t N = 0;    // number of values
  int32_t Col = 0;  // the caret column's number
  // Y alone
  double Min = 0, Max = 0, RmsStep = 0, MeanAbsStep = 0, Mean = 0;
  // X and Y together: means, covariance and variances (A = X, B = Y)
  double MeanA = 0, Cov = 0, VarB = 0, VarA = 0, MeanB = 0;
  // regressions and correlations
  double MeanX = 0, MeanY = 0, SigmaX = 0, SigmaY = 0, Corr = 0, SlopeYX = 0, InterYX = 0,
         SlopeXY = 0, InterXY = 0, QA = 0, QB = 0, QC = 0, QuadCorr = 0, ErrSlope = 0,
         ErrInter = 0, ErrCorr = 0;
};

class TcvEd : public platform::MemoHandler {
 public:
  using TEdProc = std::function<void()>;
  using TEdStatusProc = std::function<void(const TEdStatus& Status)>;

  TcvEd() = default;
  // Removes the hooks this editor installed. The memo is not touched: whoever frees the memo
  // first calls Unbind (or the memo's SetHandler(nullptr)).
  ~TcvEd() override;
  TcvEd(const TcvEd&) = delete;
  TcvEd& operator=(const TcvEd&) = delete;

  // ---- bound controls and objects ----
  platform::TControl* World = nullptr;  // the main window
  platform::Memo* Memo = nullptr;       // MemoEd
  platform::TControl* EdFile = nullptr;
  platform::TControl* EdReply = nullptr;
  platform::TControl* EdJS = nullptr;
  platform::TControl* EdIP = nullptr;
  platform::TControl* EdColCur = nullptr;
  platform::TControl* LbKind = nullptr;
  platform::TControl* LbWordN = nullptr;
  platform::TControl* LbCurTT = nullptr;

  // ---- switches and state ----
  bool Writable = false;
  bool Insert = false;
  bool Shown = false;
  bool CurWord = false;
  std::string Word;
  std::string Reply;
  int32_t Line = 0, Col = 0;
  int32_t WordNo = 0;
  int32_t PrevLineWords = 0, LineWords = 0;
  TEdProc OnBeforeLoad, OnAfterLoad, OnOpenFile, OnEnterLink;
  TEdStatusProc OnStatus;
  bool Done = false;
  TInf* Inf = nullptr;
  TcvKeyb* Keyb = nullptr;
  TFiler* Filer = nullptr;
  TTunes* Tunes = nullptr;
  std::unique_ptr<TTextTabStruct> CurTT;
  int32_t TabTop = 0, TabBottom = 0;
  char Quote = '"';
  char Sep = ' ';
  bool ListMode = false;
  int32_t PathCol = 59;
  bool IsDir = false, IsFile = false, IsLink = false;
  char ColOpLetter = ' ';

  // The text's kind (F file, L generated list, M folder listing, N nothing yet), its name (the
  // file, folder or list title) and the number of edits since it was loaded or written.
  char Kind() const { return state_.Kind; }
  const std::string& CurName() const { return state_.Name; }
  int32_t Changes() const { return state_.Changes; }

  // Binds the editor, loads the file history and makes the editor the program's viewer of
  // reports and of files with errors. A missing file history is fatal.
  void Init(platform::TControl* World, platform::Memo* Memo, platform::TControl* EdFile,
            platform::TControl* EdReply, platform::TControl* EdJS, platform::TControl* EdIP,
            platform::TControl* EdColCur, platform::TControl* LbKind,
            platform::TControl* LbWordN, platform::TControl* LbCurTT, TFiler* Filer,
            TcvKeyb* Keyb, TTunes* Tunes, TInf* Inf, TEdProc OnBeforeLoad, TEdProc OnAfterLoad,
            TEdProc OnOpenFile, TEdProc OnEnterLink, TEdStatusProc OnStatus);

  // Detaches the editor from its memo.
  void Unbind();

  // ---- texts ----
  // Opens a file or folder (Line, Pos 0, 0: at the position remembered for it), remembering the
  // text left on the stack; ErrText goes to the reply line.
  void EnterFile(const std::string& ErrText, const std::string& FileName, int32_t Line,
                 int32_t Pos);
  // Back to the previous entry of the stack (Esc).
  void ExitFile();
  // A string list as a navigable entry.
  void EnterSL(const std::string& Title, const TStringList* List);
  // A list shown as the text (reports), replacing it or appended to it.
  void EdLoadSL(const std::string& Title, const TStringList* List);
  void EdAppendSL(const std::string& Title, const TStringList* List);
  void EdAddSL(const std::string& Title, const TStringList* List, bool Append);
  // A file as the text; what was typed in the text it replaces is kept first.
  void LoadFile(const std::string& FileName);
  // The file named in edFile read again, the edits dropped (the "eC" switch, "Cancel").
  void Reload();
  // Writes a file text to its file; a changed text that is not a file is written under
  // KeptFolder and becomes that file, the panel saying where. False (text and change count kept)
  // when it cannot be written.
  bool SaveFile();
  // The user's Save under the name Name: the text is written there and from now on is the file
  // of that name (its name, kind and change count). False with the reason in Error.
  bool SaveAs(const std::string& Name, std::string& Error);
  // Before the program closes: with text not saved (or reports still kept for the Texts tab) the
  // user is asked whether to save it, to close without it, or to stay. True: the program may
  // close.
  bool MayClose();
  // The folder where a changed text that is not a file (a list, a listing, the start text) is
  // written before another text replaces it (with its trailing separator).
  std::string KeptFolder() const;
  void ListCurDir();
  // Remembers the current position on the stack before another text replaces this one; a
  // modified file is saved first. False when that save failed (the text must then stay).
  bool PushPos();
  // A modified file saved and the current position recorded in the enter list. False when the
  // save failed.
  bool NotePos();

  // ---- texts kept for later ----
  // While set (a job's end while the user types in the editor or its text has changes not
  // saved), a list or file that would replace the editor's text is kept instead, in order.
  bool HoldLoads = false;
  // How many loads are kept; Show (the user coming to the Texts tab, not a load showing it) makes
  // them, each over the one before it so that Esc goes back through them to the user's text,
  // once the text has no change left unsaved.
  size_t HeldLoads() const { return held_.size(); }

  // The text changed by a command of the program's over the whole text (the calculator's, tabs to
  // blanks): an edit, the caret kept. Nothing when the lines are the same.
  void EditLines(const std::vector<std::string>& Lines);
  // Lines the program writes at the end of the text for the user (the GIF tab's measurements):
  // an edit of the text.
  void AddLines(const std::vector<std::string>& Lines);

  // ---- status and the word under the caret ----
  void UpdateStatus();
  void OpenLinked();
  // Line N of the memo right-trimmed; empty outside 1..line count.
  std::string LineText(int32_t N) const;
  // The name a word stands for: an existing file unchanged; a listing path ending in
  // "micros.dir" cut to its folder; an existing folder; else the word's first (quoted) word.
  static std::string ResolveEdName(const std::string& Name);

  // ---- keys ----
  // A key with the memo focused; true when the memo must not see it.
  bool KeyDown(uint16_t Key, bool Shift, bool Ctrl, bool Alt);
  // A posted key command (256 + key plain, 512 + key with Ctrl); true when consumed.
  bool KeyCmd(int32_t Code);
  void TypeChar(char Ch);
  // The text's characters typed as TypeChar types each in turn, in one edit: the write lock
  // asked once, the line written once, the caret moved once.
  void TypeText(const std::string& Text);
  void Backspace();
  void DeleteChar();
  void ClearToEnd();
  void InsertLine();
  void DeleteLine();
  void SwapBlanks();
  void NewLineIndent();
  void CaretUp(int32_t N);
  void CaretDown(int32_t N);
  void FilePicInf();
  // The write lock: false (with the warning) when editing is not allowed.
  bool CanEdit();

  // ---- modes ----
  void Show();
  void Hide();
  void SetWinFont();
  void SetDosFont();
  void ToggleFont();
  void SetInsert(bool Flag);
  void ToggleInsert();
  // The switches follow their panel fields' frames ("Wd", "RW"); Field may be nullptr.
  void CurWordMode(TInfField* Field = nullptr);
  void WritableMode(TInfField* Field = nullptr);
  void JumpLineCol();
  void EdColEdit(TInfField* Field);
  void EdLineEdit(TInfField* Field);

  // ---- text tables ----
  // The table block around Line (its lines are read from the memo, not the whole text).
  void TabBounds(int32_t& Top, int32_t& Bottom);
  void ShowTabBounds();
  void MakeCurTT(int32_t Top, int32_t Bottom);
  // TabBounds and MakeCurTT of the block found, its lines read once.
  void CurTableAround(int32_t& Top, int32_t& Bottom);
  void ResetTable();
  // The column command of a panel field ("cC", "cB", ...).
  void ColCommand(TInfField* Field);
  void ColOpRepeat();
  void ColOp(char Letter);
  void TablAlign();
  void ColAlign();
  void TablSortUp();
  void TablSortDown();
  void TablSort(bool Descending);
  void ExcelExport();
  void CurTabToClipboard();
  void ClipboardTableImport();
  void ClipboardPaste();
  // Ctrl+W: the clipboard's lines (its cells as a table) replace the text, which is first kept as
  // every replaced text is (its file, or a file of EdKept; Esc back to it); one undo brings it
  // back. Nothing happens when the clipboard has nothing to import.
  void ClipboardReplace();
  // A clipboard text of nothing but blanks, tabs and line ends: nothing to import.
  static bool NothingToImport(const std::string& Text);
  // The list's lines inserted before the current line (Framed: between two empty lines), as one
  // edit that one undo takes back.
  void SLImport(const TStringList* List, bool Framed);
  void ColumnToClipboard();
  void InsertColumn();
  // False when the statistics cannot be made (with a warning where the X column is wrong).
  bool ColStat(TEdColStat& Stat);
  // The X column (panel field "nX") and the caret's column of the table at the caret, from
  // index 1; false with a warning when there is no table or the X column is wrong.
  bool EdTabStatXY(TARe& AX, TARe& AY);
  // Every K rows of the block at the current line joined into one row (TabRowsToCols, which
  // refuses a K that does not divide the block); the caret stays, the column structure is made
  // for the new block. True when the text changed.
  bool TabRegroup(int32_t K);

  // ---- what the memo reports (platform::MemoHandler) ----
  bool MemoKeyDown(uint16_t Key, bool Shift, bool Ctrl, bool Alt) override;
  bool MemoLineKey(uint16_t Key, bool Shift, bool Ctrl, bool Alt) override;
  void MemoKeyUp(uint16_t Key, bool Shift, bool Ctrl, bool Alt) override;
  void MemoClick() override;
  bool MemoDoubleClick() override;
  bool MemoWheel(int Delta) override;
  bool MemoMayEdit(bool Tell) override;
  void MemoEdited() override;

 private:
  void CallProc(const TEdProc& Proc);
  void ShowKind();
  void ShowChanged();
  void SetText(platform::TControl* C, const std::string& Text);
  std::string TextOf(platform::TControl* C) const;
  void Check(const std::string& Code, bool Flag);
  int32_t Frame(const std::string& Code, TInfField* Field) const;
  // The edit text of a panel field without its label; Ok false when the field is missing.
  std::string FieldText(const std::string& Code) const;
  int32_t FieldIntOr(const std::string& Code, int32_t Default) const;
  void LogInt(const std::string& Code, int32_t Value);
  void SyncCaret();
  void GotoCaret(int32_t L, int32_t C);
  void SetCurDirOf(const std::string& Name, bool IsFolder);
  // What a replace of the text does with the typing in the text it replaces.
  enum class TTyping {
    Keep,  // a changed file saved; another changed text kept in a file of its own, Esc to it
    Push,  // kept as a file is, and the text put on the stack (Esc goes back to it)
    Drop,  // dropped: "Cancel", whose meaning is that
  };
  // The one road by which another text replaces the memo's lines (or is added to them): the
  // typing first (How), then the lines, the text's name in edFile, its kind, no change left.
  // The text shown has nothing to undo; AsEdit: the replace is the user's edit, counted, that one
  // undo takes back. False when the typing could not be kept: the text stays as it was.
  bool ReplaceText(const std::vector<std::string>& Lines, const std::string& Name, char AKind,
                   TTyping How, bool Append = false, bool AsEdit = false);
  void ShowFile(const std::string& FullName, const TStringList& L, TTyping How);
  void LoadFileAs(const std::string& FileName, TTyping How);
  // A list shown as the text: EdAddSL's road, also for folder listings (kind M).
  void AddSL(const std::string& Title, const std::vector<std::string>& Lines, bool Append,
             char AKind);
  void SetPathCol();
  // Before another text replaces this one: a changed file text is saved; a changed text that is
  // not a file is written to a file of its own in KeptFolder and becomes that file, and the panel
  // says where. False when the text could not be written: the text stays and edFile names it.
  // WillPush: the caller puts the text on the stack next (Esc then brings it back).
  bool KeepEdits(bool WillPush = false);
  bool KeepAsFile(bool WillPush);
  // The text's name (shown in edFile) and kind, with nothing unsaved.
  void NameText(const std::string& Name, char AKind);
  // One more edit of the text ("eC" shows it).
  void Edited();
  struct TTextState {
    std::string Name;
    char Kind = 'N';
    int32_t Changes = 0;
  };
  TTextState state_;
  // The one writer of the text's name, kind and change count.
  void SetState(TTextState S);
  void Say(const std::string& Text);
  // True (and the load kept) while loads are held; Pushes: the load puts the text it replaces on
  // the stack itself.
  bool Held(std::function<void()> Load, bool Pushes = false);
  struct THeldLoad {
    std::function<void()> Load;
    bool Pushes = false;
  };
  std::vector<THeldLoad> held_;
  // Loads running (a load's own showing of the Texts tab makes no kept load).
  int loading_ = 0;
  struct TLoading {
    explicit TLoading(TcvEd& E) : e(E) { ++e.loading_; }
    ~TLoading() { --e.loading_; }
    TLoading(const TLoading&) = delete;
    TLoading& operator=(const TLoading&) = delete;
    TcvEd& e;
  };
  // The lines of the generated lists on the stack, by their record, so that Esc shows them again.
  std::map<const void*, std::vector<std::string>> stackLists_;
  std::deque<const void*> stackOrder_;
  static constexpr size_t kStackLists = 32;
  std::unique_ptr<TStringList> MemoSL() const;
  // The block around Line: false (Top, Bottom untouched) without a memo or with Line past the
  // text; Rows, when given, gets its lines.
  bool BlockAt(int32_t& Top, int32_t& Bottom, TStringList* Rows) const;
  // Lines Top..Bottom of the text (Top >= 1; those past its end are not there).
  TStringList LinesOf(int32_t Top, int32_t Bottom) const;
  // CurTT from the lines Top..Bottom given as Rows.
  void FillCurTT(const TStringList& Rows, int32_t Top, int32_t Bottom);
  void PutBack(const TStringList& SL);
  std::string LineRaw(int32_t N) const;
  void PutLine(int32_t N, const std::string& Text);
  void BackspaceAt();
  bool ListPart(int32_t C, int& Part) const;
  void InstallLinks();
  void RemoveLinks();
  bool TabColumnsXY(TARe& AX, TARe& AY, int32_t& YCol, bool WarnEmpty);
};

// The one editor of the program; nullptr until the application creates it.
extern TcvEd* Ed;

// True when the editor object exists; otherwise the warning "Ed.Init Err - ..." and false.
bool EdAssigned(const TcvEd* E);

// A text inserted at the caret of any memo; the caret goes behind it and the memo gets the focus.
void MemoInsertStr(const std::string& Text, platform::Memo* Memo);

// ---- the program's own keyboard layouts ----
// Characters of a virtual-key code in the English ("E") and Russian ("R") layouts: plain and
// with Shift, and whether CapsLock inverts the case. Zero characters for other keys.
struct TKbVKRec {
  char EngPlain = 0, EngShift = 0;
  bool EngCaps = false;
  char RusPlain = 0, RusShift = 0;
  bool RusCaps = false;
};
const TKbVKRec& KbVKTable(uint16_t Key);
// The character of a key in a layout; 0 with Alt or Ctrl, or for a key without characters.
char KeyChar(uint16_t Key, bool Shift, bool Alt, bool Ctrl, bool CapsLock, char Layout);
// The virtual-key code of a character of either layout (the key that types it); 0 when none.
uint16_t VKOfChar(char Ch);
