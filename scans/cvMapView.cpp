/*
 * Keeps one shared map bitmap and the record of tab controls in force, with a fallback that holds
 * control texts in memory. Showing a map goes caption, picture, levels, window size, then display,
 * and the window steps run through MapViewLinks().
 */
#include "scans/cvMapView.h"

#include "platform/Canvas.h"
#include "foundation/cvStr.h"
#include "scans/cvFIOut.h"
#include "scans/cvLFIOut.h"
#include "scans/cvR4Pict.h"

double FOZoom = 1.0;
std::string CurFOName;

namespace {

std::unique_ptr<platform::TBitmap>& Bmp() {
  static std::unique_ptr<platform::TBitmap> B;
  return B;
}

TFITSMapCtls* Installed = nullptr;

}  // namespace

// The reference dies with FreeFOBitmap; a later call makes a new, empty 0 x 0 bitmap.
platform::TBitmap& FOBitmap() {
  if (!Bmp()) Bmp() = std::make_unique<platform::TBitmap>(0, 0, 24);
  return *Bmp();
}
bool FOBitmapExists() { return static_cast<bool>(Bmp()); }
void FreeFOBitmap() { Bmp().reset(); }

std::string TFITSMapCtls::Get(const std::string& Name) {
  const auto it = Values_.find(Name);
  // A stored text wins over the defaults below, even when it is empty.
  if (it != Values_.end()) return it->second;
  // The form's design texts of the edits the maps read.
  if (Name == "edSquareX" || Name == "edSquareY") return "5";
  return "0";
}

void TFITSMapCtls::Set(const std::string& Name, const std::string& Value) {
  Values_[Name] = Value;
  if (Name == "FMap.Caption") MapViewLinks().SetMapCaption(Value);
}

void TFITSMapCtls::ShowFIOutInMap(TFIOut& Map) {
  int32_t n = 0, count = 0;
  GetLFOPItem(n, count);
  std::string Name = Map.Name;
  if (const TLFIOut* R = LFIOOrNull(); R && !R->SameSrc()) Name = "(" + Map.Ti.substr(0, 4) + " " + Name;
  // The qualified call bypasses an override of Set, so the caption reaches the link from here.
  TFITSMapCtls::Set("FMap.Caption", Name + " " + IntStr(n) + "(" + IntStr(count) + ")");
  Map.ToPict();
  // Levels the picture already has after ToPict stay as they are.
  if (Map.Pict && Map.Pict->Levels.empty()) {
    Map.Pict->GetHist();
    Map.Pict->SetLevelsByPct(256, 0.01, 0.99);
  }
  MapViewLinks().FitClientToMap(Map.nX, Map.nY, FOZoom);
  Map.ShowInMapWin();
}

void TFITSMapCtls::ShowFIOutRange(TFIOut&) {}

bool TFITSMapCtls::PrepPictPlotter() { return MapViewLinks().PrepPictPlotter(); }

TFITSMapCtls& FITSMapCtls() {
  static TFITSMapCtls StandIn;
  return Installed ? *Installed : StandIn;
}

// Not owned: pass nullptr before the record is destroyed, or FITSMapCtls returns a dangling
// reference.
void SetFITSMapCtls(TFITSMapCtls* Ctls) { Installed = Ctls; }

TMapViewLinks& MapViewLinks() {
  static TMapViewLinks L;
  return L;
}
