#include "scans/cvScanServices.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include <unistd.h>

#include "foundation/cvSayer.h"
#include "foundation/cvStrList.h"
#include "scans/cvCurI.h"
#include "scans/cvFIOut.h"
#include "scans/cvFITS.h"
#include "scans/cvLFIOut.h"

namespace {
std::unique_ptr<TScanServices>& Holder() {
  static std::unique_ptr<TScanServices> s = std::make_unique<TScanServices>();
  return s;
}
}  // namespace

TScanServices::TScanServices() {
  // The rows of registered maps (without a registry or map the continuum is measured).
  MapRow.Install([](const TFITS& F, const std::string& Name, TARe& Out) {
    return F.MapRow(Name, Out);
  });
  SetupCurI.Install([this](TCurI& C) { return ::SetupCurI(C, CurISet); });
  GaussParamsToCurI.Install([this](TCurI& C) { ::GaussParamsToCurI(C, CurISet); });
}
TScanServices::~TScanServices() = default;

TScanServices& Scans() { return *Holder(); }
void ResetScanServices() { Holder() = std::make_unique<TScanServices>(); }

TCurI& ScanCurI() {
  TScanServices& s = Scans();
  if (!s.CurI) s.CurI = std::make_unique<TCurI>();
  return *s.CurI;
}

std::string DefaultScanRoot(const std::string& BundledFITS) {
  namespace fs = std::filesystem;
  std::string base;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x)
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = std::string(h) + "/.local/share";
  else
    base = fs::temp_directory_path().string();
  const fs::path root = fs::path(base) / "Corvesta" / "FITS";
  std::error_code ec;
  const bool bundled = !BundledFITS.empty() && fs::is_directory(BundledFITS, ec);
  // An empty root (made by a process without the bundled folder, or before a copy that failed)
  // is filled as a missing one is.
  const bool missing = !fs::exists(root, ec);
  const bool empty = !missing && fs::is_directory(root, ec) && fs::is_empty(root, ec);
  if (missing && !bundled) {
    fs::create_directories(root, ec);
  } else if (bundled && (missing || empty)) {
    // copied beside the root and renamed onto it: no half copy is ever taken for the root, and
    // of two processes filling it at once one copy wins and the other goes
    fs::create_directories(root.parent_path(), ec);
    const fs::path part = root.parent_path() / (".FITS.part~" + std::to_string(::getpid()));
    fs::remove_all(part, ec);
    std::error_code copied;
    fs::copy(BundledFITS, part, fs::copy_options::recursive, copied);
    std::error_code moved;
    if (!copied) fs::rename(part, root, moved);
    fs::remove_all(part, ec);
    if (copied || (moved && (!fs::exists(root, ec) || fs::is_empty(root, ec))))
      WARN("FITSRoot: " + root.string() + " <- " + BundledFITS + ": " +
           (copied ? copied : moved).message());
    fs::create_directories(root, ec);
  }
  return root.string() + "/";
}
