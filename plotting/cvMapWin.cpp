/*
 * Keeps the map window in step with the list of maps, turns mouse positions into map cells and
 * plots cuts and means of the current map. The list and its current index are shared state in
 * Scans(), and looking for a live map deletes dead entries, so counts and indices must be read
 * again after such a call. Prev, Next and Del search through LiveFrom and ShowFrom and end in
 * ShowCurrent, or in ShowNone when nothing is left to show. MouseMove needs the geometry from
 * SetMapGeom and sets the cell that Click and the corner and square methods use.
 */
#include "plotting/cvMapWin.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/cvIntOf.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvStrList.h"
#include "plotting/cvPLOT.h"
#include "scans/cvFIOut.h"
#include "scans/cvLFIOut.h"
#include "scans/cvMapView.h"
#include "scans/cvScanServices.h"

namespace {

TFIOut* MapOf(const std::string& Entry) {
  TLFIOut* R = LFIOOrNull();
  // No registry, an unknown key and a map that FIOutAssigned rejects all give null, so callers
  // handle them alike as a map that is gone.
  TFIOut* M = R ? R->FindByKey(Entry) : nullptr;
  return FIOutAssigned(M) ? M : nullptr;
}

// An integer field read as EdAcceptVal reads it: a bad number is warned about and the field
// shows V, the value kept, again.
void AcceptInt(TFITSMapCtls& T, const std::string& Name, int32_t& V) {
  const std::string t = T.Get(Name);
  int32_t code = 0;
  const int32_t v = ValIntCode(t, code);
  if (code == 0) {
    V = v;
    return;
  }
  WARNAbs("EdAcceptVal Ввели ошибочное значение типа \"integer\": <"_cp + t + ">");
  std::string s = IntStr(V);
  if (s.size() < 8) s.insert(0, 8 - s.size(), ' ');
  T.Set(Name, s);
}

}  // namespace

std::string MapCountCaption() {
  int32_t n = 0, c = 0;
  const std::string e = GetLFOPItem(n, c);
  return e + " " + IntStr(n) + "(" + IntStr(c) + ")";
}

void TMapWinState::SetMapGeom(int32_t NX, int32_t NY, int32_t Width, int32_t Height) {
  MapNX = NX;
  MapNY = NY;
  MapW = Width;
  MapH = Height;
  // Whole pixels per cell: 320 pixels for 100 cells give 3. A result of 0 makes MouseMove return
  // early, which keeps its divisions from dividing by zero.
  PixX = NX > 0 ? Width / NX : 0;
  PixY = NY > 0 ? Height / NY : 0;
}

void TMapWinState::FitClientSize(int32_t NX, int32_t NY, double Scale, int32_t& W, int32_t& H) {
  // (a side beyond any picture's is held at 2^26)
  W = std::min(IntClamp<int32_t>(std::nearbyint(NX * Scale)), int32_t(1) << 26);
  // A picture 300 wide gets the 20 too (100 cells at scale 3 make a client 320 wide).
  if (W >= 300) W += 20;
  // The height gets its 20 at any size, the width only from 300 on: 50 by 50 cells at scale 3 give
  // 150 by 170.
  H = std::min(IntClamp<int32_t>(std::nearbyint(NY * Scale)), int32_t(1) << 26) + 20;
}

TFIOut* TMapWinState::CurrentMap() {
  auto& L = Scans().LFOP;
  if (!L) {
    WARNAbs("FMap.MapPlay Список LFOP Not Assigned!"_cp);
    return nullptr;
  }
  int32_t& Idx = Scans().LFOPIdx;
  if (Idx < 0 || Idx >= L->Count()) {
    WARNAbs("FMap.MapPlay iLFOP=" + IntStr(Idx) + " LFOP.Count=" + IntStr(L->Count()));
    return nullptr;
  }
  // Deleting an entry moves the next one to Idx, so Idx is not advanced. Entries before Idx are
  // not tried, even if their maps are alive. Idx is a reference, so the shared index is what
  // counts here.
  while (Idx < L->Count()) {
    if (TFIOut* M = MapOf((*L)[Idx])) return M;
    L->Delete(Idx);
  }
  WARNAbs("FMap.MapPlay в памяти нет активных карт!"_cp);
  return nullptr;
}

bool TMapWinState::ShowCurrent() {
  TFIOut* M = CurrentMap();
  if (!M) return false;
  // a map that cannot be drawn (its data unreadable, its picture too large at the scale) leaves
  // the window, its title and the current entry on the map shown
  if (!M->EnsureLoaded()) return false;
  int64_t w = 0, h = 0;
  // Loading and size are checked before the first change to the window, so a failure here leaves
  // the old picture, title and name in place together.
  if (!MapPictSize(M->nX, M->nY, FOZoom, w, h)) {
    WARNAbs("FMap " + M->Name + ": рисунок карты "_cp + IntStr(M->nX) + "x" + IntStr(M->nY) +
            " при масштабе "_cp + ShortSt(4, FOZoom) + " недопустим!"_cp);
    return false;
  }
  TFITSMapCtls& T = FITSMapCtls();
  T.ShowFIOutInMap(*M);
  M->SetCursorXY();
  M->InfoToPanel();
  CurFOName = M->DisplayName();
  T.ShowFIOutRange(*M);
  return true;
}

void TMapWinState::FollowMaps(bool EmptyWhenGone) {
  if (CurFOName.empty()) return;
  TFIOut* M = MapOf(CurFOName);
  if (!M) {
    if (EmptyWhenGone) ShowNone();
    return;
  }
  // The name alone does not tell a map from one made again under the same name; the serial does,
  // and only a different one causes a redraw.
  if (M->Serial == ShownSerial) return;
  const int32_t i = IndexOfEntry(CurFOName);
  if (i < 0) return;
  Scans().LFOPIdx = i;
  // The assignment sets Refreshing and binds On to it; the destructor clears it on every way out,
  // an exception included.
  struct TRefresh {
    bool& On;
    ~TRefresh() { On = false; }
  } refresh{Refreshing = true};
  // (a map made again that cannot be drawn leaves no picture of the map it replaced)
  if (!ShowCurrent()) ShowNone();
}

void TMapWinState::EmptyList() { ShowNone(); }

void TMapWinState::ShowNone() {
  const auto& L = Scans().LFOP;
  // An index of -1 marks that no map is shown; Click and Profile test for it.
  Scans().LFOPIdx = -1;
  ShownSerial = 0;
  FreeFOBitmap();
  CurFOName.clear();
  if (SetCaption) SetCaption("Map 0(" + IntStr(L ? L->Count() : 0) + ")");
  if (Repaint) Repaint();
}

int32_t TMapWinState::LiveFrom(int32_t I, int32_t Dir) {
  auto& L = Scans().LFOP;
  while (L->Count() > 0) {
    if (I < 0) I = L->Count() - 1;
    if (I >= L->Count()) I = 0;
    if (MapOf((*L)[I])) return I;
    L->Delete(I);
    if (Dir < 0) --I;  // stepping back: the entry before; forward: the next is now at I
  }
  return -1;
}

int32_t TMapWinState::IndexOfEntry(const std::string& Entry) {
  auto& L = Scans().LFOP;
  if (!L || Entry.empty()) return -1;
  for (int32_t i = 0; i < L->Count(); ++i)
    if ((*L)[i] == Entry) return i;
  return -1;
}

bool TMapWinState::ShowFrom(int32_t I, int32_t Dir, const std::string& Shown) {
  auto& L = Scans().LFOP;
  int32_t& Idx = Scans().LFOPIdx;
  // The number of tries is limited to the entries present at the start, and reaching the shown map
  // again means a full round. On failure Idx is left at the last entry tried, which Walk puts
  // right.
  for (int32_t tries = L->Count(); tries > 0 && L->Count() > 0; --tries) {
    const int32_t i = LiveFrom(I, Dir);
    if (i < 0 || (*L)[i] == Shown) break;
    Idx = i;
    if (ShowCurrent()) return true;
    I = i + Dir;
  }
  return false;
}

void TMapWinState::Walk(int32_t Dir, const std::string& None) {
  auto& L = Scans().LFOP;
  if (!L || L->Count() == 0) return EmptyList();
  int32_t& Idx = Scans().LFOPIdx;
  // The shown entry is kept by its text, because deletions in LiveFrom shift the indices.
  const std::string shown = Idx >= 0 && Idx < L->Count() ? (*L)[Idx] : std::string();
  const int32_t i = L->Count() < 2 ? -1 : LiveFrom(Idx + Dir, Dir);
  // LiveFrom may have deleted every entry, so the count is tested again.
  if (L->Count() == 0) return EmptyList();
  if (i < 0 || L->Count() < 2) {
    WARNAbs(None);
    Idx = L->Count() - 1;
    ShowCurrent();
    return;
  }
  // the maps that cannot be drawn are passed over; with none the window stays on its map
  if (ShowFrom(i, Dir, shown)) return;
  WARNAbs(None);
  if (const int32_t k = IndexOfEntry(shown); k >= 0) Idx = k;
}

void TMapWinState::Prev() { Walk(-1, "Предыдущей карты нет"_cp); }

void TMapWinState::Next() { Walk(+1, "Другой карты нет"_cp); }

void TMapWinState::Del() {
  auto& L = Scans().LFOP;
  if (!L || L->Count() == 0) return;
  int32_t& Idx = Scans().LFOPIdx;
  if (Idx < 0 || Idx >= L->Count()) {
    WARNAbs("Неверно был задан номер текущей карты!"_cp);
    Idx = L->Count() - 1;
    ShowCurrent();
    return;
  }
  L->Delete(Idx);
  // Looks first at the entry before the deleted one. When the first was deleted, Idx - 1 is -1 and
  // the search goes round to the last.
  const int32_t i = L->Count() > 0 ? LiveFrom(Idx - 1, -1) : -1;
  if (i < 0) return EmptyList();
  Idx = i;
  // the entries before it whose maps cannot be drawn are passed over; with none the deleted
  // map is not left on the screen
  if (ShowFrom(i, -1, std::string())) return;
  ShowNone();
}

void TMapWinState::MouseMove(int32_t X, int32_t Y) {
  MouseX = X;
  MouseY = Y;
  if (PixX <= 0 || PixY <= 0) return;  // no map shown yet
  CellX = X / PixX;
  // Screen rows grow downward and map rows upward. With MapNY = 100 and PixY = 3, pixel row 0
  // gives cell 99 and row 299 gives 100 - 99 - 1 = 0. The cell is not limited to the map.
  CellY = MapNY - (Y / PixY) - 1;
  TFITSMapCtls& T = FITSMapCtls();
  T.Set("lbMapIX", IntStr(CellX));
  T.Set("lbMapIY", IntStr(CellY));
}

void TMapWinState::Click() {
  TFITSMapCtls& T = FITSMapCtls();
  T.Set("edFITSiX", IntStr(CellX));
  T.Set("edFITiX", IntStr(CellX));
  T.Set("edFITSiY", IntStr(CellY));
  T.Set("edFITiY", IntStr(CellY));
  // The edits move the cursor of the map list's current map; the cell picked here is the cell
  // of the map shown, which the cuts read and the panel shows.
  auto& L = Scans().LFOP;
  const int32_t Idx = Scans().LFOPIdx;
  if (!L || Idx < 0 || Idx >= L->Count()) return;
  if (TFIOut* M = MapOf((*L)[Idx])) {
    M->ixFocus = CellX;
    M->iyFocus = CellY;
    M->InfoToPanel();
  }
}

void TMapWinState::XY1() {
  TFITSMapCtls& T = FITSMapCtls();
  T.Set("ed_IX1", IntStr(CellX));
  T.Set("edRectX1", IntStr(CellX));
  T.Set("ed_IY1", IntStr(CellY));
  T.Set("edRectY1", IntStr(CellY));
}

void TMapWinState::XY2() {
  TFITSMapCtls& T = FITSMapCtls();
  T.Set("ed_IX2", IntStr(CellX));
  T.Set("edRectX2", IntStr(CellX));
  T.Set("ed_IY2", IntStr(CellY));
  T.Set("edRectY2", IntStr(CellY));
}

void TMapWinState::XY00() {
  TFITSMapCtls& T = FITSMapCtls();
  for (const char* N : {"ed_IX1", "ed_IX2", "ed_IY1", "ed_IY2"}) T.Set(N, "0");
}

void TMapWinState::Square() {
  TFITSMapCtls& T = FITSMapCtls();
  AcceptInt(T, "edSquareX", SquareX);
  AcceptInt(T, "edSquareY", SquareY);
  const int32_t sx = SquareX, sy = SquareY;
  // The sums are made in 64 bits so that a limit outside the 32-bit range can be seen. All four
  // are tested before the first field is written, so a refusal changes none of the limit fields.
  // Cell 10 with half-width 5 gives 5 to 15.
  const int64_t x1 = int64_t(CellX) - sx, x2 = int64_t(CellX) + sx;
  const int64_t y1 = int64_t(CellY) - sy, y2 = int64_t(CellY) + sy;
  constexpr int64_t Lo = std::numeric_limits<int32_t>::min(), Hi = std::numeric_limits<int32_t>::max();
  for (int64_t v : {x1, x2, y1, y2})
    if (v < Lo || v > Hi) {
      WARNAbs("Square: границы области ("_cp + IntStr(CellX) + "±"_cp + IntStr(sx) + ", " +
              IntStr(CellY) + "±"_cp + IntStr(sy) + ") не помещаются в целые числа!"_cp);
      return;
    }
  T.Set("ed_IX1", I64Str(x1));
  T.Set("ed_IX2", I64Str(x2));
  T.Set("ed_IY1", I64Str(y1));
  T.Set("ed_IY2", I64Str(y2));
}

void TMapWinState::Profile(const std::string& ComponentName) {
  if (!FITSMapCtls().PrepPictPlotter()) return;
  // (a window that shows no map says only that)
  TFIOut* M = Scans().LFOPIdx < 0 ? nullptr : CurrentMap();
  if (!M) {
    WARNAbs("Текущая карта не задана!"_cp);
    return;
  }
  // The loops below index aData by nX and nY without further tests, so its real shape has to agree
  // with them first.
  if (M->kLoad < 2 || static_cast<int32_t>(M->aData.Rows()) != M->nX ||
      static_cast<int32_t>(M->aData.Cols()) != M->nY) {
    WARNAbs("FMap " + ComponentName + ": карта "_cp + M->Name + " не загружена!"_cp);
    return;
  }
  const bool AlongX = ComponentName.find('X') != std::string::npos;
  const bool Mean = ComponentName.find("Mean") != std::string::npos;
  const int32_t cx = M->ixFocus, cy = M->iyFocus;
  // A cut along X needs only a valid row cy, and one along Y only a valid column cx. A mean runs
  // over the whole map and needs neither.
  if (!Mean && (AlongX ? (cy < 0 || cy >= M->nY) : (cx < 0 || cx >= M->nX))) {
    WARNAbs("FMap " + ComponentName + ": выбранная точка ("_cp + IntStr(cx) + "," + IntStr(cy) +
            ") вне карты!"_cp);
    return;
  }
  const int32_t n = AlongX ? M->nX : M->nY;
  TARe AX(static_cast<size_t>(n) + 1, 0.0), AY(static_cast<size_t>(n) + 1, 0.0);
  const TAR4R4Flat& D = M->aData;
  for (int32_t i = 1; i <= n; ++i) {
    // The graph arrays count from 1 but the pixel numbers on the axis from 0, so point 1 lies at
    // 0.
    AX[static_cast<size_t>(i)] = i - 1;
    double v = 0;
    if (!Mean) {
      v = AlongX ? D[static_cast<size_t>(i - 1)][static_cast<size_t>(cy)]
                 : D[static_cast<size_t>(cx)][static_cast<size_t>(i - 1)];
    } else if (AlongX) {
      for (int32_t j = 0; j < M->nY; ++j) v += D[static_cast<size_t>(i - 1)][static_cast<size_t>(j)];
      v /= M->nY;
    } else {
      for (int32_t j = 0; j < M->nX; ++j) v += D[static_cast<size_t>(j)][static_cast<size_t>(i - 1)];
      v /= M->nX;
    }
    AY[static_cast<size_t>(i)] = v;
  }
  const std::string Kind = std::string(Mean ? "Mean" : "Cut") + (AlongX ? "X" : "Y");
  MapGraph(Kind + "(" + M->Name + ")", AX, AY, 1);
  TPLOTTER* P = Plotter ? Plotter : PLOTTER;
  if (P) P->PlayOnce();
}

void TMapWinState::MapGraph(const std::string& Name, const TARe& AX, const TARe& AY,
                            int32_t TileIndex) {
  // The window's own plotter goes before the global one; with neither, no graph is made.
  TPLOTTER* P = Plotter ? Plotter : PLOTTER;
  if (!P) return;
  P->NewGraph(AX, AY, TileIndex, 0, "-.K", Name + "(X)", "X", Name, "X-pixel", "AnyVal");
}
