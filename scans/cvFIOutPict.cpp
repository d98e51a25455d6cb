// The map object's value picture, its drawing into the map bitmap and its panel on the FITS tab.
#include <cmath>

#include "foundation/cvIntOf.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "platform/Canvas.h"
#include "scans/cvFIOut.h"
#include "scans/cvFilters.h"
#include "scans/cvMapView.h"
#include "scans/cvR4Pict.h"
#include "scans/cvScanServices.h"

namespace {

std::string Pair(int32_t A, int32_t B) { return "(" + IntStr(A) + "," + IntStr(B) + ")"; }

// Spaces are dropped wherever they stand, so "1 2" reads as 12. V is written only on success,
// which lets a caller preload it with a fallback value, as InfoToPanel does with the current
// focus.
bool IntText(const std::string& Text, int32_t& V) {
  std::string t;
  for (char c : Text)
    if (c != ' ') t += c;
  int32_t code = 0;
  const int32_t v = ValIntCode(t, code);
  if (code != 0 || t.empty()) return false;
  V = v;
  return true;
}

}  // namespace

// Scales the grid by Zoom and rounds each side: 100 by 50 at 1.5 gives 150 by 75, while a side of
// 1 at 0.4 rounds to 0 and is refused. W and H are set even on refusal, so PrepareBitmap can print
// them in its warning.
bool MapPictSize(int32_t NX, int32_t NY, double Zoom, int64_t& W, int64_t& H) {
  W = IntClamp<int64_t>(std::round(NX * Zoom));
  H = IntClamp<int64_t>(std::round(NY * Zoom));
  // each side checked first: the product of two clamped sides would overflow
  return W >= 1 && H >= 1 && W <= kMaxMapPixels && H <= kMaxMapPixels && W * H <= kMaxMapPixels;
}

// Creates the picture on first use and initialises it again on each call. It has to run before
// ShowInMapWin or ShowMasked, which refuse to draw without Pict.
void TFIOut::ToPict() {
  if (!Pict) Pict = std::make_unique<TR4Pict>();
  Pict->Init(&aData);
}

// Does nothing when there is no picture. Afterwards the show methods refuse until ToPict is called
// again.
void TFIOut::FreePict() {
  if (!Pict) return;
  Pict->FreeSorted();
  Pict.reset();
}

// The size is checked before the narrowing to 32 bits and before the bitmap is touched, so a
// refused zoom leaves the earlier bitmap as it was.
bool TFIOut::PrepareBitmap() {
  int64_t w = 0, h = 0;
  if (!MapPictSize(nX, nY, FOZoom, w, h)) {
    WARNAbs("FIOut.PrepareBitmap " + Name + ": размер рисунка "_cp + I64Str(w) + "x" +
            I64Str(h) + " недопустим (FOZoom="_cp + ShortSt(4, FOZoom) + ")");
    return false;
  }
  platform::TBitmap& B = FOBitmap();
  B.SetSize(static_cast<int32_t>(w), static_cast<int32_t>(h));
  platform::TCanvas& C = B.Canvas();
  // The whole area is filled first, so nothing of an earlier drawing stays under the new one.
  C.Brush.Color = 0xFF0000;
  C.Brush.Style = platform::TBrushStyle::Solid;
  C.FillRect(TRect{0, 0, B.Width(), B.Height()});
  return true;
}

// Draws no values itself: it is the gate both show methods pass before painting. It demands an
// existing object, a load level above 1 and a bitmap of acceptable size, and leaves that bitmap
// resized and filled.
bool TFIOut::ShowData() {
  if (!FIOutAssigned(this)) {
    WARNAbs("FIOut.ShowData ERR: FIOut не создан!"_cp);
    return false;
  }
  if (kLoad <= 1) {
    WARNAbs("FIOut.ShowData " + Name + " kLoad=" + IntStr(kLoad) + "!!!");
    return false;
  }
  if (!PrepareBitmap()) {
    WARNAbs("FIOut.ShowData ERR: не удалось создать BMP"_cp);
    return false;
  }
  return true;
}

void TFIOut::ShowInMapWin() {
  if (!Pict) {
    WARNAbs("FIOut.ShowInMapWin " + Name + ": картинка Pict не создана (нужен ToPict)!"_cp);
    return;
  }
  // ShowData resizes and fills the bitmap, so painting has to follow it, and the window gets the
  // bitmap last.
  if (!ShowData()) return;
  Pict->PaintToBMP(FOBitmap());
  MapViewLinks().ShowInMapWin(*this);
}

void TFIOut::ShowMasked(const TAByBy& Mask) {
  if (!Pict) {
    WARNAbs("FIOut.ShowMasked " + Name + ": картинка Pict не создана (нужен ToPict)!"_cp);
    return;
  }
  if (!ShowData()) return;
  // The mask is stored in Pict before PaintMask, which takes no mask argument, and it stays there
  // after the call.
  Pict->Mask = Mask;
  Pict->PaintMask(FOBitmap());
  MapViewLinks().ShowInMapWin(*this);
}

// Both fields must parse or neither coordinate changes. InfoToPanel differs: it accepts each field
// separately.
void TFIOut::SetCursorXY() {
  TFITSMapCtls& T = FITSMapCtls();
  int32_t x = 0, y = 0;
  if (IntText(T.Get("edFITSiX"), x) && IntText(T.Get("edFITSiY"), y)) {
    ixFocus = x;
    iyFocus = y;
  }
}

void TFIOut::InfoToPanel() {
  TFITSMapCtls& T = FITSMapCtls();
  T.Set("lbFIOVe", "<>");
  // With no object the labels get neutral placeholders, and the return comes before any member is
  // read.
  if (!FIOutAssigned(this)) {
    T.Set("lbFIODt", "20000000");
    T.Set("lbFIOTi", "000000");
    for (const char* L : {"lbFIONa", "lbFIOCom", "lbFIOVe"}) T.Set(L, "<>");
    for (const char* L : {"lbFIOmi", "lbFIOmiAv", "lbFIOma", "lbFIOmaAv", "lbFIOmean",
                          "lbFIOmeanAv", "lbFIOnxyAv", "lbFIOval", "lbFIOkload"})
      T.Set(L, "0");
    for (const char* L : {"lbFIOnxy", "lbFIOmiIdx", "lbFIOmiAvIdx", "lbFIOmaIdx", "lbFIOmaAvIdx",
                          "lbFIOfocusIdx"})
      T.Set(L, "(0,0)");
    T.Set("lbDaNum", "-");
    return;
  }
  // F is a reference, so the mask count shown further down is the one in force after UpdateMasked
  // has run.
  const TFiltState& F = Scans().Filt;
  if (F.State == 1) {
    UpdateMasked();
    if (Name == "BML1" || Name == "BML2") MaskMax_Y3(F.Mask, 2.0);
  }
  // Each coordinate starts from the current focus, so a blank or unreadable field keeps the old
  // value while the other field can still change.
  int32_t fx = ixFocus, fy = iyFocus;
  if (IntText(T.Get("edFITSiX"), fx)) ixFocus = fx;
  if (IntText(T.Get("edFITSiY"), fy)) iyFocus = fy;
  T.Set("lbFIODt", Da);
  T.Set("lbFIOTi", Ti);
  T.Set("gbFIOut.Caption", "FO  " + Name);
  T.Set("lbFIONa", "<" + Name + ">");
  T.Set("lbFIOCom", "<" + Com + ">");
  T.Set("lbFIOVe", Ver);
  T.Set("lbFIOmi", ShortSt(5, vMin));
  T.Set("lbFIOma", ShortSt(5, vMax));
  T.Set("lbFIOmean", ShortSt(5, vMean));
  T.Set("lbFIOmiAv", ShortSt(5, vMinAv));
  if (vMaxY3 != 0) {
    T.Set("lbFIOmaAv", ShortSt(5, vMaxY3));
    T.Set("lbFIOmaAvIdx", Pair(ixMaxY3, iyMaxY3));
  } else {
    T.Set("lbFIOmeanAv", ShortSt(5, vMeanAv));
    T.Set("lbFIOmaAvIdx", Pair(ixMaxAv, iyMaxAv));
  }
  T.Set("lbFIOnxy", Pair(nX, nY));
  T.Set("lbFIOmiIdx", Pair(ixMin, iyMin));
  T.Set("lbFIOmiAvIdx", Pair(ixMinAv, iyMinAv));
  T.Set("lbFIOmaIdx", Pair(ixMax, iyMax));
  T.Set("lbFIOfocusIdx", Pair(ixFocus, iyFocus));
  T.Set("lbFIOnxyAv", "(" + IntStr(F.MaskN) + ")");
  T.Set("lbDaNum", std::string(1, DaNum));
  if (kLoad > 0 && static_cast<int32_t>(aData.size()) >= nX) {
    // Indices count from zero and aData takes X first, so ixFocus is held against Rows and iyFocus
    // against Cols. Negatives are ruled out before the casts, because a negative value would
    // become a huge unsigned one. With nX = 100 the last accepted ixFocus is 99; a focus outside
    // the map shows 0.
    const bool In = ixFocus >= 0 && iyFocus >= 0 && ixFocus < nX && iyFocus < nY &&
                    static_cast<size_t>(ixFocus) < aData.Rows() &&
                    static_cast<size_t>(iyFocus) < aData.Cols();
    T.Set("lbFIOval", In ? ShortSt(5, aData[static_cast<size_t>(ixFocus)]
                                         [static_cast<size_t>(iyFocus)])
                         : "0");
  }
  T.Set("lbFIOkload", IntStr(kLoad) + " " + KLoadName(kLoad));
}
