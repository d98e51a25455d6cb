/*
 * Prepares model atmospheres for the variator's current combination. PMOD1 loads the source model
 * and, in ION mode, applies the premodel's correction; PMOD3 fills the vectors of the calculation
 * state, from densities and opacities to the wavelength's and each line's own. Both work on shared
 * objects: the current variator with its KIdx, the state from Cont() and the vectors held by
 * Keeper(). PMOD3 also remembers its last finished set-up per thread, so a repeat in mode 2 can be
 * short. The report routines run the same physics to produce text.
 */
#include "models/cvPMod.h"

#include <cmath>
#include <memory>

#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "linedata/cvLIDA.h"
#include "linedata/cvLLIDA.h"
#include "linedata/cvMend.h"
#include "models/cvLines.h"
#include "models/cvModServices.h"
#include "models/cvOTL.h"
#include "models/physics/cvKappa.h"
#include "models/physics/cvPhysDepth.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "models/vectors/cvCalcContext.h"
#include "models/vectors/cvCont.h"
#include "models/vectors/cvLVemo.h"
#include "models/vectors/cvVemo.h"

namespace {
const std::string CRLF = "\r\n";

TVARIATOR& Vari() {
  // Read from the calculation context at each call. ModFatal does not return, so callers may use
  // the reference without a test.
  TVARIATOR* V = VariCtx().VARI;
  if (!V) ModFatal("PMOD: нет текущего вариатора VARI!"_cp);
  return *V;
}

void Trace(int Ch, const std::string& Text) {
  if (ChanOn(Ch)) Sayer->ChanLog(Ch, Text);
}

std::string TrimmedSymbol(int32_t Z) { return TrimSp(AtSymByNum(Z)); }
}  // namespace

// ION mode reads its source from #PREMOD, other modes from #MOD, while VariModName reads #MOD in
// both. With #ION 1, #PREMOD "Q SRC 100" and #MOD "T WRK", the source is SRC and the working model
// WRK.
std::string ModelDescr() {
  TVARIATOR& V = Vari();
  return V.GetI("#ION", 0) == 1 ? V.GetS("#PREMOD") : V.GetS("#MOD");
}
std::string ModTypeWord() { return WordN(ModelDescr(), 1); }
char ModTypeChar() {
  const std::string w = ModTypeWord();
  return w.empty() ? ' ' : w[0];
}
std::string SrcModName() { return WordN(ModelDescr(), 2); }
std::string VariModName() { return WordN(Vari().GetS("#MOD"), 2); }

// ---------------------------------------------------------------- PMOD1

bool PMOD1() {
  // Not read again, but its lifetime matters: it keeps this routine's trace mask installed until
  // the function is left, by a return or by an exception.
  TOptionScope opt("PMOD1");
  TVARIATOR& V = Vari();
  TCONT& C = Cont();
  TLVEMO& K = Keeper();
  const int32_t ion = V.GetI("#ION", 0);
  C.ION = ion == 1;
  const std::string root = V.GetS("#MOD_ROOT");
  const std::string folder = V.GetS("#MOD_DIR");
  const std::string descr = ModelDescr();
  const std::string type = WordN(descr, 1);
  const char ch = type.empty() ? ' ' : type[0];
  const std::string src = WordN(descr, 2);
  const std::string work = VariModName();
  Trace(1, "Pmod1 === QIon=" + IntStr(ion) + " ModTyp=" + std::string(1, ch) + " ===> Started");
  Trace(22, "Pmod1 IO 22 is ON!");
  // Only one-character words are judged here, so "AX2" and "KX" go on to the ION check further
  // down. An empty type gives ch a blank: the next test refuses it outside ION mode, and in ION
  // mode it ends in ModFatal.
  if (type.size() == 1 && ch != 'Q' && ch != 'T') {
    WARNAbs("PMOD1.Err Разрешенные типы модели T и Q, а не <"_cp + std::string(1, ch) +
            "> из <"_cp + descr + ">");
    return false;
  }
  if (ch != 'T' && !C.ION) {
    WARNAbs("PMOD1.Err Разрешенный тип модели T , а не <"_cp + std::string(1, ch) + "> из <"_cp +
            descr + ">");
    return false;
  }
  // a premodel's type and number are checked before anything is loaded or changed
  double premodNum = 0;
  if (C.ION && type != "T") {
    if (type != "Q" && type != "AX2" && type != "KX")
      ModFatal("Тип модели <"_cp + type + "> не предусмотрен. Всё описание модели - <"_cp +
               V.GetS("#PREMOD") + ">");
    // The third word is the size of the correction: "Q SRC 100" gives 100. Type T has none and
    // skips this block.
    const std::string w3 = WordN(V.GetS("#PREMOD"), 3);
    int32_t code = 0;
    premodNum = ValRealCode(w3, code);
    if (code != 0 || w3.empty())
      ModFatal("ION " + type + (type == "KX" ? " оБшиБоЧка!"_cp : " оБшиБка!"_cp));
  }
  K.LoadModel(root, folder, "", src);
  Trace(1, "Pmod1 === LoadModel " + root + "\\" + folder + "\\" + src + " loaded!");
  K.InitVEMO(src, "X", "", 1);
  if (C.ION) {
    // Filled without an IsFilled test, unlike the branch at the end. The corrections below change
    // TETA0 in place when source and working model share a name, so values left from an earlier
    // call would be corrected a second time.
    for (const char* q : {"TETA0", "PG0", "PE0", "VMI"}) K.InitVEMO(src, q, "", 1)->SrcFill();
    Trace(1, "Pmod1 === ION Src Filled ====");
    std::string target = src;
    // With two different names the corrections go to the working copy and the source vectors keep
    // their values. With one name, source and target are the same vectors.
    if (work != src) {
      K.InitVEMO(work, "X", "", 1);
      for (const char* q : {"TETA0", "PG0", "PE0", "VMI"})
        K.InitVEMO(work, q, "", 1)->CopyValues(K.InitVEMO(src, q, "", 1));
      target = work;
    }
    if (type == "T") return true;
    if (type == "Q" || type == "AX2" || type == "KX") {
      const double num = premodNum;
      TVEMO* teta = K.InitVEMO(target, "TETA0", "", 1);
      if (type == "Q") {
        VeMoAddConst(*teta, num);
        // the top point
        if (ChanOn(1) && teta->N >= 1)
          Sayer->ChanLog(1, "AddMod Mod=<" + src + ">  " + IntStr(teta->N) + " = " +
                                FSt(5, 3, teta->A[static_cast<size_t>(teta->N)]));
      } else if (type == "AX2") {
        AddX2MOD(*teta, num);
      } else {
        AddKXMOD(*teta, num);
      }
      return true;
    }
    ModFatal("Тип модели <"_cp + type + "> не предусмотрен. Всё описание модели - <"_cp +
             V.GetS("#PREMOD") + ">");
  }
  for (const char* q : {"X", "T", "LGPG", "LGPE", "VMI"}) {
    TVEMO* v = K.InitVEMO(src, q, "", 1);
    // Nothing in this branch alters the values, so vectors already filled are left alone.
    if (!v->IsFilled()) v->SrcFill();
  }
  return true;
}

void PMOD1_REPTo(TStringList& Out) {
  TVARIATOR& V = Vari();
  const bool boxes = Sayer && Sayer->qBoxes;
  if (Sayer) Sayer->BoxesOff();
  // A variator with NK below 1 still gets one pass. KIdx selects the combination the keys are read
  // for and is left at the last one.
  const int32_t nk = V.NK < 1 ? 1 : V.NK;
  for (int32_t k = 1; k <= nk; ++k) {
    V.KIdx = k;
    // The result is not tested: a refused combination still gets a report, if ReportMod makes one,
    // and its separator line.
    PMOD1();
    if (auto r = Keeper().ReportMod(VariModName(), 1)) Out.AddStrings(*r);
    Out.Add("===============");
  }
  if (Sayer && boxes) Sayer->BoxesOn();
}

void PMOD1_REP() {
  TStringList out;
  PMOD1_REPTo(out);
  Models().ShowReport("PMOD1 ", out);
}

void FillModVeMo(const std::string& Name) {
  TLVEMO& K = Keeper();
  K.InitVEMO(Name, "X", "", 1);
  for (const char* q : {"T", "LGPG", "LGPE", "VMI"}) K.InitVEMO(Name, q, "", 1)->SrcFill();
  // This quantity is optional: it is created only when the model's original vectors include it,
  // whereas the ones above are filled unconditionally.
  if (K.GetVeMoOrig("h", Name, "", 0)) K.InitVEMO(Name, "h", "", 1)->SrcFill();
}

// ---------------------------------------------------------------- PMOD3

namespace {
// The probe text of "ModifS": each "$name" word replaced by the value of "#name".
std::string ProbeText(TVARIATOR& V) {
  // With ModifS "a $H b" and #H equal to "5" the result is "a 5 b". Each word is replaced once,
  // and the words are joined by single blanks.
  const std::string s = V.GetS("ModifS");
  std::string r;
  const int32_t n = WordCount(s);
  for (int32_t i = 1; i <= n; ++i) {
    std::string w = WordN(s, i);
    if (!w.empty() && w[0] == '$') w = V.GetS("#" + w.substr(1));
    r += (r.empty() ? "" : " ") + w;
  }
  return TrimSp(r);
}

// A probe-layer copy of Src filed as a clone; the vector to use (the clone, or Src).
TVEMO* ProbeCopy(TVEMO* Src, const std::string& Text) {
  // Callers must store the returned pointer, since the clone is a different vector. Ownership
  // passes to the keeper with AddClone; a copy that comes back without either id is destroyed here
  // and Src stays in use.
  auto copy = std::make_unique<TVEMO>();
  copy->CopyModif(Src, Text);
  if (copy->sIdV.empty() && copy->sId.empty()) return Src;
  TVEMO* kept = Keeper().AddClone(std::move(copy));
  return kept ? kept : Src;
}

// A field quantity from a table ("T <model>") or from its variator value.
void FillField(TVARIATOR& V, TVEMO& Vec, const std::string& Key, char Kind) {
  if (Kind == 'T')
    Vec.SrcFillTab(V.GetS(Key));
  else
    Vec.VariFill(V.GetS(Key), V.KeyStamp(Key));
}

bool ZeroAt(const TVEMO& V, int32_t i) {
  // Values start at index 1, and an index outside the vector counts as zero, so an empty vector
  // looks like a zero one.
  return i < 1 || static_cast<size_t>(i) >= V.A.size() || V.A[static_cast<size_t>(i)] == 0;
}

void FillDensities(TCONT& C) {
  PNHPNH(*C.MNHPNH);
  PNHMNH(*C.MNHMNH);
  PNH(*C.MNH);
  PNHM(*C.MNHM);
  PRO(*C.MRO);
}
}  // namespace

namespace {
// The vectors of the working wavelength C.LAMB: B, S, the continuum and its opacities, the
// splitting and the velocity shift.
void WavelengthSetUp(TCONT& C, TLVEMO& K, const std::string& M) {
  // The key decides which vectors are shared. Most depend on the wavelength alone, CONT also on
  // CTETA, so a new angle at the same wavelength gets a CONT of its own, while KATOMP has one
  // vector per model.
  const std::string lamKey = TVEMO::LamSId(C.LAMB);
  const std::string contKey = lamKey + "|" + TVEMO::MjuSId(C.CTETA);
  auto lamVec = [&](const char* Name, const std::string& Key) {
    TVEMO* v = K.InitVEMO(M, Name, Key, 1);
    v->LAM = C.LAMB;
    v->MJU = C.CTETA;
    return v;
  };
  C.MKATOMP = K.InitVEMO(M, "KATOMP", "", 1);
  C.MKAHMBF = lamVec("KAHMBF", lamKey);
  C.MKAHMFF = lamVec("KAHMFF", lamKey);
  C.MKAHM = lamVec("KAHM", lamKey);
  C.MKAHMZW = lamVec("KAHMZW", lamKey);
  C.MKAH = lamVec("KAH", lamKey);
  C.MKARAH = lamVec("KARAH", lamKey);
  C.MKARAH2 = lamVec("KARAH2", lamKey);
  C.MKAPLDI = lamVec("KAPLDI", lamKey);
  C.MKAPALN = lamVec("KAPALN", lamKey);
  C.MB = lamVec("B", lamKey);
  C.MS = lamVec("S", lamKey);
  C.MCONT = lamVec("CONT", contKey);
  C.MEC = lamVec("ETAC", lamKey);
  C.MDLH = lamVec("DLH", lamKey);
  C.MDLVD = lamVec("DLVD", lamKey);
  Trace(1, "PMOD3 Init CONT.M(B,S,CONT,EC,DLH,DLVD) - Done!");
  // PCONT is handed nothing but the CONT vector, so the other quantities of this wavelength are
  // computed before it is called.
  PB(*C.MB);
  PS(*C.MS);
  PKAP(*C.MEC, C.LAMB);
  PKAPEX(*C.MKATOMP, *C.MKAHMBF, *C.MKAHMFF, *C.MKAPALN, *C.MKAPLDI, *C.MKARAH2, *C.MKARAH,
         *C.MKAH, *C.MKAHMZW, *C.MKAHM, C.LAMB);
  Models().PCONT(*C.MCONT);
  PDLH(*C.MDLH, C.LAMB);
  // the constant velocity is the profile's shift, never the depth vector's
  PVD(*C.MDLVD, 0.0, C.LAMB);
}

// The last set-up made on the thread: its state, variator, combination and model.
struct TSetUpDone {
  // The pointers serve only as identities to compare and are not followed, so they may outlive
  // their objects.
  const TCONT* Cont = nullptr;
  const TVARIATOR* Vari = nullptr;
  int32_t KIdx = -1;
  std::string Model;
};
thread_local TSetUpDone tSetUp;

// The repeat of a combination's set-up (mode 2, after its wavelength grid is made) finds it
// made: the same state, variator, combination and model, no probe layer and no trace. What the
// set-up would do again gives the same vectors but those of the working wavelength, which the
// grid may have moved: only they, the memo line and the velocity's scalars are made again.
// No trace of the set-up, no report of its vectors, no probe layer.
bool Plain(const TOptionScope& Opt, TVARIATOR& V) {
  if (ChanOn(1) || Opt.On(21)) return false;
  // For these three keys everything but "0" forces the full set-up. For the two below only "1"
  // does, the value that makes PMOD3 replace the vector by a probe copy.
  for (const char* k : {"#ModifT", "#ModifVD", "#ModifH"})
    if (V.GetSDef(k, "0") != "0") return false;
  for (const char* k : {"#ModifVmi", "#ModifETA"})
    if (V.GetSDef(k, "0") == "1") return false;
  return true;
}

bool SetUpStands(int32_t Mode, const TOptionScope& Opt, TVARIATOR& V, const TCONT& C,
                 const std::string& Model) {
  if (Mode != 2 || !Plain(Opt, V)) return false;
  const TSetUpDone& d = tSetUp;
  return d.Cont == &C && d.Vari == &V && d.KIdx == V.KIdx && d.Model == Model;
}
}  // namespace

bool PMOD3(int32_t Mode, bool WavelengthLater) {
  // The result is false only for a group of lines with #LGGF or #ELOW set; other failures leave by
  // exception. WavelengthLater promises a later call in mode 2, to which the wavelength's vectors
  // can then be left.
  TOptionScope opt("PMOD3");
  Trace(1, "PMOD3 STARTED >>>>");
  TVARIATOR& V = Vari();
  TCONT& C = Cont();
  TLVEMO& K = Keeper();
  C.sMOD = VariModName();
  // A reference, so it follows C.sMOD if that changes.
  const std::string& M = C.sMOD;
  // Placed before the shortcut so that a repeated set-up writes its memo line too.
  if (Mode == 2) MemoTest(PadLeft(IntStr(V.KIdx), 4) + " " + V.GetKS(V.KIdx));
  if (SetUpStands(Mode, opt, V, C, M)) {
    C.CTETA = V.GetR("#CTETA", 1);
    // KindVD is still the one found by the full set-up. The shift is LAMB * VD / c, in the unit of
    // LAMB: 6000 and 3 km/s give about 0.060. It is computed again because LAMB may have moved.
    if (C.KindVD == '0' || C.KindVD == 'C') {
      C.VD = V.GetR("#VD", 0);
      C.DLVD0 = C.LAMB * C.VD / PhysLightKmS;
    } else {
      C.VD = 0;
      C.DLVD0 = 0;
    }
    WavelengthSetUp(C, K, M);
    K.CurMOD = M;
    K.GetHolePar(C.KHole, C.HoleX0, C.HoleX1);
    Trace(1, "PMOD3 ENDED <<<<<");
    return true;
  }
  // Cleared before anything is rebuilt and set again only at the end, so a set-up that returns
  // false or throws is not taken for a finished one.
  tSetUp = TSetUpDone();

  LoadAbund();
  if (TMEND* mend = Elements()) {
    // Must precede CalcMeans, which takes no arguments and works from the table's own fields.
    // Without the key the present value is kept.
    mend->MjuPerH = V.GetR("#MJUPERH", mend->MjuPerH);
    mend->CalcMeans();
  }
  C.CTETA = V.GetR("#CTETA", 1);
  C.PART = V.GetR("#PART", 1);
  C.DABUND = V.GetR("#DABUND", 0);
  const std::string aopt = V.GetS("#A_OPT");

  C.MX = K.FindOrInitVEMO(M, "X", "", 1);
  Trace(1, "PMOD3 Init CONT.MX - Done!");
  C.MT = K.NeedWrkVeMo("T", M, "", 1);
  C.MPG = K.NeedWrkVeMo("LGPG", M, "", 1);
  C.MPE = K.NeedWrkVeMo("LGPE", M, "", 1);
  Trace(1, "PMOD3 GetWrkVeMo CONT.MT,MPG,MPE - Done!");
  C.MH = K.FindOrInitVEMO(M, "H", "", 1);
  C.MGM = K.FindOrInitVEMO(M, "GM", "", 1);
  C.MXI = K.FindOrInitVEMO(M, "XI", "", 1);
  C.MVD = K.FindOrInitVEMO(M, "VD", "", 1);
  C.MVMI = K.FindOrInitVEMO(M, "VMI", "", 1);
  C.MRO = K.FindOrInitVEMO(M, "RO", "", 1);
  C.MNHPNH = K.FindOrInitVEMO(M, "NHPNH", "", 1);
  C.MNHMNH = K.FindOrInitVEMO(M, "NHMNH", "", 1);
  C.MNH = K.FindOrInitVEMO(M, "NH", "", 1);
  C.MNHM = K.FindOrInitVEMO(M, "NHM", "", 1);
  C.MKAP5 = K.FindOrInitVEMO(M, "KAP5", "", 1);

  auto kind = [&](const char* Key) {
    const char k = V.ValKind(Key);
    // Digits are folded into '0', so the tests below need to tell apart only '0' and the letters.
    return k >= '0' && k <= '9' ? '0' : k;
  };
  C.KindH = kind("#H");
  C.KindGM = kind("#GM");
  C.KindXI = kind("#XI");
  C.KindVD = kind("#VD");
  C.KindVMI = kind("#VMI");
  FillField(V, *C.MH, "#H", C.KindH);
  FillField(V, *C.MGM, "#GM", C.KindGM);
  FillField(V, *C.MXI, "#XI", C.KindXI);

  // Velocity. A constant one does not enter the depth vector: the profile carries its shift
  // (DLVD0, A) and the depth shift stays 0; a depth-varying one shifts inside the synthesis.
  const std::string vdText = V.GetS("#VD");
  if (C.KindVD == 'T') {
    C.MVD->SrcFillTab(vdText);
    C.VD = 0;
    C.DLVD0 = 0;
    C.ConstVD = false;
  } else if (C.KindVD == '0' || C.KindVD == 'C') {
    // The vector is refilled only if it is unfilled or some layer is not zero; one that already
    // holds zeros throughout is left as it is.
    bool zero = C.MVD->IsFilled();
    for (int32_t i = 1; zero && i <= C.MVD->N; ++i) zero = ZeroAt(*C.MVD, i);
    if (!zero) C.MVD->VariFill("0", V.KeyStamp("#VD"));
    C.VD = V.GetR("#VD", 0);
    C.DLVD0 = C.LAMB * C.VD / PhysLightKmS;
    C.ConstVD = true;
  } else {
    C.MVD->VariFill(vdText, V.KeyStamp("#VD"));
    C.VD = 0;
    C.DLVD0 = 0;
    C.ConstVD = false;
  }
  if (C.ConstVD) {
    const int32_t n = C.MVD->N;
    // Checks the first, last and middle layers only. With N = 1 the middle index is 0, which
    // ZeroAt counts as zero.
    if (!ZeroAt(*C.MVD, 1) || !ZeroAt(*C.MVD, n) || !ZeroAt(*C.MVD, n / 2)) C.ConstVD = false;
  }

  // The order matters: the opacities need the hydrogen density, and KappaSetup has to run before
  // the first opacity routine.
  FillDensities(C);
  KappaSetup(V);
  PKAP5(*C.MKAP5);

  // probe layers
  const char* probes[][2] = {{"#ModifT", "T"}, {"#ModifVD", "VD"}, {"#ModifH", "H"}};
  for (auto& p : probes) {
    if (V.GetSDef(p[0], "0") != "1") continue;
    const std::string text = ProbeText(V);
    const std::string what = p[1];
    if (what != "T") K.DelHoleVeMo();
    // A reference to the member itself, so the assignment puts the clone into the state and later
    // steps compute with it.
    TVEMO*& target = what == "T" ? C.MT : what == "VD" ? C.MVD : C.MH;
    target = ProbeCopy(target, text);
    // The densities and KAP5 above were made with the unmodified vector and have to follow the
    // replaced C.MT.
    if (what == "T") {
      FillDensities(C);
      PKAP5(*C.MKAP5);
    }
  }
  if (C.KindVMI == 'T')
    C.MVMI->SrcFillTab(V.GetS("#VMI"));
  else
    C.MVMI->VariFill(V.GetS("#VMI"), V.KeyStamp("#VMI"));
  // Comes after the fill, because the copy is taken from the values just written.
  if (V.GetSDef("#ModifVmi", "0") == "1") C.MVMI = ProbeCopy(C.MVMI, ProbeText(V));
  Trace(1, "PMOD3 Fill CONT.MH,GM,XI,VD,VMI - Done!");
  TLiSet& S = C.LiSet;
  Trace(1, "PMOD3 Load LIN  LiSet.N = " + IntStr(S.Count));

  // line data from the variator
  if (S.Count == 1) {
    // Lines are counted from 1. Each key falls back on the line's present value. For #LGGF, a
    // value within 0.01 of 12 means not given: 12 keeps LGGF, -1.5 replaces it.
    TLIDA& L = S.Items[1].LI;
    const double g = V.GetR("#LGGF", L.LGGF);
    if (std::fabs(g - 12) > 0.01) L.LGGF = g;
    L.EWAN = V.GetR("#EWAN", L.EWAN);
    L.Rad = V.GetR("#RAD", L.Rad);
    L.Stark = V.GetR("#STARK", L.Stark);
    L.Waals = V.GetR("#WAALS", L.Waals);
    const double e = V.GetR("#ELOW", L.ELOW);
    if (e >= 0 && e != L.ELOW) {
      // Both levels move together so that their difference stays: ELOW 2 and EUP 5 with #ELOW 2.5
      // become 2.5 and 5.5. A negative #ELOW is ignored.
      L.EUP += e - L.ELOW;
      L.ELOW = e;
    }
  } else if (S.Count > 1) {
    const std::string head =
        "Для режима расчета одновременно нескольких линий в группе\r\nне запрограмированно "
        "использовать параметр "_cp;
    // The defaults 12 and -1 stand for a missing key, so any other value means the user tried to
    // set one line's parameter for a whole group.
    if (V.GetR("#LGGF", 12) != 12) {
      WARNAbs(head + "#LGGF -\r\nпроверьте входные данные!"_cp);
      return false;
    }
    if (V.GetR("#ELOW", -1) != -1) {
      WARNAbs(head + "#ELOW -\r\nпроверьте входные данные!"_cp);
      return false;
    }
  }

  // H0 needs a constant field of exactly zero and no probe layer in H. The splitting patterns are
  // then not made at all.
  C.H0 = false;
  if (V.GetSDef("#ModifH", "0") == "0" && C.KindH == 'C') {
    C.HConst = V.GetR("#H", 0);
    if (C.HConst == 0) C.H0 = true;
  }
  if (!C.H0) {
    const std::string zee = V.GetSDef("#ZEE", "0");
    for (int32_t i = 1; i <= S.Count; ++i) {
      TLIDA& L = S.Items[static_cast<size_t>(i)].LI;
      if (zee != "0")
        Models().ZeeSetByHand(L, zee);
      else
        Models().ZeeSetLine(L);
    }
  }

  // a set-up repeated after the wavelength grid is made leaves the wavelength's vectors to the
  // repeat, which makes them anyway
  if (!WavelengthLater || !Plain(opt, V)) WavelengthSetUp(C, K, M);

  for (int32_t i = 1; i <= S.Count; ++i) {
    TLINEDATA& item = S.Items[static_cast<size_t>(i)];
    TLIDA& L = item.LI;
    const std::string name = L.GetName();
    const std::string li = "LI=" + name;
    const std::string sym = TrimmedSymbol(L.AT);
    const std::string at = "AT=" + sym;
    auto lineVec = [&](const char* Q) {
      // The key holds the line's name, so each line has its own vectors. U0, U1 and U2 are keyed
      // by element instead and shared by its lines, which is why they are recomputed only when
      // needed.
      TVEMO* v = K.InitVEMO(M, Q, li, 1);
      v->LIN6 = name;
      v->LAM = L.LAMB;
      return v;
    };
    // The atom may be null; the calls below then use 0 for its weight, abundance and ionization
    // energy.
    TATOM* atom = item.Atom ? item.Atom : (Elements() ? Elements()->GetAtom(L.AT) : nullptr);
    item.DLD = lineVec("DLD");
    PDLD(*item.DLD, atom ? atom->PAT : 0, L.LAMB);
    item.U0 = K.InitVEMO(M, "U0", at, 1);
    item.U1 = K.InitVEMO(M, "U1", at, 1);
    item.U2 = K.InitVEMO(M, "U2", at, 1);
    for (TVEMO* u : {item.U0, item.U1, item.U2}) u->AT = sym;
    if (item.U0->NeedRecalc() || !item.U0->IsFilled()) PU(*item.U0, *item.U1, *item.U2);
    item.PART = lineVec("PART");
    PART(L.AT, L.NIon, *item.PART, L.ELOW);
    item.ETA = lineVec("ETA");
    PETA0(L.AT, L.NIon, *item.ETA, L.LGGF + L.dLGGF, (atom ? atom->ABUND : 0) + C.DABUND,
          L.LAMB);
    if (V.GetSDef("#ModifETA", "0") == "1") {
      K.DelHoleVeMo();
      item.ETA = ProbeCopy(item.ETA, ProbeText(V));
    }
    item.A = lineVec("A");
    // A nonzero Waals selects the routine that fills the separate broadening vectors as well.
    // Otherwise PA works from EWAN and the ionization energy: NIon 2 reads EIon[1], and a stage
    // outside 1 to 4 passes 0.
    if (L.Waals != 0) {
      item.AOld = lineVec("AOld");
      item.DLLorN = lineVec("DLLorN");
      item.DLLor4 = lineVec("DLLor4");
      item.DLLor6 = lineVec("DLLor6");
      PAEX(L, *item.A, *item.DLLorN, *item.DLLor4, *item.DLLor6, *item.AOld, aopt);
    } else {
      const double eion = atom && L.NIon >= 1 && L.NIon <= 4 ? atom->EIon[L.NIon - 1] : 0;
      PA(L.AT, *item.A, L.EWAN, L.ELOW, eion, L.LAMB);
    }
  }
  // Reported once per variator, at its last combination.
  if (opt.On(21) && V.KIdx == V.NK)
    if (auto r = K.ReportMod(M, 1)) Models().ShowReport("PMOD3 ", *r);
  K.CurMOD = M;
  K.GetHolePar(C.KHole, C.HoleX0, C.HoleX1);
  // The last step of a full set-up: from here a mode 2 call with the same four values may take the
  // short path.
  tSetUp = {&C, &V, V.KIdx, M};
  Trace(1, "PMOD3 ENDED <<<<<");
  return true;
}

// ---------------------------------------------------------------- PMOD1_REP1

bool PMOD1_REP1To(TStringList& Out) {
  if (ModTypeChar() != 'T') return false;
  TVARIATOR& V = Vari();
  TLVEMO& K = Keeper();
  if (TMEND* mend = Elements()) {
    mend->MjuPerH = V.GetR("#MJUPERH", mend->MjuPerH);
    mend->CalcMeans();
  }
  // A local line, so the line set of the calculation state is not changed by the report.
  TLIDA L;
  if (!L.DBLoad(V.GetS("#LIN"))) {
    WARNAbs("5 LI=NIL!");
    return false;
  }
  LineGetFromVARI(L);
  WARN("=============");
  WARNSL(K.ReportList().get());

  // everything on the model's own grid
  const std::string M = SrcModName();
  if (TVEMO* t = K.FindVeMo("T", M, "", 0); !t || !t->IsFilled()) K.InitVEMO(M, "T", "", 0)->AutoFill();
  const std::string name = L.GetName();
  const std::string li = "LI=" + name;
  auto lineVec = [&](const char* Q) {
    TVEMO* v = K.InitVEMO(M, Q, li, 0);
    v->LIN6 = name;
    return v;
  };
  TATOM* atom = Elements() ? Elements()->GetAtom(L.AT) : nullptr;
  TVEMO* dld = lineVec("DLD");
  if (dld->NeedRecalc()) PDLD(*dld, atom ? atom->PAT : 0, L.LAMB);

  // the opacities need the hydrogen density, which the model's own grid has not got yet
  if (TVEMO* nh = K.FindVeMo("NH", M, "", 0); !nh || !nh->IsFilled()) {
    TVEMO* h = K.InitVEMO(M, "H", "", 0);
    // A new vector has no layers yet, and filling needs their number, so it is taken from the
    // depth scale, or stays 0 if there is none.
    if (h->N == 0) h->N = h->LGTAU ? h->LGTAU->N : 0;
    // Without a #H key the field is taken as zero.
    if (V.NoKey("#H"))
      h->VariFill("0", 0);
    else
      FillField(V, *h, "#H", V.ValKind("#H"));
    PNHPNH(*K.InitVEMO(M, "NHPNH", "", 0));
    PNHMNH(*K.InitVEMO(M, "NHMNH", "", 0));
    PNH(*K.InitVEMO(M, "NH", "", 0));
  }
  // Same order as in PMOD3, but on vectors made with a last argument of 0, so its vectors for the
  // working model are not the ones filled here.
  KappaSetup(V);
  PKAP5(*K.InitVEMO(M, "KAP5", "", 0));
  TVEMO* etac = K.InitVEMO(M, "ETAC", TVEMO::LamSId(L.LAMB), 0);
  etac->LAM = L.LAMB;
  PKAP(*etac, L.LAMB);

  const std::string sym = TrimmedSymbol(L.AT);
  const std::string at = "AT=" + sym;
  TVEMO* u0 = K.InitVEMO(M, "U0", at, 0);
  TVEMO* u1 = K.InitVEMO(M, "U1", at, 0);
  TVEMO* u2 = K.InitVEMO(M, "U2", at, 0);
  for (TVEMO* u : {u0, u1, u2}) u->AT = sym;
  if (u0->NeedRecalc()) PU(*u0, *u1, *u2);
  PART(L.AT, L.NIon, *lineVec("PART"), L.ELOW);
  PETA0(L.AT, L.NIon, *lineVec("ETA"), L.LGGF + L.dLGGF,
        (atom ? atom->ABUND : 0) + V.GetR("#DABUND", 0), L.LAMB);

  // The text is appended to Out, and the result is true even when ReportMod returns nothing.
  if (auto r = K.ReportMod(M, 0)) Out.AddStrings(*r);
  return true;
}
