// Scan commands of the harness: a level-1 scan linked, its
// headers and cubes read as jobs, its summary and one slit pixel's profiles printed.
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>

#include "app/services/cvServices.h"
#include "foundation/cvFile.h"
#include "foundation/cvIntOf.h"
#include "foundation/cvJob.h"
#include "foundation/cvStr.h"
#include "scans/cvFITS.h"
#include "scans/cvLFITS.h"
#include "scans/cvScanOptions.h"
#include "scans/cvScanServices.h"
#include "tools/batch/Batch.h"

namespace batch {

// Turns a scan argument into a folder path. An existing directory wins over the scan-name form, so
// a local folder called 20070202_101010 is taken as it stands and not looked up under the data
// root. The result need not exist; the callers here pass it to RequireFolder.
std::string ScanPath(const std::string& Arg) {
  std::error_code ec;
  if (std::filesystem::is_directory(Arg, ec)) {
    // Trailing slashes go, so that the last path component is the scan folder itself; the size
    // test keeps a lone "/" from becoming empty.
    std::string p = Arg;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
  }
  // a scan name yyyymmdd_hhmmss is looked up under the data root; anything else is a folder as given
  const bool name = Arg.size() == 15 && Arg[8] == '_' &&
                    Arg.find_first_not_of("0123456789_") == std::string::npos;
  if (!name) {
    std::string p = SlashPath(Arg);
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
  }
  return ScanFolder(Arg);
}

// Exit status for a scan that was read with gaps: 0 when each file has what was asked for, else 3,
// with the counts on stdout and the file names on stderr. Bit(1) marks a read header and Bit(2) a
// read cube; the cube counts only when Cubes is set, so header-only commands pass false.
int ScanPartly(const TLFITS& Scan, bool Cubes) {
  int32_t unread = 0;
  std::string names;
  for (const auto& f : Scan.Files)
    if (f->Failed || !f->Bit(1) || (Cubes && !f->Bit(2))) {
      ++unread;
      names += " " + U8(f->FileName);
    }
  if (unread == 0) return 0;
  std::cout << "done partly: " << Scan.Count() - unread << " of " << Scan.Count()
            << " slit files read\n";
  std::cerr << "corvesta-batch: " << U8(Scan.Path_Name) << ": " << unread << " of " << Scan.Count()
            << " slit files not read:" << names << "\n";
  return 3;
}

// Does nothing for an argument that is no directory, so a bare scan name keeps the data root
// already in force.
void DataRootFromScanArg(const std::string& Arg) {
  std::error_code ec;
  if (!std::filesystem::is_directory(Arg, ec)) return;
  // Two levels up from the scan folder: /d/2007_02/20070202_101010/ gives /d/. ScanPath has to
  // strip the final slash first, as parent_path would otherwise remove only the empty part after
  // it.
  const std::string root =
      std::filesystem::path(ScanPath(Arg)).parent_path().parent_path().string() + "/";
  // The root is captured by value because the installed function outlives this call.
  Scans().DataRoot.Install([root] { return root; });
}

// Resolves a slit file and a pixel number into F and Y; 0 on success, else the exit status to
// return. F points into Scan, which must outlive it. Y is checked last, since its upper limit nY
// is known only from a file whose header was read.
int SlitPixel(TLFITS& Scan, const std::string& File, const std::string& YArg, const char* FileName,
              const char* YName, bool ByName, TFITS*& F, int32_t& Y) {
  F = nullptr;
  if (Scan.Count() == 0) {
    std::cerr << "corvesta-batch: scan folder " << U8(Scan.Path_Name) << ": no slit-position files\n";
    return 1;
  }
  int32_t code = 0, ix = 0;
  ValIntCode(File, code);
  // Text that reads as an integer is always an index, even with ByName set. Without ByName other
  // text goes to IntArg too, which then rejects it.
  if (code == 0 || !ByName) {
    if (!IntArg(File, FileName, 0, Scan.Count() - 1, ix)) return Usage();
    F = Scan.FITSByIndex(ix);
  } else {
    for (const auto& g : Scan.Files)
      if (g->FileName == Cp(File)) F = g.get();
    if (!F)
      return BadArg(std::string(FileName) + " <" + File + ">: no slit file of that name in the scan"),
             Usage();
  }
  // a file whose header was not read has no pixels to count: the input is named, not the number
  if (const int rc = SlitFileRead(Scan, F, ix); rc != 0) return rc;
  return IntArg(YArg, YName, 0, F->nY - 1, Y) ? 0 : Usage();
}

// Returns 0 if the header of F was read and the file is not marked failed, else 1 after a message.
// F may be null; Ix serves only to find a name for the message when F gives none.
int SlitFileRead(TLFITS& Scan, const TFITS* F, int32_t Ix) {
  if (F && !F->Failed && F->Bit(1)) return 0;
  const std::string name = F && !F->FileName.empty() ? F->FileName : Scan.fNam(Ix);
  std::cerr << "corvesta-batch: slit file " << U8(PathJoin(Scan.Path_Name, name))
            << (F && F->Bit(1) ? ": cube not read" : ": header not read")
            << (F && !F->OpenFail.empty() ? " (" + F->OpenFail + ")" : std::string())
            << ", its pixels cannot be used\n";
  return 1;
}

// Reads the four values after "--opts", with A at the option itself. On success A ends on the last
// value, so the caller's own loop increment moves to the next argument; on failure A is unchanged.
bool ScanOptsArg(const std::vector<std::string>& Args, size_t& A, TScanOptions& O) {
  static const char* const kNames[4] = {"--opts W1", "--opts W2", "--opts KRC", "--opts SMOOTH"};
  // With "--opts" at index 2 the last value is at index 6, so at least 7 arguments are needed.
  if (A + 4 >= Args.size()) {
    BadArg("--opts: four values W1 W2 KRC SMOOTH");
    return false;
  }
  // what the FITS tab's fields take, by the tab's own reading
  const std::array<std::string, 4> texts = {Cp(Args[A + 1]), Cp(Args[A + 2]), Cp(Args[A + 3]),
                                            Cp(Args[A + 4])};
  const int bad = ScanOptionsFromTexts(texts, O);
  // A result of 0 to 3 is the position of the value refused, a negative one means that all four
  // were taken.
  if (bad >= 0) {
    // a number beyond an int is told apart from text that is none
    const std::string t = TrimCtl(texts[static_cast<size_t>(bad)]);
    int32_t code = 0;
    const double v = ValRealCode(t, code);
    BadArg(std::string(kNames[bad]) + " <" + Args[A + 1 + static_cast<size_t>(bad)] +
           (code == 0 && !t.empty() && std::isfinite(v) ? ">: beyond -2147483647..2147483647"
                                                         : ">: not a number"));
    return false;
  }
  A += 4;
  return true;
}

// The options are set after the scan is linked and before its headers are read. A cancelled job is
// not also reported as failed.
int LoadScanHeaders(TLFITS& Scan, const std::string& Folder, const TScanOptions& O) {
  TJob job("LFITS.LoadHeaders " + Folder);
  return RunAsJob(job, [&](TJob& J) {
    Scan.Link(Folder);
    SetScanOptions(Scan, O);
    if (!Scan.LoadHeaders(J) && !J.Cancelled()) J.Fail("headers not read");
  });
}

}  // namespace batch

namespace {

// Minutes as hh:mm:ss.mmm, wrapped at 24 hours: 61.5 gives 3690000 ms and 01:01:30.000, while 1441
// gives 00:01:00.000.
std::string Clock(double Minutes) {
  const int64_t ms = IntClamp<int64_t>(Minutes * 60000 + 0.5);
  return ZeroPad(ms / 3600000 % 24, 2) + ":" + ZeroPad(ms / 60000 % 60, 2) + ":" +
         ZeroPad(ms / 1000 % 60, 2) + "." + ZeroPad(ms % 1000, 3);
}

// The text after the last slash, or all of P when it has none; a path ending in a slash gives an
// empty string.
std::string LastPart(const std::string& P) {
  const size_t s = P.find_last_of('/');
  return s == std::string::npos ? P : P.substr(s + 1);
}

// Links the scan and reads its headers as a job; the job's exit status.
int OpenScan(TLFITS& Scan, const std::string& Arg) {
  batch::UseProgramRoot();
  InstallScanServices();
  const std::string folder = batch::ScanPath(batch::Cp(Arg));
  if (!batch::RequireFolder(folder, "scan folder")) return 1;
  TJob job("LFITS.LoadHeaders " + folder);
  return batch::RunAsJob(job, [&](TJob& J) {
    Scan.Link(folder);
    if (!Scan.LoadHeaders(J)) {
      if (!J.Cancelled()) J.Fail("headers not read");
      return;
    }
    // Unlike LoadScanHeaders, a folder without slit files fails the job here, so the commands
    // below can count on at least one file.
    if (Scan.Count() == 0) J.Fail("scan folder " + folder + ": no slit-position files");
  });
}

// info SCAN: the scan's summary after its headers are read.
int Info(const std::vector<std::string>& Args) {
  if (Args.size() != 1) return batch::Usage();
  TLFITS scan;
  if (const int rc = OpenScan(scan, Args[0]); rc != 0) return rc;
  int32_t failed = 0;
  for (const auto& f : scan.Files) failed += f->Bit(1) ? 0 : 1;
  std::cout << "scan: " << batch::U8(scan.Path_Name) << "\n"
            << "files: " << scan.Count() << "\n"
            << "headers failed: " << failed << "\n"
            << "nY: " << scan.Refs.nY << "\n"
            << "NSLITPOS: " << scan.Refs.NSLITPOS << "\n"
            << "T0: " << Clock(scan.T0) << " (" << FDecSt(4, scan.T0) << " min)\n"
            << "duration: " << FDecSt(4, scan.Duration) << " min\n"
            << "DOP_RCV min: " << ShortSt(6, scan.DopMin) << " at " << ShortSt(6, scan.TDopMin)
            << " min\n"
            << "DOP_RCV max: " << ShortSt(6, scan.DopMax) << " at " << ShortSt(6, scan.TDopMax)
            << " min\n"
            << "wavelength scale: CRVAL1 " << ShortSt(8, scan.RefCRVAL1) << " CDELT1 "
            << ShortSt(8, scan.RefCDELT1) << " CRPIX1 " << ShortSt(8, scan.RefCRPIX1)
            << " flag " << scan.Refs.LamFlag << "\n"
            << "output folder: " << batch::U8(scan.OutFolder) << "\n"
            << "own file: " << batch::U8(LastPart(scan.OutFolder) + "/" + scan.sFN) << "\n"
            << "inversion file: " << batch::U8(scan.sFNME) << "\n"
            << "level-2.1 file: " << batch::U8(scan.sFNL21) << "\n";
  return batch::ScanPartly(scan, false);
}

// pixel SCAN FILE Y: wavelength and I, Q, U, V of slit pixel Y of FILE (its index in the scan
// or its name), both counted from 0 as the FITS tab's iX and iY.
int Pixel(const std::vector<std::string>& Args) {
  if (Args.size() != 3) return batch::Usage();
  // Y's form first: a bad number is told before the scan is read
  int32_t y = 0;
  // Only the form and sign of Y can be tested yet; SlitPixel tests it again against the file's nY.
  if (!batch::IntArg(Args[2], "Y", 0, INT32_MAX, y)) return batch::Usage();
  TLFITS scan;
  if (const int rc = OpenScan(scan, Args[0]); rc != 0) return rc;
  TFITS* f = nullptr;
  if (const int rc = batch::SlitPixel(scan, Args[1], Args[2], "FILE", "Y", true, f, y); rc != 0)
    return rc;
  // Indexed 1 to 4 for I, Q, U, V to match the GetCol3 argument; element 0 stays unused.
  TAIn S[5];
  TARe lam;
  TJob job("TFITS.LoadData " + f->FileName);
  const int rc = batch::RunAsJob(job, [&](TJob& J) {
    // Only this one file's cube is read, not the whole scan. GetCol3 counts pixels from 1, hence y
    // + 1 for the 0-based argument.
    if (!f->LoadData()) return J.Fail("data not read");
    f->GetALam(lam);
    for (int s = 1; s <= 4; ++s)
      if (!f->GetCol3(y + 1, s, S[s])) return J.Fail("no profile");
  });
  if (rc != 0) return rc;
  std::cout << "# " << batch::U8(f->FileName) << " y=" << y << ": lambda I Q U V\n";
  for (int32_t l = 1; l <= f->nLam; ++l)
    std::cout << FDecSt(7, lam[l]) << " " << S[1][l] << " " << S[2][l] << " " << S[3][l] << " "
              << S[4][l] << "\n";
  return 0;
}

// load SCAN: headers and every cube of the scan read as jobs.
int Load(const std::vector<std::string>& Args) {
  if (Args.size() != 1) return batch::Usage();
  TLFITS scan;
  if (const int rc = OpenScan(scan, Args[0]); rc != 0) return rc;
  TJob job("LFITS.LoadData " + scan.Path_Name);
  const int rc = batch::RunAsJob(job, [&](TJob& J) {
    if (!scan.LoadData(J) && !J.Cancelled()) J.Fail("data not read");
  });
  if (rc != 0) return rc;
  int32_t loaded = 0;
  // The job can succeed with some cubes unread, so they are counted file by file, and ScanPartly
  // turns a gap into status 3.
  for (const auto& f : scan.Files) loaded += f->Bit(2) ? 1 : 0;
  std::cout << "files: " << scan.Count() << "\n"
            << "loaded: " << loaded << "\n"
            << "failed: " << scan.Count() - loaded << "\n"
            << "cube bytes: " << scan.BytesCubes << "\n"
            << "card bytes: " << scan.BytesCards << "\n";
  return batch::ScanPartly(scan, true);
}

const TBatchCommand kInfo{"info", "info SCAN (a scan folder or yyyymmdd_hhmmss)", Info};
const TBatchCommand kPixel{"pixel", "pixel SCAN FILE Y (FILE: index or name; FILE, Y from 0)", Pixel};
const TBatchCommand kLoad{"load", "load SCAN", Load};

}  // namespace
