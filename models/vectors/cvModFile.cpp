/*
 * Turns column-based model files into TVEMO vectors. Load_Model parses the header and reports the
 * line where data starts; ReadModelColumn goes back to that line for each column, so both must
 * work on the same reader in that order. LoadModel puts the columns into the keeper and shares
 * parsed files through a memo, while LoadModelList builds vectors outside the keeper for
 * SrcFillTab, which evaluates one table column at the filled vector's own depths. A missing X is
 * derived from another column through the conversion list. Values are stored from index 1.
 */
#include "models/vectors/cvModFile.h"

#include <memory>

#include "foundation/cvFile.h"
#include "foundation/cvLit.h"
#include "foundation/cvPhys.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "models/cvModServices.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvConv.h"
#include "models/vectors/cvLVemo.h"
#include "platform/FileErr.h"
#include "platform/FileStamp.h"

namespace {
const std::string CRLF = "\r\n";

// An empty folder stays empty: adding a slash would turn a relative path into one from the root.
std::string WithSlashOf(const std::string& Folder) {
  return Folder.empty() || Folder.back() == '/' ? Folder : Folder + "/";
}

// Must run before Load so that reader errors reach OpenAt with their file, line and position.
void PrepareReader(TCIL& Cil) {
  Cil.SetErrProc([](const std::string& T, const std::string& F, int32_t L, int32_t P) {
    Models().OpenAt(T, F, L, P);
  });
}

// A model file's columns as read: Columns[c] holds column c + 1 (empty for a repeated name,
// which is never read).
struct TReadModel {
  std::vector<std::string> Names;
  std::vector<TARe> Columns;
};

// Model files read whole, kept while the file stays as it was (platform::FileStamp): each
// combination of a run loads its model again, on every worker thread. Entries are immutable
// once filed.
platform::FilesKeptByStamp<std::shared_ptr<const TReadModel>>& ModelMemo() {
  static platform::FilesKeptByStamp<std::shared_ptr<const TReadModel>> m;
  return m;
}
}  // namespace

// Builds the path of a model file and looks it up through FindNoCase. With Folder empty, the name
// SUN gives MODS/SUN.mel under the base. When no regular file is found, it warns and returns the
// path with a leading "*", which callers must test for or strip.
std::string ModelFName(const std::string& Root, const std::string& Folder,
                       const std::string& Name) {
  const std::string root = Root.empty() ? std::string("APP") : Root;
  const std::string folder = Folder.empty() ? std::string("MODS") : Folder;
  // Only the exact text PROJ selects the project directory; any other root, the default included,
  // uses the program root.
  const std::string base = root == "PROJ" ? Models().ProjectDir() : Models().Root();
  // a name given as a path ("/..." or with its ".mel") is taken whole, the folder not put before it
  const std::string name = SlashPath(Name);
  const std::string file = HasExt(name, "mel") ? name : name + ".mel";
  const bool whole = !name.empty() && name[0] == '/';
  const std::string rel = whole ? file : SlashPath(folder) + "/" + file;
  std::string fn = FindNoCase(base, rel);
  if (!platform::IsRegularFile(fn)) {
    fn = whole ? rel : WithSlashOf(base) + rel;
    WARNAbs("ModelFName не найден файл <"_cp + fn + ">!");
    return "*" + fn;
  }
  return fn;
}

// Parses the header: the keyword line with the column count, a label with the row count, then one
// parameter name per line. Names ends up in file order, so Names[c - 1] belongs to column c. The
// reader stays loaded for the column reads that follow.
void Load_Model(TCIL& Reader, std::vector<std::string>& Names, const std::string& File,
                int32_t& Rows, int32_t& Columns, int32_t& FirstLine) {
  PrepareReader(Reader);
  Reader.Load(File, "Load_Model");
  Names.clear();
  for (;;) {
    Reader.NextLine();
    // An empty Line marks the end of the file. The loop has no other way out without the keyword,
    // so it relies on Err not returning.
    if (Reader.Line.empty())
      Reader.Err("В файле МОДЕЛИ не найдено ключевое слово <КОЛОНОК> или <COLUMNS>!"_cp);
    const std::string w = Reader.GetWord();
    if (w == "КОЛОНОК"_cp || w == "COLUMNS") break;
  }
  Columns = Reader.GetNum(1, 30);
  Reader.NextLine();
  Reader.GetWord();  // the label
  Rows = Reader.GetNum(1, 4001);
  const TPhysParamList& pl = ParamList();
  for (int32_t c = 1; c <= Columns; ++c) {
    // Ruler lines, whose first word contains "---", may stand between the names and are not
    // counted as columns.
    std::string key;
    do {
      Reader.NextLine();
      if (Reader.Line.empty())
        Reader.Err("Load_Model: файл кончился на имени колонки "_cp + IntStr(c) + " из "_cp +
                   IntStr(Columns));
      key = Reader.GetWord();
    } while (key.find("---") != std::string::npos);
    // An unknown name is refused here, before any data is read, since KindOf is later asked about
    // each name.
    if (!pl.IsKey(key))
      Reader.Err("Имя параметра для модели фотосферы <"_cp + key + "> недопустимо!"_cp + CRLF +
                 "проверьте список в файле ...\\SYS\\vemo.txt"_cp + CRLF +
                 "Закладка VEMO, кнопка Phys"_cp);
    Names.push_back(key);
  }
  // Two lines separate the last name from the data; the line number taken after them is the start
  // for every column.
  Reader.NextLine();
  Reader.NextLine();
  FirstLine = Reader.NextLineNum();
}

// Reads one column in a full pass over the rows, so columns can be read in any order. Values gets
// Rows + 1 elements, with row r at index r and element 0 left at 0.
void ReadModelColumn(TCIL& Reader, TARe& Values, int32_t FirstLine, int32_t Column,
                     int32_t Rows, const std::string& Key) {
  Reader.GotoLine(FirstLine);
  Values.assign(static_cast<size_t>(Rows) + 1, 0.0);
  for (int32_t r = 1; r <= Rows; ++r) {
    Reader.NextLine();
    if (Reader.Line.empty())
      Reader.Err("Load_Model: файл кончился на строке данных "_cp + IntStr(r) + " из "_cp +
                 IntStr(Rows));
    // Steps over the columns to the left: for Column 3 two words are dropped and GetReal takes the
    // third.
    for (int32_t k = 1; k < Column; ++k) Reader.GetWord();
    // A short row is caught before GetReal, and the error position is set just past the end of the
    // line, where the number is absent.
    if (TrimCtl(TailFrom(Reader.Line, Reader.Pos)).empty()) {
      Reader.SetWordPos(static_cast<int32_t>(Reader.Line.size()) + 1);
      Reader.Err("Load_Model: в строке данных "_cp + IntStr(r) + " нет числа в колонке "_cp +
                 IntStr(Column));
    }
    const double v = Reader.GetReal();
    // a temperature at or below zero is no model of an atmosphere; a pressure at or below zero
    // is taken and raised to 1E-20, with a warning, where a calculation fills its vector
    if ((Key == "T" || Key == "TEMP") && !(v > 0))
      Reader.Err("Load_Model: в строке данных "_cp + IntStr(r) + " колонка "_cp + IntStr(Column) +
                 " <" + Key + "> = " + ShortSt(8, v) + ": значение должно быть > 0!"_cp);
    Values[static_cast<size_t>(r)] = v;
  }
}

// Loads the model MOD into the keeper, then makes sure it has a filled X and links its vectors to
// it. Vectors already kept under the same key are not replaced. The file name comes from MOD. When
// the file is not found, ModelFName has warned and nothing is changed.
void TLVEMO::LoadModel(const std::string& Root, const std::string& Folder,
                       const std::string& /*File*/, const std::string& MOD) {
  const std::string fn = ModelFName(Root, Folder, MOD);
  if (!fn.empty() && fn[0] == '*') return;
  // the stamp is taken before the file is read: a change while it is read shows next time
  platform::FileStamp st;
  const bool stamped = platform::StampOfFile(fn, st);
  std::shared_ptr<const TReadModel> kept;
  if (stamped) ModelMemo().Find(fn, st, kept);
  std::vector<std::string> names;
  // the whole file is read before anything goes into the keeper
  std::vector<std::pair<std::string, TARe>> read;
  // Accepts a name only if the keeper lacks it and this load has not taken it yet, so the first of
  // two equal names wins.
  auto wanted = [&](const std::string& key) {
    if (FindVeMo(key, MOD, "", 0)) return false;
    for (const auto& r : read)
      if (r.first == key) return false;
    return true;
  };
  if (kept) {
    names = kept->Names;
    for (size_t c = 0; c < names.size(); ++c)
      if (wanted(names[c])) read.emplace_back(names[c], kept->Columns[c]);
  } else {
    TCIL cil;
    int32_t rows = 0, cols = 0, first = 0;
    Load_Model(cil, names, fn, rows, cols, first);
    auto whole = std::make_shared<TReadModel>();
    whole->Names = names;
    whole->Columns.resize(names.size());
    // A column skipped because the keeper has it leaves a gap in whole, which must then not be
    // filed: a later load into a keeper without that vector would get an empty column. A repeated
    // name does no harm, as its first occurrence holds the values.
    bool all = true;  // every column the file names read (none already in the keeper)
    for (int32_t c = 1; c <= cols; ++c) {
      const std::string& key = names[static_cast<size_t>(c - 1)];
      if (!wanted(key)) {
        if (FindVeMo(key, MOD, "", 0)) all = false;
        continue;
      }
      TARe values;
      ReadModelColumn(cil, values, first, c, rows, key);
      whole->Columns[static_cast<size_t>(c - 1)] = values;
      read.emplace_back(key, std::move(values));
    }
    cil.Unload();
    if (all && stamped && platform::SettledStamp(st)) ModelMemo().Keep(fn, st, std::move(whole));
  }
  // Remembers exactly which vectors this load created, so that a failure below can remove them and
  // leave older ones alone.
  std::vector<TVEMO*> added;
  for (auto& r : read)
    added.push_back(AddVeMo(r.first, MOD, r.second, 1,
                            static_cast<uint8_t>(ParamList().KindOf(r.first)), "", 0, ""));
  TVEMO* X = FindVeMo("X", MOD, "", 0);
  if (!X) {
    X = InitX0(MOD);
    added.push_back(X);
  }
  if (!X->IsFilled() && !X->SrcXFill()) {
    // The message is built before the deletion because ReportList has to show the vectors that
    // were available as a source.
    const std::string msg = "VEMO.SrcXFill Модель <"_cp + MOD +
                            "> Для вектора <X> не найдено соответствия в оригинальной модели!"_cp +
                            CRLF + "в списке ниже должен быть вектор глубин h"_cp + CRLF +
                            JoinCRLF(*ReportList());
    // the model is not loaded: what this load added leaves the keeper again
    DelWhere([&](const TVEMO& v) {
      for (const TVEMO* a : added)
        if (a == &v) return true;
      return false;
    });
    ErrAbs(msg);
  }
  if (!X->IsFilled()) return;
  // Goes over all names of the file, not just the added ones, so vectors that were in the keeper
  // before also get this X as their depth scale.
  for (const std::string& key : names) {
    if (key == "X") continue;
    if (TVEMO* v = FindVeMo(key, MOD, "", 0)) v->LGTAU = X;
  }
}

// Fills this vector from a kept vector of the same model. The first conversion record whose Target
// is this name and whose source exists wins, so the order of ConvList sets the preference. A
// source that exists but is not filled is fatal rather than passed over. With no match it returns
// false and leaves the vector untouched.
bool TVEMO::SrcXFill() {
  TConvList& L = *CalcCtx().ConvList;
  TLVEMO& K = Keeper();
  for (int32_t i = 0; i < L.Count(); ++i) {
    const TConvertRec* r = L.Item(i);
    if (!r) ErrAbs("VEMO(" + sMOD + "." + NAME + ") ConvertRec Not Assigned!");
    if (r->Target != NAME) continue;
    TVEMO* s = K.FindVeMo(r->Source, sMOD, sIdV, 0);
    if (!s) continue;
    if (!s->IsFilled())
      ModFatal("VEMO.SrcXFill Модель <"_cp + sMOD + "> вектор <"_cp + s->NAME + "> НЕ ЗАПОЛНЕН!"_cp);
    A.assign(s->A.size(), 0.0);
    N = s->N;
    for (int32_t j = 1; j <= N; ++j) {
      double x = s->A[static_cast<size_t>(j)];
      // For these two conversions a smaller value is raised first: 0 or -5 reaches fn_convert as
      // 1e-30.
      if ((r->ID == 2 || r->ID == 6) && x < 1e-30) x = 1e-30;
      A[static_cast<size_t>(j)] = fn_convert(r->ID, x);
    }
    KA = FilledMark;
    return true;
  }
  return false;
}

// Works as SrcXFill does, but takes its source from List instead of the keeper, and finding no
// match is fatal.
void TVEMO::SrcTabXFill(const std::vector<std::unique_ptr<TVEMO>>& List) {
  TConvList& L = *CalcCtx().ConvList;
  for (int32_t i = 0; i < L.Count(); ++i) {
    const TConvertRec* r = L.Item(i);
    if (!r) ErrAbs("VEMO(" + sMOD + "." + NAME + ") ConvertRec Not Assigned!");
    if (r->Target != NAME) continue;
    const TVEMO* s = nullptr;
    for (const auto& v : List)
      if (v->NAME == r->Source) {
        s = v.get();
        break;
      }
    if (!s) continue;
    if (!s->IsFilled())
      ModFatal("VEMO.SrcTabXFill Модель <"_cp + sMOD + "> вектор <"_cp + s->NAME +
               "> НЕ ЗАПОЛНЕН!"_cp);
    A.assign(s->A.size(), 0.0);
    N = s->N;
    for (int32_t j = 1; j <= N; ++j) {
      double x = s->A[static_cast<size_t>(j)];
      if ((r->ID == 2 || r->ID == 6) && x < 1e-30) x = 1e-30;
      A[static_cast<size_t>(j)] = fn_convert(r->ID, x);
    }
    KA = FilledMark;
    return;
  }
  ModFatal("VEMO.SrcTabXFill Модель <"_cp + sMOD +
           "> Для вектора <X> не найдено соответствия в оригинальной модели!"_cp + CRLF +
           JoinCRLF(*Keeper().ReportList()));
}

// Reads every column of a table file into List, replacing its contents; the caller owns the
// vectors. Repeated names are kept here, so List[c - 1] is always column c.
void LoadModelList(const std::string& Root, const std::string& Folder, const std::string& MOD,
                   std::vector<std::unique_ptr<TVEMO>>& List, const std::string& File) {
  const std::string fn = ModelFName(Root, Folder, File);
  TCIL cil;
  std::vector<std::string> names;
  int32_t rows = 0, cols = 0, first = 0;
  // The "*" of a file not found is cut off, so the reader is given the plain path and the load is
  // still attempted, unlike in LoadModel.
  Load_Model(cil, names, fn[0] == '*' ? fn.substr(1) : fn, rows, cols, first);
  List.clear();
  for (int32_t c = 1; c <= cols; ++c) {
    auto v = std::make_unique<TVEMO>();
    v->NAME = names[static_cast<size_t>(c - 1)];
    v->sMOD = MOD;
    v->sTAB = File;
    v->FMOD = 0;
    v->KTyp = 1;
    v->KX = static_cast<uint8_t>(ParamList().KindOf(v->NAME));
    ReadModelColumn(cil, v->A, first, c, rows, v->NAME);
    v->N = rows;
    v->MakeSId();
    v->SetFilled();
    v->SetScales();
    v->SetRepFmt();
    List.push_back(std::move(v));
  }
  cil.Unload();
}

// Fills this vector from a table named in Text, as in "T NAME". N and a filled LGTAU must be set
// beforehand: they give the points at which the table is evaluated.
void TVEMO::SrcFillTab(const std::string& Text) {
  if (WordN(Text, 1) != "T")
    ErrAbs("VEMO.SrcFill(" + Text + ") предназначенн только для таблиц T"_cp);
  const std::string table = WordN(Text, 2);
  std::vector<std::unique_ptr<TVEMO>> list;
  LoadModelList("", "", sMOD, list, table);
  TVEMO* XV = nullptr;
  TVEMO* SV = nullptr;
  // There is no early exit, so with several matching columns the last one is used.
  for (auto& v : list) {
    if (v->KX == 1) XV = v.get();
    if (v->NAME == NAME) SV = v.get();
  }
  if (!SV)
    ErrAbs("VEMO.SrcFill(" + Text + ") MOD=" + sMOD + " Tabl=" + table +
           " не найден вектор  NAME="_cp + NAME + "!!!");
  if (!XV)
    ErrAbs("VEMO.SrcFill(" + Text + ") MOD=" + sMOD + " NAME=" + NAME + " Tabl=" + table +
           " не найден вектор X или log(Tau)!"_cp);
  std::unique_ptr<TVEMO> ownX;
  TVEMO* depth = XV;
  // The depth column has another name, so a temporary X is converted from the table. ownX has to
  // live until the last func call, because SV points to it.
  if (XV->NAME != "X") {
    ownX = std::make_unique<TVEMO>();
    ownX->sMOD = sMOD;
    ownX->NAME = "X";
    ownX->KX = 1;
    ownX->SrcTabXFill(list);
    depth = ownX.get();
  }
  // The depth link and Kh are set before SplineInit, which prepares the curve that func evaluates
  // below.
  SV->LGTAU = depth;
  SV->Kh = 0;
  SV->SplineInit();
  if (!LGTAU || !LGTAU->IsFilled())
    ErrAbs("VEMO.SrcFill(" + Text + ") MOD=" + sMOD + " NAME=" + NAME +
           " не заполнен вектор глубин LGTAU!"_cp);
  if (static_cast<int32_t>(A.size()) < N + 1) A.resize(static_cast<size_t>(N) + 1);
  // The table may have a different number of rows: each of this vector's N depths is looked up on
  // the table's curve.
  for (int32_t i = 1; i <= N; ++i) A[static_cast<size_t>(i)] = SV->func(LGTAU->A[static_cast<size_t>(i)]);
  if (ownX) ownX->Clear();
  for (auto& v : list) v->Clear();
  list.clear();
  SetFilled();
}
