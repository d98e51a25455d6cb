// The profile list (lookups by key, deletes, the quest list) and its text: a written block read
// back gives the profile it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "support/SynEnv.h"
#include "support/TestSupport.h"
#include "synthesis/profiles/cvLUnno.h"

using testsupport::SynEnv;
using testsupport::TLine;

namespace {

std::unique_ptr<TUNNO> Prof(const std::string& Q, int32_t IQ, int32_t K, int32_t KDif = 0) {
  auto u = std::make_unique<TUNNO>();
  u->QUEST = Q;
  u->IQ = IQ;
  u->KVARI = K;
  u->KDif = KDif;
  return u;
}

std::string FatalText(const std::function<void()>& F) {
  try {
    F();
  } catch (const EInOutError& e) {
    return e.what();
  }
  return std::string();
}

TEST(LUnno, LookupsByKey) {
  SynEnv env;
  TLUNNO L;
  TUNNO* first = L.Add(Prof("A", 1, 1));
  L.Add(Prof("A", 2, 1));
  TUNNO* last = L.Add(Prof("A", 1, 1));
  L.Add(Prof("A", 1, 2));
  TUNNO* dif = L.Add(Prof("A", 3, 1, 1));
  L.Add(Prof("B", 1, 1));
  L.Add(Prof("A", 0, 1));
  EXPECT_EQ(L.GetByVar("A", 1, 1), last);  // the one added last wins
  EXPECT_NE(L.GetByVar("A", 1, 1), first);
  EXPECT_EQ(L.GetByVar("A", 1, 3), nullptr);
  EXPECT_EQ(L.GetDifByVar("A", 1), dif);
  EXPECT_EQ(L.ListByVar("A", 0, 1).size(), 4u);  // every step, no difference profile
  EXPECT_EQ(L.ListByVar("A", 1, 1).size(), 2u);
  EXPECT_EQ(L.CountQuest("A", 1), 3);
  EXPECT_EQ(L.CountQuest("A", 0), 1);  // IQ compared exactly
  EXPECT_NE(FatalText([&] { L.GetByVar("A", 0, 1); }).find("IQ=0"), std::string::npos);
  auto q = L.QuestList();
  ASSERT_TRUE(q);
  EXPECT_EQ(q->Text(), TStringList({"A 0", "A 1", "A 2", "A 3", "B 1"}).Text());
  EXPECT_EQ(TLUNNO().QuestList(), nullptr);
}

TEST(LUnno, DeletesKeepTheOrderOfTheRest) {
  SynEnv env;
  TLUNNO L;
  for (int i = 0; i < 7; ++i) L.Add(Prof(i == 0 || i == 2 || i == 5 ? "Q" : "R", 1 + i % 2, i));
  L.DeleteQuest("Q");
  ASSERT_EQ(L.Count(), 4);
  const int32_t kept[] = {1, 3, 4, 6};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(L.Items(i)->KVARI, kept[i]);
  L.DeleteQuestIQ("R", 2);  // KVARI 1 and 3
  ASSERT_EQ(L.Count(), 2);
  EXPECT_EQ(L.Items(0)->KVARI, 4);
  EXPECT_EQ(L.Items(1)->KVARI, 6);
}

// A variator of quest QTEST step 1 with NK combinations, filed in the context's list and made
// the working one.
TVARIATOR* QuestVari(SynEnv& Env, int32_t NK) {
  auto v = std::make_unique<TVARIATOR>("QTEST", 1);
  v->AddP("#LIN FE6302");
  if (NK == 2) v->AddP("#H 0 1000");
  if (NK == 3) v->AddP("#H 0 1000 2000");
  TVARIATOR* p = v.get();
  Env.ctx.LVARI->Append(std::move(v));
  Env.ctx.VARI = p;
  return p;
}

// A computed-looking profile of combination K: half profile, Stokes Q, U, V, CONT not divided.
std::unique_ptr<TUNNO> Computed(int32_t K, double Cont, int32_t K4 = 4) {
  auto u = std::make_unique<TUNNO>();
  TLine line;
  line.C = Cont;
  testsupport::MakeHalf(*u, line, 11, 10);
  u->ALG = "CONT";
  u->QUEST = "QTEST";
  u->IQ = 1;
  u->KVARI = K;
  u->sULin = "FE6302";
  u->K4 = K4;
  u->KMJU = 1;
  u->MJU = 0.8;
  u->KLGT = 1;
  u->LGT = -3.25;
  u->KCONT = 0;
  u->DLVD = 0.042046;
  if (K4 == 4)
    for (int32_t i = 1; i <= u->NDL; ++i) {
      u->UQ[i] = Cont * 0.01 * i;
      u->UU[i] = -Cont * 0.002 * i;
    }
  else
    for (TARe* a : {&u->UQ, &u->UU, &u->UV}) TARe().swap(*a);
  return u;
}

// Written to a file, read back.
std::unique_ptr<TLUNNO> RoundTrip(testsupport::TempDir& Dir, const std::vector<TUNNO*>& Us,
                                  int32_t N) {
  TStringList text;
  text.Add("! control text would stand here");
  for (TUNNO* u : Us) text.AddStrings(*UnnoReport(*u));
  const std::string file = Dir.file("r.txt");
  text.SaveToFile(file);
  auto L = std::make_unique<TLUNNO>();
  L->LoadFromFile(file, N);
  return L;
}

void ExpectSame(const TUNNO& A, const TUNNO& B) {
  ASSERT_EQ(A.NDL, B.NDL);
  EXPECT_EQ(A.K4 == 0 ? 4 : A.K4, B.K4);
  EXPECT_EQ(A.KSym, B.KSym);
  EXPECT_EQ(A.KCONT, B.KCONT);
  EXPECT_NEAR(A.CONT, B.CONT, std::fabs(A.CONT) * 1e-7);
  EXPECT_NEAR(A.DLVD, B.DLVD, 5e-6);
  EXPECT_NEAR(A.LAMB, B.LAMB, 5e-5);
  EXPECT_NEAR(A.LGT, B.LGT, 1e-4);
  EXPECT_NEAR(A.MJU, B.MJU, 1e-4);
  EXPECT_EQ(A.sULin, B.sULin);
  for (int32_t i = 1; i <= A.NDL; ++i) {
    EXPECT_NEAR(A.UL[i], B.UL[i], 1e-6) << i;
    const double tol = std::fabs(A.CONT) * 1e-9 + 1e-12;
    EXPECT_NEAR(A.UI[i], B.UI[i], std::fabs(A.UI[i]) * 1e-9 + tol) << i;
    if (B.K4 != 1) {
      EXPECT_NEAR(A.UQ[i], B.UQ[i], std::fabs(A.UQ[i]) * 1e-9 + tol) << i;
      EXPECT_NEAR(A.UU[i], B.UU[i], std::fabs(A.UU[i]) * 1e-9 + tol) << i;
      EXPECT_NEAR(A.UV[i], B.UV[i], std::fabs(A.UV[i]) * 1e-9 + tol) << i;
    }
  }
}

TEST(LUnnoText, WrittenBlocksReadBackAsTheyWere) {
  struct TCase {
    const char* name;
    double cont;
    int32_t k4, kcont;
  } cases[] = {
      {"divided at output", 3.2, 4, 0},
      {"continuum 1, undivided", 1, 4, 0},
      {"large continuum", 2.5e13, 4, 0},
      {"already divided", 2.5e13, 4, 1},
      {"intensity only", 7.5, 1, 0},
      {"K4 0 means four", 1, 0, 0},
  };
  for (const TCase& c : cases) {
    SynEnv env;
    testsupport::TempDir dir;
    QuestVari(env, 2);
    auto a = Computed(1, c.cont, c.k4 == 1 ? 1 : 4);
    auto b = Computed(2, c.cont, c.k4 == 1 ? 1 : 4);
    a->K4 = b->K4 = c.k4;
    if (c.kcont == 1) {
      a->DivCont();
      b->DivCont();
    }
    auto L = RoundTrip(dir, {a.get(), b.get()}, 2);
    ASSERT_EQ(L->Count(), 2) << c.name;
    SCOPED_TRACE(c.name);
    ExpectSame(*a, *L->Items(0));
    ExpectSame(*b, *L->Items(1));
    EXPECT_EQ(L->Items(1)->KVARI, 2);
    EXPECT_EQ(L->Items(1)->QUEST, "QTEST");
  }
}

TEST(LUnnoText, WriterFormsAndLeavesTheProfile) {
  SynEnv env;
  QuestVari(env, 1);
  auto u = Computed(1, 2.5e13);
  for (TARe* a : {&u->UQ, &u->UU, &u->UV})
    for (double& v : *a) v = 0;
  auto r = UnnoReport(*u);
  const std::string text = r->Text();
  EXPECT_NE(text.find("CONT=25E+12"), std::string::npos) << text;
  EXPECT_NE(text.find("ПРИ ВЫВОДЕ"_cp), std::string::npos);
  EXPECT_NE(text.find("DLVD= 42.05"), std::string::npos) << text;
  EXPECT_NE(text.find("VARI_K=1 VARI_N=1 : "), std::string::npos);
  EXPECT_NE(text.find(" D_LAMB "), std::string::npos);
  // zero Q, U and V: the block is written intensity-only (the summary line keeps the profile's
  // form) and reads back so; the profile itself keeps its arrays
  EXPECT_NE(text.find("K4=4"), std::string::npos) << text;
  EXPECT_NE(text.find("Описатель 4-х профилей K4=1"_cp), std::string::npos) << text;
  EXPECT_EQ(text.find("RQ"), std::string::npos) << text;
  EXPECT_EQ(u->K4, 4);
  EXPECT_EQ(u->UQ.size(), u->UI.size());
  testsupport::TempDir dir;
  auto L = RoundTrip(dir, {u.get()}, 1);
  ASSERT_EQ(L->Count(), 1);
  EXPECT_EQ(L->Items(0)->K4, 1);
  EXPECT_NEAR(L->Items(0)->UI[5], u->UI[5], std::fabs(u->UI[5]) * 1e-9);
  // one V value not zero: the four columns
  u->UV[3] = 1e-9;
  const std::string four = UnnoReport(*u)->Text();
  EXPECT_NE(four.find("RI RQ RU RV RL"), std::string::npos) << four;
  EXPECT_NE(four.find("Описатель 4-х профилей K4=4"_cp), std::string::npos) << four;
}

TEST(LUnnoText, AbsoluteColumnWithReferenceWavelength) {
  SynEnv env;
  testsupport::TempDir dir;
  QuestVari(env, 1);
  Synthesis().Lam0ForPu.Install([] { return std::string("6300"); });
  auto u = Computed(1, 1.5);
  const int32_t saved = TraceMask;
  TraceMask |= 1 << 28;
  std::unique_ptr<TLUNNO> L;
  const std::string text = UnnoReport(*u)->Text();
  L = RoundTrip(dir, {u.get()}, 1);
  TraceMask = saved;
  EXPECT_NE(text.find(" LAMBDA "), std::string::npos);
  EXPECT_NE(text.find("LAM0=6300"), std::string::npos) << text;
  ASSERT_EQ(L->Count(), 1);
  ExpectSame(*u, *L->Items(0));
}

TEST(LUnnoText, ReaderRefusesCountAndOrderAndEndsShortTables) {
  SynEnv env;
  testsupport::TempDir dir;
  QuestVari(env, 3);
  auto a = Computed(1, 1), b = Computed(3, 1);
  // blocks 1, 3: refused at the second block
  std::string err = FatalText([&] { RoundTrip(dir, {a.get(), b.get()}, 3); });
  EXPECT_NE(err.find("Нарушен порядок профилей"_cp), std::string::npos) << err;
  // a count that is not the variator's
  QuestVari(env, 2);
  err = FatalText([&] { RoundTrip(dir, {a.get()}, 3); });
  EXPECT_NE(err.find("Число вариантов"_cp), std::string::npos) << err;
  // a table with fewer rows than NDL (it ends at the "=====" line, or the file ends after a
  // row) keeps the rows it has, with a warning naming the file, its NDL and the rows read
  QuestVari(env, 1);
  const TStringList whole = *UnnoReport(*a);
  int first = 0;
  while (first < whole.Count() && whole[first].find(" D_LAMB ") == std::string::npos) ++first;
  ++first;
  ASSERT_LT(first + a->NDL, whole.Count());
  struct TCut {
    const char* Name;
    int Keep;      // rows kept
    bool EndLine;  // the "=====" line after them
  };
  for (const TCut c : {TCut{"whole", a->NDL, true}, TCut{"early end", a->NDL - 2, true},
                       TCut{"file cut", 4, false}, TCut{"no rows", 0, false}}) {
    SCOPED_TRACE(c.Name);
    TStringList text;
    for (int i = 0; i < first + c.Keep; ++i) text.Add(whole[i]);
    if (c.EndLine) text.Add("=====");
    const std::string file = dir.file(std::string("cut ") + c.Name + ".txt");
    text.SaveToFile(file);
    TLUNNO L;
    TJob job("load");
    RunJob(job, [&](TJob&) { L.LoadFromFile(file, 1); });
    ASSERT_EQ(L.Count(), 1);
    EXPECT_EQ(L.Items(0)->NDL, c.Keep);
    EXPECT_EQ(NOf(L.Items(0)->UI), c.Keep);
    if (c.Keep > 0) {
      EXPECT_NEAR(L.Items(0)->UL[c.Keep], a->UL[c.Keep], 1e-6);
    }
    std::string said;
    for (const auto& w : job.Warnings()) said += w.Text + "\n";
    if (c.Keep == a->NDL) {
      EXPECT_EQ(said, "");
      continue;
    }
    EXPECT_EQ(job.WarningCount(), 1) << said;
    EXPECT_NE(said.find("LUNNO.LoadFromFile - профиль №1 файла <"_cp + file +
                        "> короче заголовка: NDL="_cp + IntStr(a->NDL) +
                        ", прочитано строк "_cp + IntStr(c.Keep) + " !"),
              std::string::npos)
        << said;
  }
}

// The lines of a file as written (an item of a written list may hold CR LF).
std::vector<std::string> FileLines(const std::string& File) {
  std::vector<std::string> r;
  std::istringstream in(testsupport::ReadFile(File));
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.push_back(l);
  }
  return r;
}

void WriteLines(const std::string& File, const std::vector<std::string>& Lines) {
  std::ofstream out(File, std::ios::binary);
  for (const std::string& l : Lines) out << l << "\r\n";
}

std::string Said(const TJob& Job) {
  std::string s;
  for (const auto& w : Job.Warnings()) s += w.Text + "\n";
  return s;
}

// A value that is not a number (in any column of the Stokes values) reads back as such in its
// own column; the rest of its row and the next rows stay in theirs, without a warning.
TEST(LUnnoText, ValuesThatAreNotNumbersReadBackInTheirColumns) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct TCase {
    const char* Name;
    TARe TUNNO::*Column;
    double Value;
  } cases[] = {{"I NaN", &TUNNO::UI, nan},   {"Q NaN", &TUNNO::UQ, nan},
               {"U +Inf", &TUNNO::UU, inf},  {"V -Inf", &TUNNO::UV, -inf}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SynEnv env;
    testsupport::TempDir dir;
    QuestVari(env, 1);
    auto a = Computed(1, 1);
    ((*a).*c.Column)[3] = c.Value;
    std::unique_ptr<TLUNNO> L;
    TJob job("load");
    RunJob(job, [&](TJob&) { L = RoundTrip(dir, {a.get()}, 1); });
    EXPECT_EQ(Said(job), "");
    ASSERT_EQ(L->Count(), 1);
    const TUNNO& b = *L->Items(0);
    ASSERT_EQ(b.NDL, a->NDL);
    for (TARe TUNNO::*col : {&TUNNO::UL, &TUNNO::UI, &TUNNO::UQ, &TUNNO::UU, &TUNNO::UV})
      for (int32_t i = 1; i <= a->NDL; ++i) {
        const double x = ((*a).*col)[static_cast<size_t>(i)];
        const double y = (b.*col)[static_cast<size_t>(i)];
        if (std::isnan(x))
          EXPECT_TRUE(std::isnan(y)) << i << " " << y;
        else if (std::isinf(x))
          EXPECT_EQ(x, y) << i;
        else
          EXPECT_NEAR(x, y, std::fabs(x) * 1e-9 + 1e-6) << i;
      }
  }
}

// A row with fewer words than its header's columns is left out with a warning naming the file,
// the profile and the line (the rows after it keep their columns); rows past the header's NDL
// are not read and are told as a cut table is; a level table after the rows is no extra row.
TEST(LUnnoText, ShortRowsAndRowsPastTheHeaderAreTold) {
  struct TCase {
    const char* Name;
    std::vector<int> Short;  // rows (1-based) that lose their Q value
    int TitleNDL;            // the header's NDL (0: as written)
    bool Levels;             // a level table after the rows
    int Read;                // points read
  } cases[] = {{"one short row", {3}, 0, false, 10},
               {"two short rows", {3, 7}, 0, false, 9},
               {"NDL below its rows", {}, 8, false, 8},
               {"level table after the rows", {}, 0, true, 11}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SynEnv env;
    testsupport::TempDir dir;
    QuestVari(env, 1);
    auto a = Computed(1, 1);
    ASSERT_EQ(a->NDL, 11);
    if (c.Levels) {
      for (TARe* t : {&a->YInt, &a->WingL, &a->WingR, &a->BiSec, &a->Width}) t->assign(4, 0.0);
      for (size_t i = 1; i < 4; ++i) a->YInt[i] = 0.2 * static_cast<double>(i);
    }
    const std::string file = dir.file("r.txt");
    UnnoReport(*a)->SaveToFile(file);
    std::vector<std::string> lines = FileLines(file);
    const auto head = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find(" D_LAMB ") != std::string::npos;
    });
    ASSERT_NE(head, lines.end());
    const size_t first = static_cast<size_t>(head - lines.begin()) + 1;  // row 1's index
    if (c.Levels) {
      ASSERT_EQ(TrimCtl(lines[first + 11]), "-----");
    }
    std::vector<int> shortLines;
    for (int r : c.Short) {
      std::istringstream in(lines[first + static_cast<size_t>(r) - 1]);
      std::vector<std::string> w;
      for (std::string x; in >> x;) w.push_back(x);
      w.erase(w.begin() + 2);
      std::string row;
      for (const std::string& x : w) row += " " + x;
      lines[first + static_cast<size_t>(r) - 1] = row;
      shortLines.push_back(static_cast<int>(first) + r);
    }
    if (c.TitleNDL > 0) {
      const size_t p = lines[0].find("NDL=11");
      ASSERT_NE(p, std::string::npos);
      lines[0].replace(p, 6, "NDL=" + IntStr(c.TitleNDL));
    }
    WriteLines(file, lines);
    TLUNNO L;
    TJob job("load");
    RunJob(job, [&](TJob&) { L.LoadFromFile(file, 1); });
    ASSERT_EQ(L.Count(), 1);
    const TUNNO& b = *L.Items(0);
    ASSERT_EQ(b.NDL, c.Read);
    // the points read are the file's rows that were whole, in their columns
    for (int32_t i = 1, r = 1; i <= b.NDL; ++i, ++r) {
      while (std::find(c.Short.begin(), c.Short.end(), r) != c.Short.end()) ++r;
      EXPECT_NEAR(b.UL[i], a->UL[r], 1e-6) << i;
      EXPECT_NEAR(b.UI[i], a->UI[r], 1e-9) << i;
      EXPECT_NEAR(b.UQ[i], a->UQ[r], 1e-9) << i;
      EXPECT_NEAR(b.UV[i], a->UV[r], 1e-9) << i;
    }
    const std::string said = Said(job);
    const std::string about = "LUNNO.LoadFromFile - профиль №1 файла <"_cp + file + ">";
    if (!c.Short.empty()) {
      EXPECT_EQ(job.WarningCount(), 1) << said;
      EXPECT_NE(said.find(about + ": в строке "_cp + IntStr(shortLines[0]) +
                          " чисел 7, а столбцов в заголовке 8 - строка пропущена"_cp +
                          (c.Short.size() > 1 ? " (всего таких строк 2)"_cp : "") + " !"),
                std::string::npos)
          << said;
    } else if (c.TitleNDL > 0) {
      EXPECT_EQ(job.WarningCount(), 1) << said;
      EXPECT_NE(said.find(about + " длиннее заголовка: NDL=8, строк в таблице 11, прочитано "_cp
                                  "строк 8 !"_cp),
                std::string::npos)
          << said;
    } else {
      EXPECT_EQ(said, "");
    }
  }
}

// Every field of a row and of a block's title lines, with a value that is not a number (NaN,
// Inf, -Inf), one beyond the largest double, the largest double and an empty field: a title
// field the reader reads refuses the file (the error names the file and the line); a wavelength
// that is not a number refuses it naming the profile and the line too; a number beyond the
// largest double in a row and an empty field cost their row, with a warning naming the line;
// NaN and Inf stay in the Stokes columns; the columns the reader does not read (RL, k, nn) and
// the title's KL and ILAM keep the row. NDL -5 and 0 are refused naming the block; NDL 1 reads
// one row and tells the rest.
TEST(LUnnoText, EveryFieldOfARowAndATitleReadsOrIsRefusedByTheRule) {
  enum TRule { kRefused, kWavelength, kKept, kRowCost, kNDL1 };
  constexpr const char* kNoWord = "<empty>";
  const char* const tokens[] = {"NaN", "Inf", "-Inf", "1.8+308", "1.7976931348623157+308",
                                kNoWord};
  const int kRowLine = 3;  // the row changed (1-based)
  struct TCase {
    std::string Field;  // a title key, or a row column "#c"
    std::string Token;
    TRule Rule;
  };
  std::vector<TCase> cases;
  // the row's columns, enumerated from the header the writer writes
  const std::vector<std::string> columns = {"D_LAMB", "RI", "RQ", "RU", "RV", "RL", "k", "nn"};
  for (size_t c = 0; c < columns.size(); ++c)
    for (const char* t : tokens) {
      const std::string tok = t;
      const bool notNumber = tok == "NaN" || tok == "Inf" || tok == "-Inf";
      TRule r;
      if (tok == kNoWord || tok == "1.8+308")
        r = kRowCost;
      else if (c >= 5)
        r = kKept;  // not read
      else if (c == 0)
        r = notNumber ? kWavelength : kKept;
      else
        r = kKept;
      if (tok == "1.8+308" && c >= 5) r = kKept;
      cases.push_back({"#" + std::to_string(c), tok, r});
    }
  // the title lines' fields: every one the writer writes
  const std::vector<std::string> read = {"LAMB", "NDL",  "KSym",    "DLVD", "VARI_K",
                                         "VARI_N", "CONT", "LG(TAU)", "MJU",  "K4"};
  for (const std::string& f : read)
    for (const char* t : tokens)
      if (std::string(t) != "1.7976931348623157+308") cases.push_back({f, t, kRefused});
  for (const char* t : tokens) cases.push_back({"KL", t, kKept});
  for (const char* t : tokens) cases.push_back({"ILAM", t, kKept});
  cases.push_back({"NDL", "-5", kRefused});
  cases.push_back({"NDL", "0", kRefused});
  cases.push_back({"NDL", "1", kNDL1});

  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Field + " " + c.Token);
    SynEnv env;
    testsupport::TempDir dir;
    QuestVari(env, 1);
    auto a = Computed(1, 1);
    a->KCONT = 1;  // the values as they stand
    const std::string file = dir.file("r.txt");
    UnnoReport(*a)->SaveToFile(file);
    std::vector<std::string> lines = FileLines(file);
    const auto head = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find(" D_LAMB ") != std::string::npos;
    });
    ASSERT_NE(head, lines.end());
    {
      std::istringstream in(*head);
      std::vector<std::string> h;
      for (std::string x; in >> x;) h.push_back(x);
      ASSERT_EQ(h, columns);
    }
    const size_t row = static_cast<size_t>(head - lines.begin()) + kRowLine;
    const std::string tok = c.Token == kNoWord ? "" : c.Token;
    size_t changed = 0;  // 0-based index of the changed line
    if (c.Field[0] == '#') {
      const size_t col = static_cast<size_t>(std::stoi(c.Field.substr(1)));
      std::istringstream in(lines[row]);
      std::vector<std::string> w;
      for (std::string x; in >> x;) w.push_back(x);
      ASSERT_EQ(w.size(), columns.size());
      if (tok.empty())
        w.erase(w.begin() + static_cast<std::ptrdiff_t>(col));
      else
        w[col] = tok;
      std::string l;
      for (const std::string& x : w) l += " " + x;
      lines[row] = l;
      changed = row;
    } else {
      const std::string key = c.Field + "=";
      // (the summary line, which the reader passes over, repeats K4 and NDL)
      auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(key) != std::string::npos && TrimCtl(l).rfind("Q=", 0) != 0;
      });
      ASSERT_NE(at, lines.end()) << key;
      std::string& l = *at;
      const size_t b = l.find(key) + key.size();
      size_t e = b;
      while (e < l.size() && l[e] == ' ') ++e;
      while (e < l.size() && l[e] != ' ') ++e;
      l.replace(b, e - b, tok);
      changed = static_cast<size_t>(at - lines.begin());
    }
    WriteLines(file, lines);
    TLUNNO L;
    L.Add(Prof("OTHER", 1, 1));
    TJob job("load");
    std::string fatal;
    RunJob(job, [&](TJob&) { fatal = FatalText([&] { L.LoadFromFile(file, 1); }); });
    const std::string said = Said(job);
    const std::string line = IntStr(static_cast<int32_t>(changed) + 1);
    const std::string about = "LUNNO.LoadFromFile - профиль №1 файла <"_cp + file + ">";
    switch (c.Rule) {
      case kRefused:
      case kWavelength:
        EXPECT_NE(fatal.find("FileName=<" + file + ">"), std::string::npos) << fatal;
        EXPECT_NE(fatal.find(" str=" + line + " "), std::string::npos) << fatal;
        if (c.Rule == kWavelength) {
          EXPECT_NE(fatal.find(about + ": длина волны <"_cp + tok + "> в строке "_cp + line +
                               " не число !"_cp),
                    std::string::npos)
              << fatal;
        }
        if (c.Field == "NDL" && (tok == "-5" || tok == "0")) {
          EXPECT_NE(fatal.find("Число точек NDL="_cp + tok +
                               " меньше 1 в блоке профиля UNNO_PROF №1 !"_cp),
                    std::string::npos)
              << fatal;
        }
        // the list as it was
        ASSERT_EQ(L.Count(), 1);
        EXPECT_EQ(L.Items(0)->QUEST, "OTHER");
        break;
      case kKept:
      case kRowCost:
      case kNDL1: {
        ASSERT_EQ(fatal, "");
        ASSERT_EQ(L.Count(), 2);
        const TUNNO& b = *L.Items(1);
        const int32_t lost = c.Rule == kRowCost ? kRowLine : 0;
        ASSERT_EQ(b.NDL, c.Rule == kNDL1 ? 1 : lost ? 10 : 11);
        // the rows read are the file's, in their columns
        for (int32_t i = 1, r = 1; i <= b.NDL; ++i, ++r) {
          if (r == lost) ++r;
          const bool here = r == kRowLine && c.Field[0] == '#';
          const size_t col = here ? static_cast<size_t>(std::stoi(c.Field.substr(1))) : 99;
          auto expect = [&](const TARe& A, const TARe& B, size_t Col, double Tol) {
            const double x = A[static_cast<size_t>(r)], y = B[static_cast<size_t>(i)];
            if (col != Col) {
              EXPECT_NEAR(y, x, Tol) << i;
              return;
            }
            if (c.Token == "NaN")
              EXPECT_TRUE(std::isnan(y)) << y;
            else if (c.Token == "Inf" || c.Token == "-Inf")
              EXPECT_EQ(y, (c.Token[0] == '-' ? -1 : 1) * std::numeric_limits<double>::infinity());
            else
              EXPECT_EQ(y, Col == 0 ? std::numeric_limits<double>::max() / 1000 + a->LAMB
                                    : std::numeric_limits<double>::max());
          };
          expect(a->UL, b.UL, 0, 1e-6);
          expect(a->UI, b.UI, 1, 1e-9);
          expect(a->UQ, b.UQ, 2, 1e-9);
          expect(a->UU, b.UU, 3, 1e-9);
          expect(a->UV, b.UV, 4, 1e-9);
        }
        if (c.Rule == kKept) {
          EXPECT_EQ(said, "");
        } else if (c.Rule == kNDL1) {
          EXPECT_NE(said.find(about + " длиннее заголовка: NDL=1"_cp), std::string::npos) << said;
        } else {
          EXPECT_EQ(job.WarningCount(), 1) << said;
          EXPECT_NE(said.find(about + ": в строке "_cp + line), std::string::npos) << said;
          EXPECT_NE(said.find("- строка пропущена !"_cp), std::string::npos) << said;
          if (!tok.empty()) {
            EXPECT_NE(said.find("число <"_cp + tok + "> больше наибольшего действительного"_cp),
                      std::string::npos)
                << said;
          }
        }
        break;
      }
    }
  }
}

// The writer's text of every finite value reads back as that value, the largest double's too
// (eleven digits of it round beyond it), in the Stokes columns; and a continuum above 1E+20.
TEST(LUnnoText, TheLargestDoubleReadsBack) {
  const double big = std::numeric_limits<double>::max();
  const double values[] = {big, -big, 1.79769313485e308, std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(), 9.9999999999e307};
  for (double v : values) {
    SCOPED_TRACE(ReSt(v));
    SynEnv env;
    testsupport::TempDir dir;
    QuestVari(env, 1);
    auto a = Computed(1, 1);
    a->KCONT = 1;
    a->CONT = 1e25;  // (a quotient by 1E+12 with an exponent of its own)
    a->UI[2] = v;
    a->UQ[3] = -v;
    a->UU[4] = v;
    a->UV[5] = v;
    std::unique_ptr<TLUNNO> L;
    TJob job("load");
    std::string fatal;
    RunJob(job, [&](TJob&) { fatal = FatalText([&] { L = RoundTrip(dir, {a.get()}, 1); }); });
    ASSERT_EQ(fatal, "");
    EXPECT_EQ(Said(job), "");
    ASSERT_EQ(L->Count(), 1);
    const TUNNO& b = *L->Items(0);
    EXPECT_EQ(b.CONT, a->CONT);
    // eleven digits, or all of them where eleven round beyond the largest double
    auto same = [](double X, double Y) {
      EXPECT_TRUE(std::isfinite(X)) << X;
      EXPECT_LE(std::fabs(X - Y), std::fabs(Y) * 1e-10) << ReSt(X) << " " << ReSt(Y);
    };
    same(b.UI[2], v);
    same(b.UQ[3], -v);
    same(b.UU[4], v);
    same(b.UV[5], v);
  }
}

// A read that fails (an empty file, a missing one, a file cut inside a block, blocks out of
// order) leaves the list as it was, the quest's profiles too; a read that succeeds replaces the
// quest's profiles and keeps the others.
TEST(LUnnoText, AFailedReadKeepsTheList) {
  SynEnv env;
  testsupport::TempDir dir;
  QuestVari(env, 2);
  auto a = Computed(1, 1), b = Computed(2, 1);
  const std::string good = dir.file("good.txt");
  {
    TStringList text;
    text.AddStrings(*UnnoReport(*a));
    text.AddStrings(*UnnoReport(*b));
    text.SaveToFile(good);
  }
  const std::vector<std::string> whole = FileLines(good);
  auto upTo = [&](const std::string& Name, const std::string& Key, int Nth) {
    std::vector<std::string> part;
    int seen = 0;
    for (const std::string& l : whole) {
      if (l.find(Key) != std::string::npos && ++seen == Nth) break;
      part.push_back(l);
    }
    const std::string f = dir.file(Name);
    WriteLines(f, part);
    return f;
  };
  const std::string empty = dir.file("empty.txt");
  std::ofstream(empty).close();
  std::vector<std::string> swapped = whole;
  for (std::string& l : swapped)
    if (l.find("VARI_K=2") != std::string::npos) l.replace(l.find("VARI_K=2"), 8, "VARI_K=3");
  const std::string order = dir.file("order.txt");
  WriteLines(order, swapped);
  const struct {
    const char* Name;
    std::string File;
    std::string Error;
  } fails[] = {
      {"empty file", empty, "Не найден блок профиля UNNO_PROF №1"_cp},
      {"missing file", dir.file("none.txt"), "Нет входного файла данных"_cp},
      {"cut before the second block", upTo("cut1.txt", "UNNO_PROF", 2),
       "Не найден блок профиля UNNO_PROF №2"_cp},
      {"cut inside the second block's head", upTo("cut2.txt", "K4=", 4),  // 2 lines a block
       "Не найдена строка K4= в блоке №2"_cp},
      {"blocks out of order", order, "Нарушен порядок профилей"_cp},
  };
  TLUNNO L;
  L.Add(Prof("OTHER", 1, 1));
  L.LoadFromFile(good, 2);
  L.Add(Prof("OTHER", 1, 2));
  ASSERT_EQ(L.Count(), 4);
  std::vector<TUNNO*> before;
  for (int32_t i = 0; i < L.Count(); ++i) before.push_back(L.Items(i));
  for (const auto& f : fails) {
    SCOPED_TRACE(f.Name);
    const std::string err = FatalText([&] { L.LoadFromFile(f.File, 2); });
    EXPECT_NE(err.find(f.Error), std::string::npos) << err;
    ASSERT_EQ(L.Count(), 4);
    for (int32_t i = 0; i < L.Count(); ++i) EXPECT_EQ(L.Items(i), before[static_cast<size_t>(i)]);
  }
  // read again: the quest's two replaced, the other quest's kept in their order
  L.LoadFromFile(good, 2);
  ASSERT_EQ(L.Count(), 4);
  EXPECT_EQ(L.Items(0), before[0]);
  EXPECT_EQ(L.Items(1), before[3]);
  EXPECT_EQ(L.Items(2)->QUEST, "QTEST");
  EXPECT_NE(L.Items(2), before[1]);
  EXPECT_EQ(L.Items(3)->KVARI, 2);
}

// The profile blocks in a report's text.
size_t Blocks(const std::string& Text) {
  size_t n = 0;
  for (size_t p = Text.find("UNNO_PROF"); p != std::string::npos; p = Text.find("UNNO_PROF", p + 1))
    ++n;
  return n;
}

TEST(LUnnoText, ReportVarWritesTheCombinationsProfiles) {
  SynEnv env;
  QuestVari(env, 2);
  TLUNNO L;
  L.Add(Computed(1, 1));
  L.Add(Computed(2, 1));
  L.Add(Computed(2, 1));
  EXPECT_EQ(L.ReportVar("QTEST", 1, 3)->Count(), 0);
  const std::string two = L.ReportVar("QTEST", 1, 2)->Text();
  size_t n = 0;
  for (size_t p = two.find("UNNO_PROF"); p != std::string::npos; p = two.find("UNNO_PROF", p + 1))
    ++n;
  EXPECT_EQ(n, 2u);
}

// The parameter list of two quests with different variators, whichever is current: each line
// decodes its profile by its own quest step's variator; a profile beyond its variator's
// combinations, or without one, says so in its line. The quest reports go over the combinations
// of the quest's own variator.
TEST(LUnnoText, ProfilesOfTwoQuestsDecodedByTheirOwnVariators) {
  SynEnv env;
  auto vari = [&](const std::string& Q, std::initializer_list<const char*> Pars) {
    auto v = std::make_unique<TVARIATOR>(Q, 1);
    for (const char* p : Pars) v->AddP(p);
    TVARIATOR* raw = v.get();
    env.ctx.LVARI->Append(std::move(v));
    return raw;
  };
  TVARIATOR* pair = vari("pair", {"#LIN FE6301 FE6302", "#H 0 1000 2000"});
  TVARIATOR* fe = vari("fe6302", {"#LIN FE6302", "#H 500 1500"});
  ASSERT_EQ(pair->NK, 6);
  ASSERT_EQ(fe->NK, 2);
  auto prof = [](const std::string& Q, int32_t K) {
    auto u = Computed(K, 1);
    u->QUEST = Q;
    return u;
  };
  const std::string p1 = "pair   1 #LIN=FE6301 #H=0", p5 = "pair   5 #LIN=FE6302 #H=1000",
                    f2 = "fe6302   2 #H=1500";
  struct TCase {
    TVARIATOR* current;
    std::vector<std::pair<std::string, int32_t>> order;
    std::vector<std::string> lines;
  };
  const TCase cases[] = {
      {fe, {{"pair", 1}, {"pair", 5}, {"fe6302", 2}}, {p1, p5, f2}},
      {pair, {{"fe6302", 2}, {"pair", 1}, {"pair", 5}}, {f2, p1, p5}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.current->QUEST + " current");
    env.ctx.VARI = c.current;
    TLUNNO L;
    for (const auto& [q, k] : c.order) L.Add(prof(q, k));
    const auto R = L.ReportListVary();
    ASSERT_EQ(R->Count(), 4);
    EXPECT_EQ((*R)[0].rfind("Список расшифровок параметров для профилей LUNNO[3] от "_cp, 0), 0u)
        << (*R)[0];
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*R)[i + 1], IntStr(i) + " " + c.lines[static_cast<size_t>(i)]);
    // a block for each profile of the quest, the current one or not
    EXPECT_EQ(Blocks(L.ReportQuest("pair", 1)->Text()), 2u);
    EXPECT_EQ(Blocks(L.ReportQuest("fe6302", 1)->Text()), 1u);
  }

  // beyond the variator's combinations, a step and a quest without one: words in the line
  env.ctx.VARI = fe;
  TLUNNO L;
  L.Add(prof("pair", 5));
  L.Add(prof("pair", 7));
  L.Add(prof("fe6302", 3));
  auto other = prof("fe6302", 1);
  other->IQ = 2;
  L.Add(std::move(other));
  L.Add(prof("gone", 1));
  const auto R = L.ReportListVary();
  ASSERT_EQ(R->Count(), 6);
  EXPECT_EQ((*R)[1], "0 " + p5);
  EXPECT_EQ((*R)[2], "1 pair   7 комбинации нет в вариаторе квеста pair.1 (VARI.NK = 6)"_cp);
  EXPECT_EQ((*R)[3], "2 fe6302   3 комбинации нет в вариаторе квеста fe6302.1 (VARI.NK = 2)"_cp);
  EXPECT_EQ((*R)[4], "3 fe6302   1 нет вариатора квеста fe6302.2"_cp);
  EXPECT_EQ((*R)[5], "4 gone   1 нет вариатора квеста gone.1"_cp);
}

TEST(LUnnoText, TransposedAndShortLayoutsMirrorAHalfProfile) {
  SynEnv env;
  QuestVari(env, 1);
  TUNNO u;
  u.SetDefaults();
  u.PureUL(3, 0, 6302.5, 20, 0);
  u.AllocU();
  u.QUEST = "QTEST";
  u.IQ = 1;
  u.KVARI = 1;
  u.K4 = 4;
  u.CONT = 2;  // divided at output
  const double I[] = {0, 0.8, 1.2, 1.8}, V[] = {0, 0, 0.1, 0.02};
  for (int32_t i = 1; i <= 3; ++i) {
    u.UI[i] = I[i];
    u.UV[i] = V[i];
  }
  const auto report = UnnoReport4Quenrad(u);
  const TStringList& r = *report;
  auto row = [&](const std::string& Label) {
    for (int i = 0; i < r.Count(); ++i)
      if (r[i].rfind(Label, 0) == 0) return r[i];
    return std::string();
  };
  // each label ends in a tab and each value is preceded by one
  EXPECT_EQ(row("DL :"), "DL :\t\t -20\t -10\t   0\t  10\t  20");
  EXPECT_EQ(row("RI :"), "RI :\t\t 900\t 600\t 400\t 600\t 900");
  EXPECT_EQ(row("RV :"), "RV :\t\t -10\t -50\t   0\t  50\t  10");
  EXPECT_EQ(row("I+V:"), "I+V:\t\t 890\t 550\t 400\t 650\t 910");
  u.KMJU = 1;
  u.MJU = 1;
  auto s = UnnoReportShort(u);
  ASSERT_EQ(s->Count(), 3);
  EXPECT_NE((*s)[1].find("FE6302 6302.500 NDL=3 DL:        -20  -10    0   10   20"),
            std::string::npos)
      << (*s)[1];
  EXPECT_EQ((*s)[2], "MJU=1.      900  600  400  600  900");
}

}  // namespace

// The same from the harness: a result file cut after a row loads the rows it has and the run
// counts the warning; the whole file measures without one.
TEST(LUnnoText, HarnessCountsACutResultFile) {
  testsupport::TempDir dir;
  const std::string whole =
      testsupport::ReadFile(testsupport::SourceRoot() + "/tests/data/synth/unno_no_grid_point_at_lamb.txt");
  size_t at = whole.find('\n', whole.find(" D_LAMB"));
  for (int i = 0; i < 43 && at != std::string::npos; ++i) at = whole.find('\n', at + 1);
  ASSERT_NE(at, std::string::npos);
  const std::string cut = dir.file("cut.txt");
  std::ofstream(cut, std::ios::binary) << whole.substr(0, at + 1);
  const std::string full = testsupport::SourceRoot() + "/tests/data/synth/unno_no_grid_point_at_lamb.txt";
  auto r = testsupport::RunBatch("unno-table --groups D '" + full + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("выполнено, предупреждений: 0"), std::string::npos) << r.out;
  r = testsupport::RunBatch("unno-table --groups D '" + cut + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("rows 1 of 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<" + cut + "> короче заголовка: NDL=64, прочитано строк 43 !"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("выполнено, предупреждений: 1"), std::string::npos) << r.out;
}

// Result files as an older writer left them, through the harness: a value written as an empty
// field (its row left out, the profile's curve no longer jumps to the next column's value) and a
// header whose NDL is below its rows; each read tells the run's warning count.
TEST(LUnnoText, HarnessTellsShortRowsAndRowsPastNDL) {
  const struct {
    const char* File;
    std::string Said;
    const char* Row;
  } cases[] = {
      {"result_file_nan_written_as_empty_field.txt",
       "LUNNO.LoadFromFile - профиль №2 файла <{}>: в строке 76 чисел 7, а столбцов в "
       "заголовке 8 - строка пропущена !",
       "row KV=2 MEBET=-1 Nd=0 d0=39.93056331 dMax=-0.12313625 RVMax=-10 Lam_C=6302.4936 "
       "CurvI=1169.68819"},
      {"result_file_ndl_below_its_rows.txt",
       "LUNNO.LoadFromFile - профиль №1 файла <{}> длиннее заголовка: NDL=40, строк в таблице "
       "64, прочитано строк 40 !",
       "row KV=1 sVari= Nd=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string file = testsupport::SourceRoot() + "/tests/data/synth/" + c.File;
    auto r = testsupport::RunBatch("unno-table --groups D '" + file + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    std::string said = c.Said;
    said.replace(said.find("{}"), 2, file);
    EXPECT_NE(r.out.find(said), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.Row), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("выполнено, предупреждений: 1"), std::string::npos) << r.out;
  }
}
