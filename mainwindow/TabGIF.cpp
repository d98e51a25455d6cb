/*
 * Lays an opened picture over a background and shows the result on the ImageCORA control, which is
 * borrowed from another sheet while this one is shown. OpenGIF loads the picture into Pics.Src and
 * derives Pics.Work from it; GIFRedraw then composes Pics.Pict at the origin (Work.OrigX, OrigY)
 * and paints it onto ImageCORA's bitmap. Buttons, edits and mouse drags change that origin and
 * redraw. Reference and guide lines go straight onto ImageCORA's bitmap, not into Pics.Pict, so
 * they have to be drawn after the picture.
 */
#include "mainwindow/TabGIF.h"

#include "mainwindow/FormCells.h"

#include <QLayout>

#include "app/cvApp.h"
#include "app/cvGLib.h"
#include "foundation/cvFile.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "foundation/cvTunes.h"
#include "mainwindow/Corvesta.h"
#include "platform/Colors.h"
#include "platform/FileErr.h"
#include "plotting/cvGRAD.h"
#include "plotting/gif/cvGIF.h"

namespace {

// Red sits in the low byte and blue in the high one, so 0xFF0000 is blue here, just as 0x0000FF
// below is red.
constexpr uint32_t kBlue = 0xFF0000;   // $FF0000: the guide lines
constexpr uint32_t kBlack = 0x000000;  // the reference lines (the canvas's pen)

using formcells::ReadInt;
using formcells::ReadReal;

std::string XY(int32_t X, int32_t Y) { return IntStr(X) + ":" + IntStr(Y); }

}  // namespace

TTabGIF::TTabGIF(TCorvesta& Shell) : TFormTab(Shell) {
  // The setting is read again at each call, so a changed "clBk" takes effect at the next redraw.
  BackColor = [] {
    int32_t c = 0;
    if (App && App->TunPict && ReadInt(App->TunPict->Get("clBk"), c)) return uint32_t(c);
    return uint32_t(0x0000FF);  // clRed
  };
}

void TTabGIF::FormBuilt() { Shell.CORATab(); }

void TTabGIF::RegisterHandlers(platform::THandlerRegistry& H) {
  TFormTab::RegisterHandlers(H);
  CV_HANDLER(H, btCORAgifClick);
  CV_HANDLER(H, edGIForigXExit);
  CV_HANDLER(H, edGIForigYExit);
  CV_HANDLER(H, btGIF_xLClick);
  CV_HANDLER(H, btGIF_xRClick);
  CV_HANDLER(H, btGIF_yDClick);
  CV_HANDLER(H, btGIF_yUClick);
  CV_HANDLER(H, btSetBackBMPClick);
  CV_HANDLER(H, btFlipClick);
  CV_HANDLER(H, btKGIF_1Click);
  CV_HANDLER(H, btGIFyReperClick);
}

// ---------------------------------------------------------------- show and leave

void TTabGIF::TabGIFShow() {
  if (!Pics.Pict) edNmGIF->SetText("");
  if (!Pics.Back) edNmGIFbk->SetText("");
  // ImageCORA onto this sheet
  if (auto* img = Shell.ControlAs<QWidget>("ImageCORA");
      img && img->parentWidget() != PanelGIFPlace) {
    // The home is recorded only when the control is not on this panel yet; a second show without a
    // hide would otherwise record the panel itself as the home.
    imageHome_ = img->parentWidget();
    img->setParent(PanelGIFPlace);
    if (PanelGIFPlace->layout()) PanelGIFPlace->layout()->addWidget(img);
    img->show();
  }
  if (App && App->TunPict) {
    const std::string kx = App->TunPict->Get("GIFkX"), ky = App->TunPict->Get("GIFkY");
    // An empty stored value leaves the edit's present text alone.
    if (!kx.empty()) edGIFkX->SetText(kx);
    if (!ky.empty()) edGIFkY->SetText(ky);
  }
  lbBkFornax->SetCaption(XY(Work.MirrorX, BkY));
  // The layout is settled first because SyncPanel reads ImageCORA's final position and size.
  if (QLayout* L = Sheet() ? Sheet()->layout() : nullptr) L->activate();
  SyncPanel();
}

void TTabGIF::Hide() {
  SaveGIFTunes();
  // ImageCORA back where it came from (its own sheet takes it again when shown)
  auto* img = Shell.ControlAs<QWidget>("ImageCORA");
  // Nothing is moved unless this sheet took the control and still holds it.
  if (!img || !imageHome_ || img->parentWidget() != PanelGIFPlace) return;
  img->setParent(imageHome_);
  if (QLayout* L = imageHome_->layout()) {
    // In a box layout the control returns to the first place with stretch 1; any other layout just
    // gets it added.
    if (auto* B = qobject_cast<QBoxLayout*>(L))
      B->insertWidget(0, img, 1);
    else
      L->addWidget(img);
  }
  img->show();
  imageHome_ = nullptr;
}

void TTabGIF::TabGIFExit() { SaveGIFTunes(); }

void TTabGIF::SaveGIFTunes() {
  if (!App || !App->TunPict) return;
  App->TunPict->Set("GIFkX", edGIFkX->Text());
  App->TunPict->Set("GIFkY", edGIFkY->Text());
}

void TTabGIF::SyncPanel() {
  auto* img = Shell.ControlAs<QWidget>("ImageCORA");
  // only while the picture is on this sheet
  if (!img || img->parentWidget() != PanelGIFPlace || !PanelGIF->parentWidget()) return;
  // The two widgets may have different parents, so the corner goes through global coordinates into
  // those of PanelGIF's parent, which setGeometry expects.
  const QPoint TL = PanelGIF->parentWidget()->mapFromGlobal(img->mapToGlobal(QPoint(0, 0)));
  PanelGIF->setGeometry(TL.x(), TL.y(), img->width(), img->height());
}

void TTabGIF::ResizeGIFBitmaps(int32_t, int32_t) { SyncPanel(); }

bool TTabGIF::PointInPanelGIF() {
  // The panel is aligned with the picture before the hit test, since a layout change may have
  // moved the picture since the last call.
  SyncPanel();
  return TGIFTabLink::PointInPanelGIF();
}

// ---------------------------------------------------------------- opening

void TTabGIF::btCORAgifClick(TSender) {
  // Both scale edits must hold numbers before a file can be chosen. The first one that doesn't
  // gets the focus and the text 0.5, and the click ends there. The value in k is not used, only
  // whether it could be read.
  double k = 0;
  for (platform::TEdit* E : {edGIFkX, edGIFkY})
    if (!ReadReal(E->Text(), k)) {
      FocusByProgram(E);
      E->SetText("0.5");
      return;
    }
  if (App) {
    const std::string Dir = App->sProjDir + App->sQuest + "/GIF";
    if (platform::IsDirectory(Dir)) OpenDialogGIF->InitialDir = Dir;
  }
  if (OpenDialogGIF->Execute()) OpenGIF(OpenDialogGIF->FileName);
  Work.Level20 = Work.LevelContA = Work.LevelContM = Work.LevelMaxD = 0;
  cbAlgPoint->SetItemIndex(0);
}

void TTabGIF::OpenGIF(const std::string& FileName) {
  std::string Folder, Bare, Ext;
  SplitPath(FileName, Folder, Bare, Ext);
  std::string U = Ext;
  // The cast to uint8_t keeps toupper from getting a negative value for bytes above 127, which
  // would be undefined.
  for (char& c : U) c = char(std::toupper(uint8_t(c)));
  if (U.find("GIF") == std::string::npos) return;
  TCvGIF G;
  G.LoadFromFile(FileName);
  edNmGIF->SetText(Bare);
  if (!Pics.Src) Pics.Src = std::make_unique<TBitmap>();
  G.Bitmap().To24().ToBitmap(*Pics.Src);
  GIFMakeWork(*Pics.Src, Pics.Work);
  auto* img = Shell.ControlAs<platform::TImage>("ImageCORA");
  // The canvas size comes from ImageCORA's bitmap, not from the opened picture, and is 0 by 0 when
  // the control is not found.
  const int32_t W = img ? img->Bitmap().Width() : 0, H = img ? img->Bitmap().Height() : 0;
  // An existing background survives the opening of another picture; a plain one in BackColor is
  // made only when there is none.
  if (!Pics.Back) {
    Pics.Back = std::make_unique<TBitmap>(W, H);
    BitmapFill(Pics.Back.get(), BackColor());
  }
  if (!Pics.Pict)
    Pics.Pict = std::make_unique<TBitmap>(W, H);
  else
    Pics.Pict->SetSize(W, H);
  GIFRedraw();
}

// ---------------------------------------------------------------- drawing

void TTabGIF::PaintOnImage() {
  auto* img = Shell.ControlAs<platform::TImage>("ImageCORA");
  if (!img || !Pics.Pict) return;
  TBitmap& B = img->Bitmap();
  GIFPaint(B, *Pics.Pict);
  img->update();
}

void TTabGIF::ImageLine(int32_t Y, uint32_t Color) {
  auto* img = Shell.ControlAs<platform::TImage>("ImageCORA");
  if (!img) return;
  GIFHLine(img->Bitmap(), Y, Color);
  img->update();
}

void TTabGIF::GIFRedraw() {
  // When nothing could be composed, the image on the screen stays as it was.
  if (!GIFCompose(Pics, Work.OrigX, OrigY, BackColor())) return;
  PaintOnImage();
  if (!btGIFyReper->Down()) return;
  int32_t y = 0;
  if (!ReadInt(edGIFyReper->Text(), y)) {
    edGIFyReper->SetText("0");
    y = 0;
  }
  // A value of 0 means no reference line; the guide lines are drawn either way.
  if (y != 0) ImageLine(y, kBlack);
  DrawGIFGuideLines();
}

void TTabGIF::DrawGIFGuideLines() {
  for (int32_t y : GIFGuideLineYs(Work.LevelContM, Work.LevelMaxD, GuideCount)) ImageLine(y, kBlue);
}

// ---------------------------------------------------------------- moving

void TTabGIF::ShowOrigin() {
  edGIForigX->SetText(IntStr(Work.OrigX));
  edGIForigY->SetText(IntStr(OrigY));
}

void TTabGIF::GIFOrigXInc() {
  ++Work.OrigX;
  ShowOrigin();
  GIFRedraw();
}
void TTabGIF::GIFOrigXDec() {
  --Work.OrigX;
  ShowOrigin();
  GIFRedraw();
}
void TTabGIF::GIFOrigYInc() {
  ++OrigY;
  ShowOrigin();
  GIFRedraw();
}
void TTabGIF::GIFOrigYDec() {
  --OrigY;
  ShowOrigin();
  GIFRedraw();
}

void TTabGIF::CurrentMove() {
  // the shell's form reports every drag; only this sheet's picture follows it
  if (!Active()) return;
  const TPoint P = platform::CursorScreenPos();
  const int32_t dx = P.X - Work.Pick.X, dy = P.Y - Work.Pick.Y;
  // Pick is updated before the panel test, so movement outside the panel is dropped instead of
  // arriving as one jump when the cursor comes back.
  Work.Pick = P;
  if (!PointInPanelGIF()) return;
  lbMouse->SetCaption(XY(P.X, P.Y));
  // The origin runs against the drag: moving the mouse 10 to the right turns an OrigX of 5 into
  // -5.
  Work.OrigX -= dx;
  OrigY -= dy;
  const QPoint TL = PanelGIF->mapToGlobal(QPoint(0, 0));
  lbMouseOnBMP->SetCaption(XY(P.X - TL.x(), P.Y - TL.y()));
  ShowOrigin();
  if (Pics.Pict) GIFRedraw();
}

int32_t TTabGIF::IntEdit(platform::TEdit* E, int32_t Fallback, bool Write) {
  int32_t v = 0;
  if (ReadInt(E->Text(), v)) return v;
  if (Write) E->SetText(IntStr(Fallback));
  return Fallback;
}

void TTabGIF::edGIForigXExit(TSender) {
  // Unreadable text is replaced by the current origin, so v equals it and the handler ends without
  // a redraw.
  const int32_t v = IntEdit(edGIForigX, Work.OrigX, true);
  if (v == Work.OrigX) return;
  Work.OrigX = v;
  GIFRedraw();
}

void TTabGIF::edGIForigYExit(TSender) {
  const int32_t v = IntEdit(edGIForigY, OrigY, true);
  if (v == OrigY) return;
  OrigY = v;
  GIFRedraw();
}

// ---------------------------------------------------------------- background, scale, lines

void TTabGIF::btSetBackBMPClick(TSender) {
  if (!Pics.Back) return;
  const uint32_t Bk = BackColor();
  // the work composed opaquely and shown, then frozen into the background
  if (Pics.Pict && Pics.Work.Bmp) {
    GIFDrawAt(*Pics.Pict, Pics.Work, Work.OrigX, OrigY, false, Bk);
    PaintOnImage();
  }
  GIFFreeze(Pics, Work.OrigX, OrigY, Bk);
  edNmGIFbk->SetText(edNmGIF->Text());
  edNmGIF->SetText("");
  // The origin in use at the freeze is kept as the background's own, so later moves of the picture
  // leave it unchanged.
  Work.MirrorX = Work.OrigX;
  BkY = OrigY;
  lbBkFornax->SetCaption(XY(Work.MirrorX, BkY));
  Work.Comment = "координаты загрузки "_cp + edGIForigX->Text() + " : " + edGIForigY->Text();
}

void TTabGIF::btFlipClick(TSender) {
  if (Pics.Back) BitmapMirror(Pics.Back);
}

void TTabGIF::btKGIF_1Click(TSender) {
  int32_t W = 0, H = 0;
  // A ScreenSize function, when set, takes precedence; without it the width is the platform's and
  // the height a fixed 1080.
  if (Plotting().ScreenSize) {
    const auto S = Plotting().ScreenSize();
    W = S.first;
    H = S.second;
  } else {
    W = platform::ScreenWidth();
    H = 1080;
  }
  const double k = GIFScreenScale(EnsureGRAF().SizeInInches, W, H);
  // Both axes get the same factor. It reaches the settings only when SaveGIFTunes runs.
  edGIFkX->SetText(FSt(6, 3, k));
  edGIFkY->SetText(FSt(6, 3, k));
}

void TTabGIF::btGIFyReperClick(TSender) {
  int32_t y1 = 0, y3 = 0;
  if (!ReadInt(edGIFyReper->Text(), y1)) {
    edGIFyReper->SetText("0");
    y1 = 0;
  }
  // Unlike the first field, an unreadable third one counts as 0 without being rewritten.
  if (!ReadInt(edGIFyReper3->Text(), y3)) y3 = 0;
  for (int32_t y : GIFReperLineYs(y1, y3)) ImageLine(y, kBlack);
}
