/*
 * Makes new pixel maps from existing ones and evaluates text formulas over them. FOLineToMap cuts
 * a line at its equals sign and hands the right side to FOOperN, which splits it with FOParse,
 * calls itself for bracketed arguments and resolves plain names through the registry. The number
 * and kind of arguments pick a dispatcher, which finds the function by name and fills the
 * operands; Map1 or Map2 then loops over the pixels into a clone of the first operand. FOLineToMap
 * alone registers a result. The thread count, the set of told reports and the registry are shared
 * between calls.
 */
#include "scans/cvMapAlg.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>

#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "scans/cvFIOut.h"
#include "scans/cvFitsCard.h"
#include "scans/cvLFIOut.h"
#include "scans/cvScanServices.h"

#ifdef _OPENMP
#include <omp.h>
#endif

namespace {

using LD = long double;

// 0 stands for every processor. ForPieces reads it once per call, so a change made during a loop
// counts from the next loop on.
std::atomic<int32_t> gThreads{0};

#ifdef _OPENMP
// Only the transcendental functions are spread over threads (the arithmetic ones are bound by
// memory and take about a millisecond for a million pixels), from this many pixels on, in pieces
// taken in turn by whichever thread is free.
constexpr size_t kParallelFrom = 1 << 16;
// 16384 values; at the threshold of 65536 this gives four pieces to share out.
constexpr size_t kPiece = 1 << 14;
#endif

// Body(begin, end) over [0, N): one piece after another, or on every thread when Heavy.
template <class F>
void ForPieces(size_t N, bool Heavy, F&& Body) {
#ifdef _OPENMP
  int nt = gThreads.load();
  if (nt <= 0) nt = omp_get_num_procs();
  if (Heavy && N >= kParallelFrom && nt > 1) {
    // Rounded up so the tail gets a piece of its own: 70000 values make 5 pieces, the last from
    // 65536 to 70000.
    const long pieces = static_cast<long>((N + kPiece - 1) / kPiece);
#pragma omp parallel for num_threads(nt) schedule(dynamic, 1)
    // Body runs at the same time on several threads over disjoint ranges, so it may write only the
    // elements of its own range.
    for (long k = 0; k < pieces; ++k) {
      const size_t b = static_cast<size_t>(k) * kPiece;
      Body(b, std::min(N, b + kPiece));
    }
    return;
  }
#endif
  (void)Heavy;
  Body(size_t{0}, N);
}

// A function of the transcendental kind rounded to single as its extended-precision value would
// be: the double value D (its error bound Err) is taken when no single rounding boundary lies
// within Err of it, else the extended value Ext() decides.
template <class FExt>
inline float Rounded(double D, double Err, FExt Ext) {
  // f is the single nearest to D, and lo and hi are the midpoints to its two neighbours. If D is
  // farther than Err from both, the exact value rounds to f as well. For D = 1 + 2^-30 the
  // midpoints are 1 - 2^-25 and 1 + 2^-24, far outside an error near 2^-46, so 1 is returned
  // without calling Ext.
  const float f = static_cast<float>(D);
  // NaN, infinity and values beyond the single range have no usable midpoints and go to Ext: 10^39
  // is finite as a double but infinite as a single.
  if (std::isfinite(f) && std::isfinite(D)) {
    const double lo = (static_cast<double>(f) + std::nextafter(f, -HUGE_VALF)) / 2;
    const double hi = (static_cast<double>(f) + std::nextafter(f, HUGE_VALF)) / 2;
    if (D - lo > Err && hi - D > Err) return f;
  }
  return static_cast<float>(Ext());
}

// Error bound of a double result R of a correctly rounded-ish library function (a few units in
// its last place), with the absolute error Abs of its argument's conversion added.
inline double ErrOf(double R, double Abs) { return std::fabs(R) * 0x1p-46 + Abs + 0x1p-1060; }

// Data present: kLoad 2 or more and the block of nX x nY values in place.
bool HasData(const TFIOut& M) {
  // Rows is the X size and Cols the Y size. The pixel loops run over raw pointers, so a map whose
  // nX or nY disagrees with its block counts as having no data.
  return FIOutAssigned(&M) && M.kLoad >= 2 && M.nX > 0 && M.nY > 0 &&
         M.aData.Rows() == static_cast<size_t>(M.nX) &&
         M.aData.Cols() == static_cast<size_t>(M.nY);
}

// A dispatcher's operand: data present, or read from its file.
bool Filled(TFIOut* M) {
  if (!FIOutAssigned(M)) return false;
  if (HasData(*M)) return true;
  // Tested again after the read, since a successful load alone does not prove that the block
  // matches nX and nY.
  return M->EnsureLoaded() && HasData(*M);
}

// Map1 and Map2 write as many values as the first operand holds straight into this clone, so Clone
// has to bring a block of the same size. A null clone is passed on and ends the operation without
// a map.
std::unique_ptr<TFIOut> Result(const TFIOut& A, const std::string& Name) {
  auto r = A.Clone();
  if (!r) return r;
  r->nb0 = 0;
  r->Name = Name;
  return r;
}

// Fn (value) -> extended result, or with Heavy -> the single result itself.
template <bool Heavy = false, class F>
std::unique_ptr<TFIOut> Map1(TFIOut& A, const std::string& Name, F Fn) {
  if (!HasData(A)) return nullptr;
  auto r = Result(A, Name);
  if (!r) return r;
  const float* a = A.aData.Data();
  float* o = r->aData.Data();
  ForPieces(A.aData.Count(), Heavy, [&](size_t b, size_t e) {
    // Each value is widened before Fn and narrowed once after it, so intermediate steps add no
    // single-precision rounding. A Heavy Fn has already returned a single, which this cast leaves
    // unchanged.
    for (size_t k = b; k < e; ++k) o[k] = static_cast<float>(Fn(static_cast<LD>(a[k])));
  });
  // Replaces all the bits the clone brought. 8 also passes the "2 or more" test of HasData, which
  // lets a nested result serve as the operand of the enclosing function.
  r->kLoad = 8;
  return r;
}

// Op serves the message only. The sides are compared one by one, because 10 x 20 and 20 x 10 have
// equal pixel counts but do not match pixel for pixel.
bool SameSize(const TFIOut& A, const TFIOut& B, const std::string& Op) {
  if (A.nX == B.nX && A.nY == B.nY) return true;
  WARNAbs("В операции "_cp + Op + "(" + A.Name + "," + B.Name + ") карты имеют разный размер!"_cp);
  return false;
}

// Pairs the pixels of A and B by their flat index, which is valid only once SameSize has passed.
// Missing data ends it silently before the sizes are compared. A and B may be the same map, as
// both are only read.
template <class F>
std::unique_ptr<TFIOut> Map2(TFIOut& A, TFIOut& B, const std::string& Op,
                             const std::string& Name, F Fn) {
  if (!HasData(A) || !HasData(B)) return nullptr;
  if (!SameSize(A, B, Op)) return nullptr;
  auto r = Result(A, Name);
  if (!r) return r;
  const float* a = A.aData.Data();
  const float* bb = B.aData.Data();
  float* o = r->aData.Data();
  ForPieces(A.aData.Count(), false, [&](size_t b, size_t e) {
    for (size_t k = b; k < e; ++k)
      o[k] = static_cast<float>(Fn(static_cast<LD>(a[k]), static_cast<LD>(bb[k])));
  });
  r->kLoad = 8;
  return r;
}

// The L suffix matters: without it the literal would be cut to double before fSin and fCos compute
// their extended argument.
constexpr LD kPi = 3.141592653589793238462643383279502884L;

// The index found here also selects an entry in the dispatchers' function tables, so -1 has to be
// caught before it is used. The match is exact: "Sin" does not find "sin".
int32_t IndexIn(const std::vector<std::string>& L, const std::string& Name) {
  for (size_t i = 0; i < L.size(); ++i)
    if (L[i] == Name) return static_cast<int32_t>(i);
  return -1;
}

const std::string kNl = "\r\n";

}  // namespace

// A negative N is stored as 0, so after a call with -3 MapAlgThreads returns 0.
void SetMapAlgThreads(int32_t N) { gThreads.store(std::max(N, 0)); }
int32_t MapAlgThreads() { return gThreads.load(); }

// ---------------------------------------------------------------------------------------------
// Vocabulary

const std::vector<std::string>& FOFuncs1() {
  // The order must stay that of the table in FIOutAny1: "sqrt" is at position 4, and so is fSqrt
  // there. A new name needs its function at the same position.
  static const std::vector<std::string> l{"abs", "neg", "sig", "sq",  "sqrt",
                                          "inv", "sin", "cos", "log", "exp10"};
  return l;
}
const std::vector<std::string>& FOFuncs2() {
  // Same order as the table in FIOutAny2.
  static const std::vector<std::string> l{"add", "sub", "mul", "rat", "mid"};
  return l;
}
const std::vector<std::string>& FOFuncsC() {
  // Same order as the table in FIOutAnyC. There is no "mid" here, so mid of a map and a number is
  // reported as an unknown function.
  static const std::vector<std::string> l{"add", "sub", "mul", "rat"};
  return l;
}
const std::vector<std::string>& FOFuncsC2() {
  // FIOutAnyC2 has no table and calls CircSub for any name found here; a second name would need a
  // choice there.
  static const std::vector<std::string> l{"circsub"};
  return l;
}

// ---------------------------------------------------------------------------------------------
// Map functions

namespace fo {

std::unique_ptr<TFIOut> fAbs(TFIOut& A) {
  return Map1(A, "abs(" + A.Name + ")", [](LD x) { return std::fabs(x); });
}
std::unique_ptr<TFIOut> fNeg(TFIOut& A) {
  return Map1(A, "-(" + A.Name + ")", [](LD x) { return -x; });
}
std::unique_ptr<TFIOut> fSig(TFIOut& A) {
  // A NaN pixel fails both comparisons and comes out as -1.
  return Map1(A, "sig(" + A.Name + ")",
              [](LD x) { return x > 0 ? LD(1) : x == 0 ? LD(0) : LD(-1); });
}
std::unique_ptr<TFIOut> fSq(TFIOut& A) {
  return Map1(A, "sq(" + A.Name + ")", [](LD x) { return x * x; });
}
std::unique_ptr<TFIOut> fSqrt(TFIOut& A) {
  return Map1(A, "sqrt(" + A.Name + ")", [](LD x) { return std::sqrt(std::fabs(x)); });
}
std::unique_ptr<TFIOut> fInv(TFIOut& A) {
  // The zero test keeps infinities out of the map; negative zero compares equal to 0 and gives 0
  // too.
  return Map1(A, "1/(" + A.Name + ")", [](LD x) { return x == 0 ? LD(0) : 1 / x; });
}
// The four below give what extended precision gives (x * pi / 180, sinl, cosl, log10l, powl),
// computed in double where that rounds to the same single value.
std::unique_ptr<TFIOut> fSin(TFIOut& A) {
  return Map1<true>(A, "sin(" + A.Name + ")", [](LD x) {
    const LD arg = x * kPi / 180;
    // Narrowing arg to double shifts it by at most |d| * 2^-53. The slope of a sine is at most 1,
    // so the result moves by no more than that, and the |d| * 2^-52 handed to ErrOf covers it.
    const double d = static_cast<double>(arg), r = std::sin(d);
    return Rounded(r, ErrOf(r, std::fabs(d) * 0x1p-52), [arg] { return std::sin(arg); });
  });
}
std::unique_ptr<TFIOut> fCos(TFIOut& A) {
  return Map1<true>(A, "cos(" + A.Name + ")", [](LD x) {
    const LD arg = x * kPi / 180;
    const double d = static_cast<double>(arg), r = std::cos(d);
    // Near a zero of the cosine the argument's error outweighs the result. For x = 90 the double
    // result is about 6e-17 while the error allowed is about 3.5e-16, so the extended value
    // decides.
    return Rounded(r, ErrOf(r, std::fabs(d) * 0x1p-52), [arg] { return std::cos(arg); });
  });
}
std::unique_ptr<TFIOut> fLog(TFIOut& A) {
  return Map1<true>(A, "log(" + A.Name + ")", [](LD x) {
    // The f suffix is needed: the lambda's return type is deduced, and both returns have to be
    // float.
    if (x == 0) return -100.0f;
    // x came from a single, so its conversion to double is exact and ErrOf gets 0 for the
    // argument's error. Both 1000 and -1000 give 3.
    const double r = std::log10(std::fabs(static_cast<double>(x)));
    return Rounded(r, ErrOf(r, 0), [x] { return std::log10(std::fabs(x)); });
  });
}
std::unique_ptr<TFIOut> fExp10(TFIOut& A) {
  return Map1<true>(A, "exp10(" + A.Name + ")", [](LD x) {
    const double r = std::pow(10.0, static_cast<double>(x));
    return Rounded(r, ErrOf(r, 0), [x] { return std::pow(LD(10), x); });
  });
}

std::unique_ptr<TFIOut> fAdd(TFIOut& A, TFIOut& B) {
  return Map2(A, B, "Add", "(" + A.Name + "+" + B.Name + ")", [](LD a, LD b) { return a + b; });
}
std::unique_ptr<TFIOut> fSub(TFIOut& A, TFIOut& B) {
  return Map2(A, B, "Sub", "(" + A.Name + "-" + B.Name + ")", [](LD a, LD b) { return a - b; });
}
std::unique_ptr<TFIOut> fMul(TFIOut& A, TFIOut& B) {
  return Map2(A, B, "Mul", "(" + A.Name + "*" + B.Name + ")", [](LD a, LD b) { return a * b; });
}
std::unique_ptr<TFIOut> fRat(TFIOut& A, TFIOut& B) {
  // A zero divisor affects its own pixel only, whereas fRatC refuses the whole map for a zero
  // constant.
  return Map2(A, B, "Rat", "(" + A.Name + "/" + B.Name + ")",
              [](LD a, LD b) { return b == 0 ? LD(0) : a / b; });
}
std::unique_ptr<TFIOut> Mid(TFIOut& A, TFIOut& B) {
  // The sum is formed in extended precision, so two pixels of 3e38 give 3e38 although their sum
  // does not fit a single.
  return Map2(A, B, "Mid", "(" + A.Name + "+" + B.Name + ")/2",
              [](LD a, LD b) { return (a + b) / 2; });
}

std::unique_ptr<TFIOut> fAddC(TFIOut& A, double C) {
  // The pixels use C in full while the name shows it shortened: 348.231 and 348.232 both appear as
  // 348.23, so the name does not identify the constant.
  const LD c = C;
  return Map1(A, "(" + A.Name + ")+" + ShortSt(5, C), [c](LD x) { return x + c; });
}
std::unique_ptr<TFIOut> fSubC(TFIOut& A, double C) {
  const LD c = C;
  return Map1(A, "(" + A.Name + ")-" + ShortSt(5, C), [c](LD x) { return x - c; });
}
std::unique_ptr<TFIOut> fMulC(TFIOut& A, double C) {
  const LD c = C;
  return Map1(A, "(" + A.Name + ")*" + ShortSt(5, C), [c](LD x) { return x * c; });
}
std::unique_ptr<TFIOut> fRatC(TFIOut& A, double C) {
  // Tested ahead of the divisor, so that a map without data stays silent here as it does in the
  // other functions.
  if (!HasData(A)) return nullptr;
  if (C == 0) {
    WARNAbs("вызвана функция fRat с делителем равным нулю!"_cp + kNl + "FI: Name=<" + A.Name +
            "> sVar=<" + A.sVar + ">");
    return nullptr;
  }
  const LD c = C;
  return Map1(A, "(" + A.Name + ")/" + ShortSt(5, C), [c](LD x) { return x / c; });
}

std::unique_ptr<TFIOut> CircSub(TFIOut& A, TFIOut& B, double P) {
  // With P = 360, 350 - 10 = 340 lies above 180 and becomes -20, and 10 - 350 becomes 20. With P =
  // 0 both corrections add nothing, which leaves the plain difference.
  const LD p = P, h = p / 2;
  return Map2(A, B, "Sub", "(" + A.Name + "-" + B.Name + ")", [p, h](LD a, LD b) {
    LD d = a - b;
    // Strict comparisons: a difference of exactly -P/2 or P/2 stays as it is. One period is
    // applied at most, so with P = 360 a difference of 800 becomes 440.
    if (d < -h)
      d += p;
    else if (d > h)
      d -= p;
    return d;
  });
}

}  // namespace fo

// ---------------------------------------------------------------------------------------------
// Dispatchers

namespace {
// Stops at the first operand that cannot be filled; operands before it keep the values read for
// them.
bool OperandsFilled(const char* Who, std::initializer_list<TFIOut*> Maps) {
  for (TFIOut* m : Maps)
    if (!Filled(m)) {
      WARNAbs(std::string(Who) + " ERR Данные карты "_cp +
              (FIOutAssigned(m) ? m->Name : std::string()) + " не найдены в файле!"_cp);
      return false;
    }
  return true;
}

// The position of a two-map function in its list, both operands given; else reported and -1.
int32_t TwoMapFunction(const std::vector<std::string>& List, const std::string& Fn,
                       const char* Form, const TFIOut* A, const TFIOut* B) {
  // The name is checked before the operands, so a call wrong in both ways gets one message. An
  // unknown name leaves through the last return, where i is still -1.
  const int32_t i = IndexIn(List, Fn);
  if (i < 0) {
    WARNAbs("Функции "_cp + Fn + Form + " не существует!"_cp);
  } else if (!A || !B) {
    WARNAbs("Вызвана функция <"_cp + Fn + " с неопределёнными аргументами!"_cp);
    return -1;
  }
  return i;
}
}  // namespace

std::unique_ptr<TFIOut> FIOutAny1(const std::string& Fn, TFIOut* A) {
  // The name is looked up before any operand is filled, so a misspelt function costs no file read.
  const int32_t i = IndexIn(FOFuncs1(), Fn);
  if (i < 0) {
    WARNAbs("Функции "_cp + Fn + "(FO) не существует!"_cp);
    return nullptr;
  }
  if (!OperandsFilled("FIOutAny1", {A})) return nullptr;
  using F = std::unique_ptr<TFIOut> (*)(TFIOut&);
  // Indexed by the position in FOFuncs1; the two lists must be changed together.
  static const F fns[] = {fo::fAbs, fo::fNeg, fo::fSig, fo::fSq,  fo::fSqrt,
                          fo::fInv, fo::fSin, fo::fCos, fo::fLog, fo::fExp10};
  return fns[i](*A);
}

std::unique_ptr<TFIOut> FIOutAny2(const std::string& Fn, TFIOut* A, TFIOut* B) {
  const int32_t i = TwoMapFunction(FOFuncs2(), Fn, "(FO1,FO2)", A, B);
  if (i < 0 || !OperandsFilled("FIOutAny2", {A, B})) return nullptr;
  using F = std::unique_ptr<TFIOut> (*)(TFIOut&, TFIOut&);
  static const F fns[] = {fo::fAdd, fo::fSub, fo::fMul, fo::fRat, fo::Mid};
  return fns[i](*A, *B);
}

std::unique_ptr<TFIOut> FIOutAnyC(const std::string& Fn, TFIOut* A, double C) {
  const int32_t i = IndexIn(FOFuncsC(), Fn);
  if (i < 0) {
    WARNAbs("Функции "_cp + Fn + "(FO1,R) не существует!"_cp);
    return nullptr;
  }
  if (!OperandsFilled("FIOutAnyC", {A})) return nullptr;
  using F = std::unique_ptr<TFIOut> (*)(TFIOut&, double);
  static const F fns[] = {fo::fAddC, fo::fSubC, fo::fMulC, fo::fRatC};
  return fns[i](*A, C);
}

std::unique_ptr<TFIOut> FIOutAnyC2(const std::string& Fn, TFIOut* A, TFIOut* B, double C) {
  const int32_t i = TwoMapFunction(FOFuncsC2(), Fn, "(FO1,FO2,R)", A, B);
  if (i < 0 || !OperandsFilled("FIOutAnyC2", {A, B})) return nullptr;
  return fo::CircSub(*A, *B, C);
}

// ---------------------------------------------------------------------------------------------
// Expression language

int32_t FONesting(const std::string& Expr) {
  // Closing brackets with nothing open are ignored, so a stray one cannot hide depth that follows.
  // "mul(sub(A,B),2)" gives 2, and an unclosed "a((b" also gives 2.
  int32_t depth = 0, deepest = 0;
  for (char ch : Expr)
    if (ch == '(')
      deepest = std::max(deepest, ++depth);
    else if (ch == ')' && depth > 0)
      --depth;
  return deepest;
}

std::string FONestingText(int32_t Nesting) {
  return "скобки вложены на глубину "_cp + IntStr(Nesting) + ", больше допустимой ("_cp +
         IntStr(kFOMaxNesting) + ")";
}

namespace {
// Points to the set of the outermost TFOReportOnce alive on this thread. While it is null,
// ReportOnce passes every text on.
thread_local std::set<std::string>* tTold = nullptr;

void ReportOnce(const std::string& Text) {
  if (tTold && !tTold->insert(Text).second) return;
  WARNAbs(Text);
}
}  // namespace

TFOReportOnce::TFOReportOnce() {
  // An object made inside another leaves outer_ false and its own set unused, so its destructor
  // does not end the outer one's filtering.
  if (tTold) return;
  // The pointer leads into this object and belongs to this thread, so the object has to be
  // destroyed on the thread that made it.
  tTold = &told_;
  outer_ = true;
}

TFOReportOnce::~TFOReportOnce() {
  if (outer_) tTold = nullptr;
}

bool FOParse(const std::string& Expr, std::string& Name, std::vector<std::string>& Args,
             bool Report) {
  // "mul(sub(A,B),348.23)" gives Name "mul" and the arguments "sub(A,B)" and "348.23". Without a
  // bracket Name is the whole text and Args stays empty.
  Args.clear();
  const size_t o = Expr.find('(');
  if (o == std::string::npos) {
    Name = Expr;
    return false;
  }
  Name = Expr.substr(0, o);
  size_t c = Expr.rfind(')');
  // A last ")" before the first "(" counts as none. Taking the end of the text instead keeps the
  // length given to substr from going below zero.
  const bool unclosed = c == std::string::npos || c < o;
  if (unclosed) c = Expr.size();
  const std::string inner = Expr.substr(o + 1, c - o - 1);
  int depth = 0;
  bool extraClose = false;
  std::string cur;
  for (char ch : inner) {
    if (ch == '(') {
      ++depth;
    } else if (ch == ')') {
      // The surplus bracket stays in the argument: "add(A,B))" splits into "A" and "B)".
      if (depth == 0)
        extraClose = true;
      else
        --depth;
    } else if (ch == ',' && depth == 0) {
      // Only commas outside nested brackets split; inner ones stay in the argument, which FOOperN
      // parses again on its own.
      Args.push_back(cur);
      cur.clear();
      continue;
    }
    cur += ch;
  }
  // Pushed even when empty, so "f()" yields one empty argument.
  Args.push_back(cur);
  if (!Report) return true;
  if (extraClose) ReportOnce("В выражении <"_cp + Expr + "> лишняя закрывающая скобка )"_cp);
  // depth catches what unclosed misses: in "mul(sub(A,B),2" the last ")" belongs to sub, so the
  // inner text is "sub(A,B" and one bracket remains open.
  if (depth > 0 || unclosed)
    ReportOnce("В выражении <"_cp + Expr + "> лишняя открывающая скобка ("_cp);
  return true;
}

TFIOut* FOFetchMap(const std::string& Name, const std::string& Da, const std::string& Ti) {
  TLFIOut& reg = LFIOReg();
  TStringList one;
  one.Add(Name);
  std::error_code ec;
  // With the error code passed in, a path that cannot be examined counts as no file instead of
  // throwing, and LoadME is tried.
  if (std::filesystem::is_regular_file(GetCVFITName(Da, Ti), ec))
    reg.LoadOwn(Da, Ti, &one, false);
  else
    reg.LoadME(Da, Ti, &one, false);
  // The lookup, not the result of the load, decides success. The map returned belongs to the
  // registry.
  return reg.GetFIOutDT(Da, Ti, Name);
}

namespace {

bool IsNumber(const std::string& S, double& V) {
  // V may have been overwritten even when the text is refused, so callers must not use it after
  // false.
  if (S.empty()) return false;
  int32_t code = 0;
  V = ValRealCode(S, code);
  return code == 0;
}

// A map name of the scan: the registry, the own output file then the inversion-result file, the
// operation list, the files again.
TFIOut* ResolveMap(const std::string& Name, const std::string& Da, const std::string& Ti) {
  TLFIOut& reg = LFIOReg();
  // Cheapest source first. The loads and CalcFO work through the registry, so each step is
  // followed by a new lookup there.
  if (TFIOut* m = reg.GetFIOutDT(Da, Ti, Name)) return m;
  if (reg.LoadOwnOrME(Da, Ti, Name))
    if (TFIOut* m = reg.GetFIOutDT(Da, Ti, Name)) return m;
  Scans().CalcFO(Name, Da, Ti);
  if (TFIOut* m = reg.GetFIOutDT(Da, Ti, Name)) return m;
  return FOFetchMap(Name, Da, Ti);
}

// The value text of a main-header key (cards 0 .. 72 of the own file's header, else of the
// inversion-result file's); false with the report when there is none.
bool HeaderKeyText(const std::string& Expr, const std::string& Da, const std::string& Ti,
                   const std::string& Key, std::string& Value) {
  TLFIOut& reg = LFIOReg();
  const TStringList* cv = reg.HcvSL.get();
  const TStringList* me = reg.HmeSL.get();
  if (!cv && !me) {
    WARNAbs("К этому моменту не найдены CV и ME-FITS файлы!"_cp);
    return false;
  }
  auto find = [&](const TStringList* L) {
    // The last index is limited to the header's own length: with 36 cards the search ends at 35.
    // An empty text means not found, so a key with an empty value in the first header is looked
    // for in the second.
    return L && L->Count() > 0 ? GetFITKey(Key, L, 0, std::min(72, L->Count() - 1))
                               : std::string();
  };
  Value = find(cv);
  if (!Value.empty()) return true;
  if (!me) {
    WARNAbs("FOOperN(" + Expr + ",Dt=" + Da + ",Ti=" + Ti + ") " + kNl +
            "не загружен ME-FITS файл, переменной "_cp + Key + " нет в Header-e CV-fits!"_cp);
    return false;
  }
  Value = find(me);
  if (!Value.empty()) return true;
  WARNAbs("FOOperN(" + Expr + ",Dt=" + Da + ",Ti=" + Ti + ") " + kNl + "переменной "_cp + Key +
          " нет в Header-e CV или ME-fits!"_cp);
  return false;
}

}  // namespace

std::unique_ptr<TFIOut> FOOperN(const std::string& Expr, const std::string& Da,
                                const std::string& Ti, int32_t& Kind) {
  Kind = 0;
  LFIOReg();
  // each level of brackets nests a call below
  if (const int32_t n = FONesting(Expr); n > kFOMaxNesting) {
    WARNAbs("Операция <"_cp + Expr.substr(0, 60) + (Expr.size() > 60 ? "...>" : ">") +
            " не может быть рассчитана: "_cp + FONestingText(n));
    return nullptr;
  }
  std::string fn;
  std::vector<std::string> args;
  if (!FOParse(Expr, fn, args) || args.empty() || args[0] == Expr) {
    WARNAbs("Не удаётся распарсить операцию <"_cp + Expr + ">");
    return nullptr;
  }

  // First operand: a map (nested expression or name); a number is refused.
  std::unique_ptr<TFIOut> own1;
  // a and b only borrow: they point at a registered map or at the nested result held by own1 or
  // own2, which therefore have to live until the dispatcher returns.
  TFIOut* a = nullptr;
  const std::string& a1 = args[0];
  if (a1.find('(') != std::string::npos) {
    int32_t k = 0;
    own1 = FOOperN(a1, Da, Ti, k);
    if (k != 0) {
      Kind = k;
      return nullptr;
    }
    if (!own1) return nullptr;
    a = own1.get();
  } else {
    // a number is looked up as a name among the registered maps only: no file or definition
    // holds it, and one warning says what is missing
    double v = 0;
    a = IsNumber(a1, v) ? LFIOReg().GetFIOutDT(Da, Ti, a1) : ResolveMap(a1, Da, Ti);
    if (!a) {
      WARNAbs("Карта <"_cp + a1 + "> - что дальше?"_cp);
      return nullptr;
    }
  }

  if (args.size() == 1) return FIOutAny1(fn, a);

  // Second operand: nested expression, number, "$" + header key, or map name.
  std::unique_ptr<TFIOut> own2;
  TFIOut* b = nullptr;
  double c = 0;
  bool number = false;
  const std::string& a2 = args[1];
  if (a2.find('(') != std::string::npos) {
    int32_t k = 0;
    own2 = FOOperN(a2, Da, Ti, k);
    if (!own2) return nullptr;
    b = own2.get();
  } else {
    std::string text = a2;
    // The header's text replaces the "$" argument and then takes the same path as a typed one: a
    // number if it reads as one, else a map name.
    if (!a2.empty() && a2[0] == '$' && !HeaderKeyText(Expr, Da, Ti, a2.substr(1), text))
      return nullptr;
    number = IsNumber(text, c);
    if (!number) {
      b = ResolveMap(text, Da, Ti);
      if (!b) {
        WARNAbs("FOOperN(" + Expr + "->" + text + ",Dt=" + Da + ",Ti=" + Ti +
                "\n\r) Карты <"_cp + text + "> нет в LFIO и вообще нигде!"_cp);
        return nullptr;
      }
    }
  }

  // b is null when number is true, so this choice must stay ahead of any use of b.
  if (args.size() == 2) return number ? FIOutAnyC(fn, a, c) : FIOutAny2(fn, a, b);

  // Three arguments: two maps and the period (an unreadable number counts as 0).
  if (args[2] == Expr) {
    WARNAbs("Не удаётся распарсить операцию <"_cp + Expr + ">");
    return nullptr;
  }
  double p = 0;
  // Reset because IsNumber may have written p before refusing the text; CircSub with 0 gives the
  // plain difference. If the second argument was a number, b is null and TwoMapFunction reports
  // it.
  if (!IsNumber(args[2], p)) p = 0;
  return FIOutAnyC2(fn, a, b, p);
}

TFIOut* FOLineToMap(const std::string& Line, const std::string& Da, const std::string& Ti) {
  // For "Cnt=mid(CONT,CONT2)" the target is "Cnt", and FOOperN gets "mid(CONT,CONT2)", which
  // reaches FIOutAny2. The first equals sign is the one that splits.
  const size_t eq = Line.find('=');
  if (eq == std::string::npos) {
    WARNAbs("Не удаётся распарсить операцию <"_cp + Line + ">");
    return nullptr;
  }
  const std::string target = TrimSp(Line.substr(0, eq));
  int32_t kind = 0;
  auto m = FOOperN(DelBlanks(Line.substr(eq + 1)), Da, Ti, kind);
  if (!m) return nullptr;
  // Replaces the name built from the operands, here "(CONT+CONT2)/2". It has to be set before Add,
  // since maps are looked up in the registry by name.
  m->Name = target;
  m->kSoft = 1;
  m->DaNum = '\0';
  m->kLoad |= 8;
  m->MinMaxMean();
  return LFIOReg().Add(std::move(m));
}
