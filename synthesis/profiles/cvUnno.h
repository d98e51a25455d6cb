// TUNNO: one set of Stokes profiles I, Q, U, V of one spectral line over a wavelength grid, with
// where it came from (quest, step, combination), the conditions it was computed for, and the
// results that the analysis caches in it. Computed, observed, read, blurred and difference
// profiles are all TUNNO objects.
//
// Arrays are 1-based (element 0 is not data); an empty array is an absent one. Wavelengths in A,
// offsets and widths in mA where a routine says so. A relative value is one divided by CONT when
// the profile is not yet divided by its continuum (KCONT = 0) and CONT is not 0. The current set
// of Stokes arrays is UIC..UVC while VmaCur is not 0, otherwise UI..UV.
//
// A half profile (KSym = 1) holds the line centre (point 1) and one wing; its full form has
// 2 NDL - 1 points: the stored wing mirrored about the centre, V with the opposite sign.
//
// Problems are reported through WARNAbs / WARN (inside a job they go to the job's report, a
// repeated text counted once) and the work goes on; the fatal cases end in ErrAbs.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/cvSpline.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTy.h"

class TVARIATOR;

// The most level steps below the continuum a level-curve table holds (a step of 0.01 % over a
// line of full depth).
constexpr int32_t kUnnoMaxLevels = 10000;
// A bisector step in percent the table is measured with: 0 (the default step) or a finite step
// giving at most kUnnoMaxLevels steps over a line of full depth.
inline bool UnnoStepBounded(double Pct) {
  return Pct == 0 || (Pct >= 100.0 / kUnnoMaxLevels && std::isfinite(Pct));
}

// Core and wing bounds of the longest monotonic runs of the intensity (TUNNO::FindMonoRuns).
struct TMonoRuns {
  int32_t MRDnBeg = 0;  // first index of the longest falling run (0 for a half profile)
  int32_t MRUpEnd = 0;  // last index of the longest rising run
  int32_t MRSides = 0;  // 2 full profile, 1 half profile
  int32_t MRDnEnd = 0;  // last index of the longest falling run (0 for a half profile)
  int32_t MRUpBeg = 0;  // first index of the longest rising run
  double MRDnAmp = 0;   // relative intensity fallen along the falling run (/Depth)
  double MRUpAmp = 0;   // relative intensity risen along the rising run (/Depth)
  double MRCoreDepth = 0;
  double MRWingDepth = 0;
};

class TUNNO {
 public:
  TUNNO() = default;
  TUNNO(const TUNNO&) = delete;
  TUNNO& operator=(const TUNNO&) = delete;
  ~TUNNO();

  // ---- the record ----
  int32_t NDL = 0;   // wavelength points; 0 = nothing allocated
  int32_t KL = 0;    // 0 wavelengths and Stokes arrays, 1 wavelengths only, 2 Stokes only
  int32_t KSym = 0;  // 0 undefined, 1 half profile from the line centre, 2 full profile
  char ChDL = 0;     // 'A' absolute wavelengths, '0' offsets from LAMB (obsolete)
  double LAMB = 0;   // reference (line) wavelength
  int32_t ILAM = 0;  // index of the reference point in UL; 0 = none
  // 1 = the arrays are the full form of a profile stored half (spread in place: UL[(NDL + 1) / 2]
  // is the centre it was mirrored about); the equivalent width measures its stored form
  int32_t StoredHalf = 0;
  std::string QUEST;
  int32_t IQ = 0;
  int32_t KVARI = 0;
  std::string ALG;
  int32_t KVARISrc = 0;
  int64_t AddNo = 0;  // when a list took it (TLUNNO::Add): earlier profiles have smaller numbers
  // reference profile for comparisons; not owned (the list that frees it clears this)
  TUNNO* URef = nullptr;
  std::string sObs;
  std::string QUESTRef;
  int32_t IQRef = 0;
  int32_t KVARIRef = 0;
  std::string sIdRef;
  double MJU = 0;
  double LGT = 0;
  double PART = 0;  // filling factor (in percent when above 1)
  double CONT = 0;  // continuum intensity
  double Teff = 0;
  int32_t KMJU = 0;
  int32_t KLGT = 0;
  int32_t KCONT = 0;  // 1 = the Stokes arrays are divided by CONT
  std::string sULin;
  int32_t K4 = 0;  // 0 or 4 = four Stokes arrays; 1 = intensity only
  int32_t KDif = 0;
  int32_t KRef = 0;
  int32_t KSNR = 0;
  TAIn UK, UNN;
  TARe UL;
  TARe UI, UQ, UU, UV;
  TARe UIB, UQB, UUB, UVB;  // unblurred arrays saved by ApplyBlur
  TARe UIC, UQC, UUC, UVC;  // copies blurred at VmaCur (FillBlur)
  double VmaCur = 0;
  TARe dIdL, LdIdL;
  int32_t KDer = 0;
  double DLG = 0, DLA = 0, Vma = 0;
  double BGau = 0;
  double Vma0 = 0;
  double DLVD = 0;  // wavelength shift of the line-of-sight velocity, A
  double LamSh = 0;
  double LamShA = 0;
  int32_t KShift = 0;
  double Vma9 = 0;
  double dIRef = 0;
  double dIR2 = 0;
  // AdJust has fitted Vma9, dIRef and dIR2: before it their zeros measure nothing (an exact fit
  // leaves them all 0 too)
  bool RefFitted = false;
  int32_t SPLINE = 0;
  std::unique_ptr<TSPLINE> SplI, SplQ, SplU, SplV;
  int32_t SPLINEB = 0;
  std::unique_ptr<TSPLINE> SplIB, SplQB, SplUB, SplVB;
  double RStep = 0;
  TARe YInt, BiSec, WingL, WingR, Width;
  // Bisector has drawn these level curves on the profile as it is: before it (or once the arrays
  // changed) they measure nothing
  bool BisecDone = false;
  std::array<double, 9> Bi9A{}, Bi9B{}, Bi9C{}, Bi9D{};
  // Bisector9 has run on the profile: before it the tables' zeros measure nothing
  bool Bi9Done = false;
  // COGivField's results, apart from the nine-level bisector: fields and velocities of the nine
  // slices, the top (0-6 %) and bottom (94-100 %) slices and the core method
  std::array<double, 9> CogB{}, CogV{};
  double B06 = 0, B94 = 0;
  double CoreB = 0;
  // which of COGivField's fields it measured (none before it ran, nor without a V array, a
  // Lande factor or a slice's area; a line with V = 0 throughout measures 0 in every one)
  std::array<bool, 9> CogBFound{};
  bool B06Found = false, B94Found = false, CoreBFound = false;
  double D0 = 0;
  double W = 0;
  double wL1 = 0, wL2 = 0;
  double LamC = 0;
  double LCurv = 0;
  double LVar = 0;
  double DCut = 0;
  double Depth = 0;
  double LDepth = 0;
  uint8_t DepthOK = 0;
  int32_t IDepth = 0;
  TMonoRuns MonoRuns;

  // ---- allocation and small operations ----
  // The defaults of a new profile (LAMB 5000, ILAM 1, KVARI 1, KSym 1, ChDL 'A', MJU 1, CONT 1,
  // PART 1, Teff 273, LGT -8, RStep 0.005, ALG "NULL", sULin "FE6302", QUEST the current quest);
  // the arrays, NDL, IQ, sObs, sIdRef, VmaCur, the splines and some analysis results stay.
  void SetDefaults();
  // Frees the splines; with NDL not 0 also the arrays and the origin texts (UIB..UVB, VmaCur
  // and the other results stay).
  void Clear();
  // NDL := N; UK, UNN, UL, UI, UQ, UU, UV get N + 1 elements (values kept).
  void SetNDL(int32_t N);
  // SetNDL, then UK[i] := 0 and UNN[i] := i.
  void AllocAll(int32_t N);
  void Reset(int32_t N);
  // Frees UI..UV; an undivided state (CONT := 0, KCONT := 0) when divided; KL := 1.
  void ClearStokes();
  // Zero Stokes arrays (and UK, UNN) for the grid made by the wavelength builders; KL := 0.
  void AllocU();
  // Inserts a wavelength; false (with Index at the existing point) when it is on the grid.
  bool InsertLam(int32_t& Index, double Lambda);
  // This := a copy of Source (arrays independent; the line Id and the comparison references
  // included; UK, UNN, LamSh and the blurred arrays not).
  void CopyFrom(const TUNNO& Source);
  // This := Source whole: every field and array, the measured results included, but the
  // splines (made again when used), the list number AddNo and the reference URef, which stay.
  void CopyWhole(const TUNNO& Source);
  // A half profile turned into its full form in place (ILAM follows its point, StoredHalf := 1);
  // any other profile keeps its points and becomes KSym 2.
  void MakeFull();
  // False, with a warning, when KVARI exceeds the variator's combinations.
  bool CheckKVARI(const std::string& Caption, const TVARIATOR& Vari) const;
  // wL1, wL2 from the variator's "#wL1", "#wL2" (absolute, or offsets in mA).
  void SetWLimits(TVARIATOR& Vari);
  // wL1, wL2 from limits read as EqWidth reads them: both wavelengths when B lies beyond LAMB,
  // else offsets in mA (WLimitLam).
  void SetWLimits(double A, double B);
  // A limit given in mA from LAMB as the wavelength wL1 (Red false: blue whatever its sign) or
  // wL2 keeps; 0 is not set.
  double WLimitLam(bool Red, double MA) const {
    return MA == 0 ? 0 : Red ? LAMB + MA / 1000 : LAMB - std::fabs(MA) / 1000;
  }
  bool PolarZero() const;
  void DropQUV();
  std::string QuestIQStr() const;
  std::string HeadLine() const;
  // UL[1..NDL] with four decimals, blank-separated.
  std::string ULText() const;

  // ---- splines and accessors ----
  void BuildSplines();
  void BuildSplinesB();
  void FreeSplines();
  void FreeSplinesB();
  double ISpl(double x);
  double QSpl(double x);
  double USpl(double x);
  double VSpl(double x);
  double ISplB(double x);
  double QSplB(double x);
  double USplB(double x);
  double VSplB(double x);
  // The profile shifted by DLVD (the spline at x - DLVD), not relative.
  double IAtD(double x);
  double QAtD(double x);
  double UAtD(double x);
  double VAtD(double x);
  double IRel(double x);
  double QRel(double x);
  double URel(double x);
  double VRel(double x);
  double IRelB(double x);
  double QRelB(double x);
  double URelB(double x);
  double VRelB(double x);
  // The current set, relative (Q, U, V: 0 for an intensity-only profile).
  double IAt(double x);
  double QAt(double x);
  double UAt(double x);
  double VAt(double x);
  // Relative intensity of the current set at point i.
  double RI(int32_t i) const;
  // A value that is not finite in a column of the current set: the column ('L' the wavelengths,
  // 'I', 'Q', 'U', 'V', 'C' the continuum CONT), its point (0 for the continuum) and the value.
  struct TNonFinite {
    char Column = 0;
    int32_t Point = 0;
    double Value = 0;
  };
  // The first such value of each column (of a spread half, its stored wing first), in the order
  // L, I, Q, U, V, C; none for a profile whose values are all finite.
  std::vector<TNonFinite> NonFinite() const;
  // The warning naming it, the one text of the profile's measures of that column, which read
  // nothing on it (the continuum of a profile divided by it is read by no measure).
  void WarnNonFinite(const TNonFinite& F) const;
  // A value made relative.
  double Rel(double v) const { return (KCONT == 0 && CONT != 0) ? v / CONT : v; }
  // The line centre (the wavelength halving the area of the depression); stored in LamC for a
  // full profile. Found, when given: false where the intensity has no depression (a flat
  // profile), the value then being a grid point, no centre.
  double GetLam(bool* Found = nullptr);
  double GetLamVD(bool* Found = nullptr) { return GetLam(Found) + DLVD; }
  // Fractional index of x on UL; -1 outside.
  double LamIdxF(double x) const;
  // Offset of point i from the shifted line in mA, and its absolute wavelength in A.
  double dl_mA(int32_t i) const;
  double dl_A(int32_t i) const;
  // True when the reference point agrees with LAMB + DLVD. The repair works on a copy of ILAM and
  // LAMB: Ref is the index of the point the agreement was found at (ILAM when it agrees as
  // stored); the profile is not changed.
  bool CheckLAMB(const std::string& Name, int32_t& Ref) const;

  // ---- Stokes arrays and their combinations (new arrays owned by the caller) ----
  void CopyUPar(const std::string& Word, TARe& A);
  void CopyUParM(const std::string& Word, TARe& A);
  void CopyUParFull(const std::string& Word, TARe& A);
  void CopyIpQ(TARe& A) const;
  void CopyImQ(TARe& A) const;
  void CopyIpQM(TARe& A) const;
  void CopyImQM(TARe& A) const;
  void CopyQU2(TARe& A) const;
  void CopyIpQFull(TARe& A) const;
  void CopyImQFull(TARe& A) const;
  void CopyIpV(TARe& A, bool Blurred) const;
  void CopyImV(TARe& A, bool Blurred) const;
  void CopyIpVM(TARe& A) const { CopyIpV(A, true); }
  void CopyImVM(TARe& A) const { CopyImV(A, true); }
  void CopyIpVCur(TARe& A) const { CopyIpV(A, VmaCur != 0); }
  void CopyImVCur(TARe& A) const { CopyImV(A, VmaCur != 0); }
  void GetU(char Letter, TARe& A) const;
  void GetU0(char Letter, TARe& A) const;
  void CopyUFull0(char Letter, bool Blurred, TARe& A) const;
  void CopyUFull(char Letter, TARe& A) const { CopyUFull0(Letter, VmaCur != 0, A); }
  void CopyUFullM(char Letter, TARe& A) const { CopyUFull0(Letter, true, A); }
  void GetUL(TARe& A) const;
  void GetULVD(TARe& A) const;
  void GetAbsLamFull(TARe& A) const;
  void GetFullLam(TARe& A) const;
  void GetDLmA(TARe& A) const;
  void GetDerivI(TARe& Slopes, TARe& Mid);
  // Macroturbulent blur in place (Vma in km/s, DLA in A) and its undoing.
  void ApplyBlur(double AVma, double ADLA);
  void UnBlur();
  void ResetDerived();
  void Spread();
  void SpreadIdx();
  void Mul(double F);
  void DivCont();
  void UnDivCont();

  // ---- depth, extrema and amplitudes ----
  // Central depth: 1 - I/Ic at the grid point halving the area under the stored intensity (a
  // half profile's first point). 0 with a box where no point is found; Found (when given) tells.
  double GetD0(bool* Found = nullptr);
  double GetDepth();
  // Found, when given: false where the intensity has no monotonic run (flat, or one point).
  int32_t FindMonoRuns(bool* Found = nullptr);
  double GetAmpl(const std::string& Word);
  // The array of a Stokes quantity of the current set ("I", "Q", "U", "V": a copy of the array
  // itself; "IQ"/"I+Q", "IV"/"I+V", "I-Q", "I-V": the combination); empty for another name.
  void GetUPar(const std::string& Name, TARe& A) const;
  int32_t FindExtr(const std::string& Name, char Side, int32_t Start);
  int32_t FindExtrR(const std::string& Name, int32_t Start) { return FindExtr(Name, 'R', Start); }
  // Found, when given: false where no extremum is found (no line centre to search from, or the
  // values from the start to the grid's end all equal).
  double ExtrAt(const std::string& Name, char Side, int32_t Start, bool* Found = nullptr);
  double ExtrR(const std::string& Name, int32_t Start, bool* Found = nullptr) {
    return ExtrAt(Name, 'R', Start, Found);
  }
  double ExtrIQ(bool* Found = nullptr) { return ExtrR("IQ", -1, Found); }
  double ExtrIV(bool* Found = nullptr) { return ExtrR("IV", -1, Found); }
  double ExtrQ(bool* Found = nullptr) { return ExtrR("Q", -1, Found); }
  double ExtrV(bool* Found = nullptr) { return ExtrR("V", -1, Found); }
  double VLobeAt(bool Absolute, double Fraction);
  double VLobe20() { return VLobeAt(false, 0.2); }
  // Found (when given): false where V has no crossing between its lobes, or shows one lobe on
  // the grid (an extreme of V at an end point, or V of one sign; told), the value then no
  // measurement.
  double VZeroCross(bool* Found = nullptr) const;

  // ---- wavelength grids, scales, blurred copies, shift, curve length ----
  // Grid from L: absolute wavelengths (L[1] >= 1000) or offsets in mA from Lam0.
  void SetUL(const TARe& L, double Lam0, bool DoSpread);
  void SetULEqd(int32_t N, double Lam0, double LamR, double LamL);
  void PureUL(int32_t N, double ADLVD, double Lam0, double DLK, double DL0);
  void LambToAbs();
  void LambToRel();
  // This := Source smoothed with a Gauss width WmA (mA) / of the velocity AVma (km/s).
  void CloneBlurMA(const TUNNO& Source, int32_t AIQ, double WmA);
  void CloneBlurKM(const TUNNO& Source, int32_t AIQ, double AVma);
  // The current-blur arrays UIC..UVC (width 0 removes them); made again when UI..UV changed.
  void FillBlur(double WmA);
  void FillBlurKM(double AVma);
  // The current-blur arrays made again from UI..UV at VmaCur (nothing without them).
  void RefreshCurBlur();
  void CalcLambShift(TUNNO* URef0);
  // Curve length LCurv and variation LVar of the full profile (a half profile is spread in place).
  // False (both 0) where there is no curve: fewer than two points, or, cut at a fraction of the
  // depth, no point above that level (a profile without depth has none).
  bool CalcLCurvI();

  // ---- wings and bisectors (levels are relative intensities: 1 the continuum) ----
  // 1 - D dLev with D by the level kind: '1'/'A' 1, 'C' the central depth, 'P' the maximum depth.
  // Found (when given): false where the central depth of kind 'C' is not found.
  double RelLevel(char ChLev, double dLev, bool* Found = nullptr);
  // The wing crossing of rLev on one side (bracket indices out), -1 when it cannot be reached.
  double WingRIdx(int32_t& IOut, int32_t& IIn, double rLev, double LevMin);
  double WingLIdx(int32_t& IOut, int32_t& IIn, double rLev, double LevMin);
  double WingRAt(double rLev, double LevMin);
  // A half profile: the mirror of the right wing about the centre.
  double WingLAt(double rLev, double LevMin);
  // WingRAt / WingLAt with LevMin 0, shifted by DLVD unless -1.
  double WingRVD(double rLev);
  double WingLVD(double rLev);
  // Both wings at RelLevel(ChLev, dLev), without the shift, and with DLVD added.
  void WingsLamAt(char ChLev, double dLev, double& Left, double& Right);
  void WingsLamVD(char ChLev, double dLev, double& Left, double& Right);
  // Width (mA) and bisector offset from LAMB (mA) at one level; 0 when a wing is missing.
  // Found (when given): false, with a box naming the wing, where the level is not reached.
  double WidthAt(char ChLev, double dLev, bool* Found = nullptr);
  double BisecAt(char ChLev, double dLev);
  // The level-curve table YInt, WingL, WingR, BiSec, Width from the continuum down in RStep
  // (0 is replaced by 0.005 and stored) to the deepest level a grid point reaches. The arrays
  // are reused from call to call. A depth that is not finite, or a step giving more than
  // kUnnoMaxLevels steps, leaves them empty with a warning naming the profile.
  void Bisector();
  // The nine-level bisector into Bi9A..Bi9D (a half profile is spread for good first); NaN
  // where a band is not measured (every band of a profile with a value that is not finite in its
  // wavelengths, its intensity or the continuum it is not divided by).
  void Bisector9();
  // Eight characteristic points of the level-curve table (zeros without five usable levels).
  // Found (when given): which of the eight were measured, in their order (a 0 otherwise is none).
  void BisecPoints(double& Mean, double& Deepest, double& Half, double& First, double& MaxB,
                   double& MinB, double& LevMax, double& LevMin,
                   std::array<bool, 8>* Found = nullptr);

  // ---- moments, equivalent widths, field from centres of gravity (wavelengths in mA) ----
  // Found (when given): false where the reference point is not found or an array is missing
  // (the 0 returned then is no measurement).
  double VMoment1(bool* Found = nullptr);
  double VMoment2(bool* Found = nullptr);
  double QMoment1(bool* Found = nullptr);
  double QMoment2(bool* Found = nullptr);
  double UMoment2(bool* Found = nullptr);
  double IMoment1(bool* Found = nullptr);
  double IMoment2(bool* Found = nullptr);
  double VaMoment(bool* Found = nullptr);
  double QaMoment(bool* Found = nullptr);
  // Centre of gravity of the I+V / I-V depression, mA from the reference point.
  double dl_IpV(bool* Found = nullptr);
  double dl_ImV(bool* Found = nullptr);
  // Half the distance (mA) between the centroids of the I+V and I-V depressions.
  double COGSplitIV() const;
  // Equivalent width (mA) of kind 'I', 'Q', 'U' or 'V' between A and B (absolute wavelengths
  // when B > LAMB, a blue limit 0 then the centre, else offsets in mA; 0, 0 the whole profile;
  // a limit beyond the grid measures to its end). A profile not divided by its continuum with
  // CONT 0 is an error (ErrAbs naming the profile).
  double EqWidth(char Kind, double A, double B);
  // the stored limits as the slit fields take theirs: without a red limit beyond LAMB, no slit
  double EqWidthDef(char Kind) {
    return wL2 > LAMB ? EqWidth(Kind, wL1, wL2) : EqWidth(Kind, 0, 0);
  }
  // Longitudinal field (G) and velocity (km/s) from the centres of gravity of I+V and I-V in nine
  // slices (CogB fields, CogV velocities), the 0-6 % and 94-100 % slices (B06, B94) and the core
  // method (CoreB; WLine the weight's level, KMul the fall of the weight). Over wavelengths or
  // point indices. A half profile is spread for good first. A value that is not finite in the
  // wavelengths, I, V or the continuum they are not divided by measures no field and says
  // nothing of it (the table names the value).
  void COGivField(bool WavelengthAxis, double WLine = 0.1, int32_t KMul = 2);

  // ---- difference and sum (this profile is the target; the inputs are only read) ----
  // The layout fields in which U1 and U2 differ ("NDL KSym ChDL KL K4 CONT KCONT "), empty when
  // they agree.
  static std::string EqLayout(const TUNNO& U1, const TUNNO& U2);
  // This := U1 - U2 on their common grid; unequal layouts or grids are an error naming both.
  void Dif(const TUNNO& U1, const TUNNO& U2);
  // This := U1 - U2 on U2's grid (U1 interpolated), level curves differenced too. Works on copies.
  void Dif2(const TUNNO& U1, const TUNNO& U2);
  // This := the PART-weighted combination of at least two profiles of one layout and grid.
  void Sum(const std::vector<const TUNNO*>& List);

  // ---- macroturbulence fit against a reference (Vma9, dIRef, dIR2); false: nothing stored ----
  bool AdJust(TUNNO& Reference);

  // ---- reports (new lists) ----
  std::unique_ptr<TStringList> ReportVector() const;
  // Every field; the quest's variator is read, never moved to another combination.
  std::unique_ptr<TStringList> FieldDump();

 private:
  // The current set's arrays.
  const TARe& CurI() const { return VmaCur != 0 ? UIC : UI; }
  const TARe& CurQ() const { return VmaCur != 0 ? UQC : UQ; }
  const TARe& CurU() const { return VmaCur != 0 ? UUC : UU; }
  const TARe& CurV() const { return VmaCur != 0 ? UVC : UV; }
  void Combine(TARe& A, const TARe& X, const TARe& Y, double Sign, const char* Caller) const;
  void FullOf(const TARe& A, bool Negate, TARe& Full) const;
  // The wavelength grid of a half profile mirrored about its first point (absolute wavelengths or
  // offsets alike); empty when the profile has no points.
  void FullGrid(TARe& Full) const;
  // Where point K of a half profile lies in its full form (the red wing's copy; 0 stays 0).
  int32_t SpreadIndex(int32_t K) const { return K >= 1 && K <= NDL ? NDL - 1 + K : K; }
  // The line centre of the current set's depression; Stored false when it is an end point.
  double CentreOfDepression(bool& Stored) const;
  // GetLam without storing LamC (Stored: whether GetLam would store it).
  double LineCentre(bool& Stored) const;
  // The current-blur arrays of a half profile in full form (with the grid).
  void SpreadBlurred();
  void SmoothStokes(const TARe& SI, const TARe& SQ, const TARe& SU, const TARe& SV, double WmA,
                    TARe& RI_, TARe& RQ, TARe& RU, TARe& RV);
};

// Index of x on the profile's grid: -1 (with a warning) outside; the nearest index otherwise,
// with a warning when x is not on a grid point.
int32_t FindLamIdx(const TUNNO& U, double x);
// The point set to the continuum (Q, U, V to 0), and the point scaled.
void PointToCont(TUNNO& U, int32_t i);
void PointScale(TUNNO& U, int32_t i, double F);
// Deepest point of A over the profile's grid (refined between the grid points).
void GetDMax(const TUNNO& U, const TARe& A, double& LamMin, int32_t& IMin, double& YMin);
// The wavelength that halves the area of the depression D(X) over points 1..N, from a common
// depth level of both ends. Stored is false when one side never reaches the other side's depth
// (the result is then an end point).
double DepressionCentre(const TARe& X, const TARe& D, int32_t N, bool& Stored);
// Equivalent width of Stokes I in mA over the whole profile (full form, trapezoids of 1 - I/Ic).
double FullEqWidthI(const TUNNO& U);

// The wing search on side 'R' or 'L': the wavelength where the relative intensity crosses rLev
// (IOut, IIn the bracketing points), -1 when the level cannot be reached. LevMin 0: 1 - Depth.
double WingPoint(TUNNO& U, char Side, int32_t& IOut, int32_t& IIn, double rLev, double LevMin);
double WingPointR(TUNNO& U, int32_t& IOut, int32_t& IIn, double rLev, double LevMin);
double WingPointL(TUNNO& U, int32_t& IOut, int32_t& IIn, double rLev, double LevMin);
double WingPointRS(TUNNO& U, double rLev, double LevMin);
double WingPointLS(TUNNO& U, double rLev, double LevMin);
// "UNNO.EqUN1<>UN2. UL[i]" at the first of U1's points where the grids differ, else empty.
std::string EqUN(const TUNNO& U1, const TUNNO& U2);
// "QUEST.IQ KVARI=k" of a profile, for messages.
std::string UnnoName(const TUNNO& U);
