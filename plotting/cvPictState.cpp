// The picture window's decisions: switching the plotter on and off, picking, panning, the
// wheel, the keys, blinking, film frames and the popup menu.
#include "plotting/cvPictState.h"

#include <cmath>

#include "foundation/cvLit.h"
#include "foundation/cvStr.h"
#include "plotting/cvPLOT.h"
#include "plotting/cvPicTool.h"

namespace {
// Control values travel as text, and the tests elsewhere compare with "1", so flags must be
// written in this form.
std::string B01(bool v) { return v ? "1" : "0"; }
}  // namespace

// The order matches the item table in MGedClick, which writes this text to cbMoveKind. A mode
// outside 0..4 gives an empty string, not null.
const char* MoveKindItem(int32_t Mode) {
  static const char* const Items[] = {"Push All", "Touch Segment", "Hit point", "Lever revolve",
                                      "Bent Side"};
  return Mode >= 0 && Mode <= 4 ? Items[Mode] : "";
}

TPictState::TPictState(TPLOTTER*& Plotter, TPictWin& Win) : P(Plotter), W(Win) {}

TPlotHost& TPictState::ToolHost() {
  return Tool ? static_cast<TPlotHost&>(*Tool) : StandInPlotHost();
}

void TPictState::ToolPut(const std::string& Name, const std::string& Value) {
  ToolHost().ToolSet({{Name, Value}});
}

std::string TPictState::ToolValue(const std::string& Name) { return ToolHost().ToolGet(Name); }

void TPictState::Refresh() {
  if (P) P->ToolsRefresh();
}

// Keeps the flag and the window's real timer in step; switching the timer on the window directly
// would leave BlinkTimerOn stale.
void TPictState::SetBlinkTimer(bool E) {
  BlinkTimerOn = E;
  W.SetBlinkTimer(E);
}

// Sorts values by name: a leading capital M means a popup menu item, the rest belongs to the tool.
// "MGedP.Checked" is stored in Menu and sent to the window, while "edKPic" goes to the tool, or is
// dropped if there is none. A tool control must therefore not have a name starting with M.
void TPictState::ToolSet(const TCtlValues& Values) {
  TCtlValues Items, Rest;
  for (const auto& KV : Values) (KV.first.compare(0, 2, "MG") == 0 || KV.first.compare(0, 1, "M") == 0
                                     ? Items
                                     : Rest)
                                    .push_back(KV);
  for (const auto& [k, v] : Items) Menu[k] = v;
  if (!Items.empty()) W.MenuSet(Items);
  if (!Rest.empty() && Tool) Tool->ToolSet(Rest);
}

std::string TPictState::MainGet(const std::string& Name) { return ToolHost().MainGet(Name); }
void TPictState::MainSet(const TCtlValues& Values) { ToolHost().MainSet(Values); }

// ---------------------------------------------------------------- on and off

void TPictState::RestartPlotter() {
  if (PlotterOn) return;
  // With no plotter object this call only runs the unit's initialisation and returns; it does not
  // go on to set PlotterOn itself.
  if (!P) {
    PlotWarn("ПЕРЕЗАПУСК Системы PLOTTER!"_cp);
    PlotterUnitInit();
    return;
  }
  // A missing ready mark means the plotter needs a reset and a new Init on GRAF. Gra is tested
  // only afterwards, as Init may leave it null.
  if (P->Ready != TPLOTTER::ReadyMark) {
    P->Reset();
    P->Init(GRAF);
    SetBlinkTimer(PlotterOn);
  }
  if (!P->Gra) {
    PlotWarn("Система PLOTTER не инициирована!"_cp);
    PlotterOn = false;
    SetBlinkTimer(false);
    return;
  }
  // A device that does not carry the run mark leaves the plotter off, with the blink timer stopped
  // and no message.
  if (P->Gra->OnRun != TGRAF::RunMark) {
    PlotterOn = false;
    SetBlinkTimer(false);
    return;
  }
  // The device takes the window's present size (it may have changed while off).
  W.Rebind();
  PlotterOn = true;
  SetBlinkTimer(true);
  if (P->GraphCount() > 0) P->PlayOnce();
  ToolPut("btShowPic.Hint", "Выключить \"PLOTTER\""_cp);
}

// PlotterOn is cleared before the window is repainted, because FormPaint draws the graphs while it
// is set and would put back the picture just cleared.
void TPictState::StopPlotter() {
  if (!PlotterOn) return;
  PlotterOn = false;
  SetBlinkTimer(false);
  if (P) P->ClearDevice();
  W.Repaint();
  ToolPut("btShowPic.Hint", "Включить \"PLOTTER\""_cp);
}

void TPictState::PicPopupMenuUpdate() {
  // Done before the graph test, so this item is right even when there is no current curve and the
  // rest of the menu stays as it was.
  ToolSet({{"MShowTools.Visible", B01(!(Tool && Tool->Shown))}});
  if (!P || !P->ChkCurPic()) {
    if (PlotterOn) PlotWarn("PicPopupMenuUpdate - не найдено активного графика!"_cp);
    return;
  }
  const TOneGraph& G = *P->CurPict();
  // A is true only for an active point within 1..N, and F tells whether a fulcrum is set. With a
  // point but no fulcrum, MGedP, MGedT and MGedH show, while MGedL, MGedB and MGedFlatten stay
  // hidden.
  const bool A = G.IAUsed && G.IA >= 1 && G.IA <= G.N, F = G.IBUsed;
  TCtlValues M = {{"M1.Visible", B01(A)},          {"MGedP.Visible", B01(A)},
                  {"MGedT.Visible", B01(A)},       {"MGedH.Visible", B01(A)},
                  {"MGedL.Visible", B01(A && F)},  {"MGedB.Visible", B01(A && F)},
                  {"MGedFlatten.Visible", B01(A && F)}};
  if (A || F) M.push_back({"MSetFulcrum.Caption", F ? "Del FulcRum" : "Set FulcRum"});
  ToolSet(M);
}

// Takes the wanted client size and adds the frame, found as outer minus client. With a client
// width of 800 in an outer width of 816, asking for 1000 sets 1016. Sizes of zero or less are
// ignored.
void TPictState::SetPictSize(int32_t Width, int32_t Height) {
  if (Width <= 0 || Height <= 0) return;
  int32_t cw, ch, ow, oh;
  W.ClientSize(cw, ch);
  W.OuterSize(ow, oh);
  W.SetOuterSize(Width + ow - cw, Height + oh - ch);
}

// ---------------------------------------------------------------- form events

void TPictState::FormShow() {
  SetBlinkTimer(PlotterOn);
  PicPopupMenuUpdate();
  if (Plotting().GetSetting) {
    int32_t ow, oh;
    // The present size is the default: Read replaces a value only with a positive whole number, so
    // a missing or damaged setting changes nothing.
    W.OuterSize(ow, oh);
    auto Read = [](const std::string& Key, int32_t& v) {
      int32_t Code = 0;
      const std::string T = TrimCtl(Plotting().GetSetting(Key));
      const int32_t x = T.empty() ? 0 : ValIntCode(T, Code);
      if (Code == 0 && x > 0) v = x;
    };
    Read("FPictW", ow);
    Read("FPictH", oh);
    W.SetOuterSize(ow, oh);
  }
  // Called directly so that the size fields and the picture are brought up to date even if the
  // saved size equals the present one.
  FormResize();
}

// Stops only the blinking. PlotterOn is kept, and FormShow and FormActivate start the timer again
// from it.
void TPictState::FormHide() {
  SetBlinkTimer(false);
  PicPopupMenuUpdate();
}

void TPictState::FormActivate() { SetBlinkTimer(PlotterOn); }

void TPictState::FormPaint() {
  if (PlotterOn && P && P->GraphCount() > 0) P->PlayOnce();
}

void TPictState::FormResize() {
  int32_t cw, ch, ow, oh;
  W.ClientSize(cw, ch);
  // An empty client area, as in a minimised window, ends here, so the device is not rebound to
  // zero size and the size fields keep their last values.
  if (cw == 0 || ch == 0) return;
  if (PlotterOn && P) {
    W.Rebind();
    if (Plotting().PictResized) Plotting().PictResized();
    if (P->GraphCount() > 0) P->PlayOnce();
  }
  W.OuterSize(ow, oh);
  const std::string CW = IntStr(cw), CH = IntStr(ch);
  MainSet({{"edFPictW", CW}, {"edImgX", CW}, {"edCORAW", CW}, {"edFPictH", CH},
           {"edImgY", CH}, {"edCORAH", CH}, {"edFormW", IntStr(ow)}, {"edFormH", IntStr(oh)}});
  ++ResizeCount;
  Refresh();
}

// ---------------------------------------------------------------- mouse

void TPictState::MouseMove(int32_t X, int32_t Y, bool LeftDown) {
  // Stored even while the plotter is off, because MouseDown and Click take their position from
  // here.
  LastX = X;
  LastY = Y;
  ToolHost().ToolSet({{"edMouseVX", IntStr(X)}, {"edMouseVY", IntStr(Y)}});
  if (!PlotterOn || !P) return;
  const TPointRe p = P->DevToWorld(X, Y);
  if (P->ChkCurPic()) {
    const TOneGraph& G = *P->CurPict();
    // With an active point the fields show that point's stored position and not the cursor.
    // Otherwise they follow the mouse, unless btMouseHold has frozen them.
    if (G.IA != 0 && G.IA <= G.N)
      ToolHost().ToolSet({{"edMouseWX", ShortSt(8, P->WorldWinXY.X)},
                          {"edMouseWY", ShortSt(8, P->WorldWinXY.Y)}});
    else if (ToolValue("btMouseHold") != "1")
      ToolHost().ToolSet({{"edMouseWX", ShortSt(8, p.X)}, {"edMouseWY", ShortSt(8, p.Y)}});
  }
  if (LeftDown && P->k >= 1 && P->k <= P->GraphCount()) {
    const TPoint C = W.CursorPos();
    // q is the world position after the cursor's travel since DownCursor. Subtracting q - p moves
    // the window against the drag, so the curve follows the mouse: a shift of 2 turns 0..10 into
    // -2..8.
    const TPointRe q = P->DevToWorld(X + C.X - DownCursor.X, Y + C.Y - DownCursor.Y);
    const TOneGraph& G = *P->Graph(P->k);
    if (TWorldWin* WX = P->LWorldWin->GetWin(G.WinX); WX && G.WinX > 0) {
      WX->P1 -= q.X - p.X;
      WX->P2 -= q.X - p.X;
    }
    if (TWorldWin* WY = P->LWorldWin->GetWin(G.WinY); WY && G.WinY > 0) {
      WY->P1 -= q.Y - p.Y;
      WY->P2 -= q.Y - p.Y;
    }
    // The next move is measured from here; without this the whole travel since the button went
    // down would be added again on each event.
    DownCursor = C;
    P->kPicWorldWindow = 0;
    P->PlayOnce();
  }
}

void TPictState::MouseDown(bool Left, bool Ctrl) {
  DownCursor = W.CursorPos();
  ToolHost().ToolSet({{"edMouseDnX", IntStr(DownCursor.X)}, {"edMouseDnY", IntStr(DownCursor.Y)}});
  if (!Left) return;
  // In hold mode moving does not update the fields, so a left press is what writes the position.
  if (ToolValue("btMouseHold") == "1" && P && P->ChkCurPic()) {
    const TPointRe p = P->DevToWorld(LastX, LastY);
    ToolHost().ToolSet({{"edMouseWX", ShortSt(8, p.X)}, {"edMouseWY", ShortSt(8, p.Y)}});
  }
  // Toggled last, so the Ctrl press that switches hold on does not write a position through the
  // test above, while the one that switches it off still does.
  if (Ctrl) ToolPut("btMouseHold", B01(ToolValue("btMouseHold") != "1"));
}

void TPictState::Click() {
  if (!PlotterOn || !P || !P->Gra) return;
  const TPoint C = W.CursorPos();
  // LastX and LastY are from the last move event; the cursor's travel since DownCursor is added to
  // get the place of the click.
  const double px = LastX + C.X - DownCursor.X, py = LastY + C.Y - DownCursor.Y;
  // Goes from the last plot to the first, so where rectangles overlap the later one wins. kLayOut
  // keeps the number counted from 1, hence i - 1 for the vector.
  if (P->LPlot)
    for (int32_t i = static_cast<int32_t>(P->LPlot->size()); i >= 1; --i) {
      TArrPlot& A = *(*P->LPlot)[static_cast<size_t>(i - 1)];
      if (!PointInRectRe({px, py}, FracToPix(*P->Gra, A.VRect))) continue;
      P->SetArrPlot(&A);
      P->kLayOut = i;
      ToolPut("edAPk", IntStr(A.TileAt(*P->Gra, px, py)));
      break;
    }
  const TPLOTTER::THit H = P->HitTest(px, py, 0);
  if (H.Pic1 == 0) return;
  auto Button = [&](bool Down) {
    {
      // The inner block ends the lock before the handler is called, so the button changes under
      // the lock but the handler runs outside it.
      TUpdatingLock Lock(ToolHost());
      ToolPut("btHighLightCurPic", B01(Down));
    }
    if (Tool) Tool->btHighLightCurPicClick();
  };
  // Beyond 30 the highlight and the active point are dropped, and up to 5 the curve is selected.
  // Between the two the selection stays and only the redraw follows.
  if (H.Dist1 > 30) {
    Button(false);
    P->CurPictHighLight = false;
    P->KPicHL = 0;
    ToolPut("btHighLightCurPic", "0");
    if (P->ChkCurPic()) {
      TOneGraph& G = *P->CurPict();
      G.IAUsed = false;
      G.IA = 0;
    }
  } else if (H.Dist1 <= 5) {
    // Must be read before SetCurPic and the highlight fields change. The first click on a curve
    // only selects it; a click on the curve already highlighted picks the point if it is within 3,
    // or else clears the active point.
    const bool Was = P->CurPictHighLight && P->KPicHL == H.Pic1;
    P->SetCurPic(H.Pic1);
    if (Tool) Tool->UserMoved();
    ToolPut("edKPic", IntStr(P->k));
    TOneGraph& G = *P->Graph(H.Pic1);
    if (Was) {
      if (H.DistP <= 3 && H.Index <= G.N) {
        G.IAUsed = true;
        G.IA = H.Index;
      } else {
        G.IAUsed = false;
        G.IA = 0;
      }
    }
    Button(true);
    P->CurPictHighLight = true;
    P->KPicHL = P->k;
    ToolPut("btHighLightCurPic", "1");
    // Stores the point's own coordinates, not those of the cursor; MouseMove then shows them while
    // the point is active.
    if (P->ChkCurPic() && G.IAUsed && G.IA == H.Index) {
      P->ViewXY = TPoint{RoundEven(px), RoundEven(py)};
      P->WorldWinXY = TPointRe{H.X, H.Y};
    }
  }
  Refresh();
  P->PlayOnce();
  PicPopupMenuUpdate();
}

void TPictState::Wheel(int32_t Delta) {
  // Only the direction of the wheel counts, not the size of Delta.
  const int32_t s = Delta > 0 ? 1 : Delta < 0 ? -1 : 0;
  WheelCount -= s;
  ToolPut("edMouseWheelDelta", IntStr(WheelCount));
  if (!PlotterOn || !P || P->k < 1 || P->k > P->GraphCount()) return;
  P->SetCurPic(P->k);
  const TOneGraph& G = *P->Graph(P->k);
  auto Zoom = [&](int32_t w) {
    TWorldWin* Win = w > 0 ? P->LWorldWin->GetWin(w) : nullptr;
    if (!Win) return;
    // Each side moves by 2% of the width: a positive Delta turns 0..100 into -2..102, a negative
    // one into 2..98. One step each way does not quite restore the range, as the second uses the
    // new width.
    const double d = (Win->P2 - Win->P1) * s * 0.02;
    Win->P1 -= d;
    Win->P2 += d;
  };
  if (ToolValue("cbZoomX") == "1") Zoom(G.WinX);
  if (ToolValue("cbZoomY") == "1") Zoom(G.WinY);
  P->kPicWorldWindow = 0;
  P->PlayOnce();
  Refresh();
}

void TPictState::KeyDown(int32_t Key) {
  if (!PlotterOn || !P) return;
  switch (Key) {
    case 37: P->PointMove('L'); break;
    case 38: P->PointMove('U'); break;
    case 39: P->PointMove('R'); break;
    case 40: P->PointMove('D'); break;
    // Returns without the redraw below, unlike the point moves.
    case 46: P->DelCurPic(); return;
    case 17: return;
    default:
      PlotWarn("FPict.FormKeyDown Key=$" + WordHex(static_cast<uint16_t>(Key)));
      return;
  }
  P->PlayOnce();
}

// ---------------------------------------------------------------- timers

void TPictState::BlinkTick() {
  // Runs 1, 2, 3, 4 and back to 1. It advances even when nothing is drawn; while the film timer is
  // on, GIFTick does the redrawing instead.
  Phase = Phase % 4 + 1;
  if (!W.GIFTimerOn() && PlotterOn && P && P->GraphCount() > 0) P->PlayOnce();
}

void TPictState::GIFTick() {
  if (!P) {
    PlotWarn("FPict.GIFTimer-ERR: PLOTTER Not Assigned");
    // The timer is stopped so that the warning does not come back on every tick.
    W.SetGIFTimer(false);
    return;
  }
  const TArrPlot* A = P->ArrPlot();
  if (!A) {
    PlotWarn("FPict.GIFTimer-ERR: PLOTTER.ArrPlot Not Assigned");
    W.SetGIFTimer(false);
    return;
  }
  if (A->nt < 2) return;
  // The setting is read on each tick, so switching between one-way and two-way play takes effect
  // while the film runs.
  FilmStep(P->kT, P->kTDir, A->nt, MainGet("cb_gif_2side") == "1");
  if (PlotterOn && P->GraphCount() > 0) P->PlayOnce();
}

// ---------------------------------------------------------------- popup items

void TPictState::MGsavePicClick() {
  if (!P || !P->Gra || !P->Gra->TargetCanvas) {
    PlotWarn("Graf Not in QShade!");
    return;
  }
  W.BitmapToClipboard();
}

void TPictState::MGGraVizClick() {
  {
    // The lock covers only the change of the box and is released before the handler is called; a
    // second lock is then held over the refresh.
    TUpdatingLock Lock(ToolHost());
    ToolPut("cbGraVisible", B01(ToolValue("cbGraVisible") != "1"));
  }
  if (Tool) Tool->cbGraVisibleClick();
  TUpdatingLock Lock(ToolHost());
  Refresh();
}

void TPictState::MGGraLiveClick() {
  ToolPut("btHighLightCurPic", B01(ToolValue("btHighLightCurPic") != "1"));
  if (Tool) Tool->btHighLightCurPicClick();
  Refresh();
}

void TPictState::MGOxClick(bool IsX) {
  const std::string B = IsX ? "btOXXShow" : "btOXYShow";
  ToolPut(B, B01(ToolValue(B) != "1"));
  if (Tool) Tool->btOXShowClick(IsX);
  Refresh();
}

void TPictState::MGZoomClick(bool IsX) {
  if (!P) return;
  // Exactly one axis is fitted, X or Y, and the other window is left alone.
  P->FitWWToCurPic(IsX, !IsX);
  if (PlotterOn && P->GraphCount() > 0) P->PlayOnce();
}

void TPictState::MSetFulcrumClick() {
  if (!P || !P->ChkCurPic()) return;
  if (P->CurPict()->IBUsed) P->DeleteFulcrum();
  else P->SetFulcrum();
  // The menu caption depends on IBUsed, which has just changed, so the menu is rebuilt at once.
  PicPopupMenuUpdate();
}

void TPictState::MGedClick(int32_t Mode) {
  static const char* const Items[] = {"MGedP", "MGedT", "MGedH", "MGedL", "MGedB"};
  if (Mode < 0 || Mode > 4) return;
  TCtlValues M;
  // All five marks are written, which clears the old one. Mode 1 checks MGedT, unchecks the other
  // four and puts "Touch Segment" in cbMoveKind.
  for (int32_t i = 0; i < 5; ++i) M.push_back({std::string(Items[i]) + ".Checked", B01(i == Mode)});
  ToolSet(M);
  MainSet({{"cbMoveKind", MoveKindItem(Mode)}});
}

void TPictState::MGedFlattenClick() {
  if (!P) return;
  P->FlattenCurPic();
  if (PlotterOn && P->GraphCount() > 0) P->PlayOnce();
}

// Passes the style to the tool, so nothing happens without one. An unknown item is ignored, and
// the circle style uses the same dash as the dots before adding its marker.
void TPictState::MGStyleClick(const std::string& Item) {
  if (!Tool) return;
  if (Item == "MGGraDots") {
    Tool->SetGraphDash("_");
  } else if (Item == "MGGraLine") {
    Tool->SetGraphDash("-");
  } else if (Item == "MGGraCirc") {
    Tool->SetGraphDash("_");
    Tool->SetGraphMarker("o");
    Tool->SetGraphMarkSize("1");
  }
}
