/*
 * Draws the frames of a picture description on an image, singly, as a timed animation or as a
 * series for a GIF file. The methods share CurCORA, which holds the description, the current frame
 * number and the direction; it is made on demand, and its plots may be read only when a frame is
 * first needed. DrawCurrent paints one frame and tells the timer whether to go on, but does
 * nothing while a job runs. DrawFrames runs a list of frames as job steps and hands the bitmaps to
 * a callback. PicCORAShow lays one profile over the picture.
 */
#include "mainwindow/TabCORA.h"

#include <QBoxLayout>
#include <QLayout>
#include <QWidget>
#include <cmath>
#include <memory>

#include "app/AppLinks.h"
#include "app/cvApp.h"
#include "app/cvDirs.h"
#include "app/cvGIFPict.h"
#include "app/cvInf.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvIntOf.h"
#include "foundation/cvJob.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/TabCOPI.h"
#include "mainwindow/TabGIF.h"
#include "mainwindow/TabUnno.h"
#include "models/variator/cvLVari.h"
#include "models/variator/cvVari.h"
#include "models/variator/cvVariContext.h"
#include "platform/FileErr.h"
#include "plotting/cvGRAD.h"
#include "plotting/gif/cvDib.h"
#include "synthesis/pictures/cvCoPi.h"
#include "synthesis/pictures/cvPicReader.h"
#include "synthesis/profiles/cvLUnno.h"
#include "synthesis/profiles/cvUnno.h"

namespace {

void Panel(const std::string& Text) {
  if (App && App->Inf) App->Inf->LogStr("UM", Text);
}

// Blank text counts as a failure. V is overwritten even then, so a caller that wants a default has
// to set it after the call, as PicCORAShow does with ox.
bool IntText(const std::string& S, int32_t& V) {
  int32_t code = 0;
  const std::string t = TrimSp(S);
  V = t.empty() ? 0 : ValIntCode(t, code);
  return !t.empty() && code == 0;
}

bool RealText(const std::string& S, double& V) {
  int32_t code = 0;
  const std::string t = TrimSp(S);
  V = t.empty() ? 0 : ValRealCode(t, code);
  return !t.empty() && code == 0;
}

// The screen diagonal the program's device was given (0: taken from the screen).
double ScreenInches() { return GRAF ? GRAF->SizeInInches : 0; }

std::string NotStarted() { return "Рисование ещё не запущено! Нажмите кнопку \"CORA\""_cp; }

}  // namespace

// The installed hook holds this object's pointer, so it is taken out before the object goes.
TTabCORA::~TTabCORA() { mainlinks::Hooks().DrawContourPlot.Reset(); }

void TTabCORA::RegisterHandlers(platform::THandlerRegistry& H) {
  TCorvestaTab::RegisterHandlers(H);
  // (the shell's timer; it runs only once this tab started it)
  H.Add("ViewTimerTimer", [this](TSender E) {
    Ready();
    ViewTimerTimer(E);
  });
  CV_JOB_FREE_HANDLER(H, btCORAClick);
  CV_JOB_FREE_HANDLER(H, btCORAPrintClick);
  CV_HANDLER(H, btCORAClearClick);
  CV_HANDLER(H, btTimerClick);
  CV_HANDLER(H, btTimLClick);
  CV_HANDLER(H, btTimRClick);
  CV_HANDLER(H, btSaveGIFClick);
  CV_JOB_FREE_HANDLER(H, btCORAAddClick);
  CV_JOB_FREE_HANDLER(H, btCORAleftClick);
  CV_JOB_FREE_HANDLER(H, btCORArightClick);
  CV_HANDLER(H, ImageCORAMouseMove);
  mainlinks::Hooks().DrawContourPlot.Install([this](const std::string& F) {
    Ready();
    ReadAndDrow(F);
  });
}

// Switching off also raises stop_, which cancels a running DrawFrames series at its next step.
// Methods here that only want the timer off talk to ViewTimer directly and leave the series alone.
void TTabCORA::SetViewTimer(bool On) {
  Shell.ViewTimer->SetEnabled(On);
  if (!On) stop_ = true;
}

TCORA& TTabCORA::Cora() {
  if (!CurCORA) CurCORA = std::make_unique<TCORA>();
  return *CurCORA;
}

void TTabCORA::ShowKadr() {
  if (CurCORA) lbKadr->SetCaption(CurCORA->FrameLabel());
}

void TTabCORA::PlaceImageCORA(QWidget* Host) {
  if (!Host || !ImageCORA) return;
  if (ImageCORA->parentWidget() != Host) {
    ImageCORA->setParent(Host);
    if (Host->layout()) Host->layout()->addWidget(ImageCORA);
  }
  // Qt hides a widget when its parent changes, so it has to be shown again.
  ImageCORA->show();
}

// ---------------------------------------------------------------- showing

void TTabCORA::TabCORAShow() {
  if (auto* S = Sheet()) {
    // the picture fills the sheet below the two rows of buttons
    if (ImageCORA->parentWidget() != S) {
      ImageCORA->setParent(S);
      if (auto* L = qobject_cast<QBoxLayout*>(S->layout())) L->addWidget(ImageCORA, 1);
    }
    ImageCORA->show();
  }
  if (auto* one = Shell.ControlAs<QWidget>("cbOneCont")) {
    if (one->parentWidget() != PanelCORAOne) {
      one->setParent(PanelCORAOne);
      if (PanelCORAOne->layout()) PanelCORAOne->layout()->addWidget(one);
    }
    one->show();
  }
  Shell.ViewImageName = "ImageCORA";
  Shell.TabControlsSetDirs();
  Shell.UpDateButtons();
  std::string file = CurCORA && platform::IsRegularFile(CurCORA->FileName) ? CurCORA->FileName
                                                                           : TrimSp(btRACHPIC->Hint());
  if (!file.empty() && platform::IsRegularFile(file)) {
    TCORA& C = Cora();
    TPicReader R;
    R.Open(file, "Tab CORA Show");
    C.ReadScale(R);
    // the frames are read from this file when first drawn or saved
    C.FileName = file;
    if (C.KKadr == 0) C.KKadr = 1;
    ShowKadr();
  }
  // (the profile list is a running job's: its profiles listed when it has ended)
  if (!ShowAfterJob()) Shell.UnnoTab().CORAFillOneCont();
  // the GIF tab's origin and background origin
  TTabGIF& gif = Shell.GIFTab();
  gif.edGIForigX->SetText(IntStr(gif.Work.OrigX));
  gif.edGIForigY->SetText(IntStr(gif.OrigY));
  gif.lbBkFornax->SetCaption(IntStr(gif.Work.MirrorX) + ":" + IntStr(gif.BkY));
}

// ---------------------------------------------------------------- drawing

bool TTabCORA::EnsureFrames() {
  if (!CurCORA) return false;
  if (!CurCORA->LKadr.empty()) return true;
  if (!platform::IsRegularFile(CurCORA->FileName)) return false;
  // Reading is kept from moving the animation: the frame and direction are put back afterwards. A
  // frame outside the file falls to 1, so with 7 current and 5 frames read it becomes 1.
  const int32_t keep = CurCORA->KKadr, dir = CurCORA->Dir;
  CurCORA->ReadFile(CurCORA->FileName);
  CurCORA->KKadr = keep >= 1 && keep <= CurCORA->NKadr ? keep : 1;
  CurCORA->Dir = dir;
  return !CurCORA->LKadr.empty();
}

// True means that the timer may go on. That is also the answer when nothing can be drawn or a job
// is busy, so that a pause does not end the animation.
bool TTabCORA::DrawCurrent() {
  if (!CurCORA || !LUNNO || !ImageCORA) return true;
  // the profile list belongs to a running job: the frame waits
  if (Jobs.Busy()) return true;
  EnsureFrames();
  ShowKadr();
  const TFrameDone F = CurCORA->DRAWI(ImageCORA->Canvas(), *LUNNO, Graf_);
  ImageCORA->update();
  return !F.StopTimer;
}

// The new description is read into its own object first, so CurCORA stays intact if reading
// throws. An animated one is not drawn here: its first picture comes with the first timer tick.
void TTabCORA::ReadAndDrow(const std::string& FileName) {
  Shell.ViewTimer->SetEnabled(false);
  auto C = std::make_unique<TCORA>();
  C->ReadFile(FileName);
  CurCORA = std::move(C);
  if (CurCORA->Animated()) {
    Panel("CORA " + CurCORA->FrameLabel());
    ShowKadr();
    StartTimer();
  } else {
    DrawCurrent();
  }
}

bool TTabCORA::StartTimer() {
  const int32_t iv = CurCORA ? CurCORA->Interval : 0;
  const std::string why = TimerIntervalProblem(iv);
  if (!why.empty()) {
    Shell.ViewTimer->SetEnabled(false);
    WARNAbs(why);
    return false;
  }
  Shell.ViewTimer->SetInterval(iv);
  Shell.ViewTimer->SetEnabled(true);
  return true;
}

void TTabCORA::btCORAClick(TSender) {
  const std::string quest = App ? App->sQuest : std::string();
  const std::string A = cvDirListFile("RACH", "PIC", quest);
  const std::string B = cvDirListFile("RACH", "PIC", App ? App->QuestStepName() : quest);
  if (!LUNNO || LUNNO->Count() == 0) {
    WARNAbs("Ни одного профиля в программе не загружено, LUNNO.Count=0!"_cp);
    return;
  }
  const bool hasB = platform::IsRegularFile(B), hasA = platform::IsRegularFile(A);
  if (!hasA && !hasB) {
    WARNAbs("Файла с описанием картинки "_cp + "\r\n<" + B + "> или "_cp + "\r\n<" + A +
            "> ещё нет!"_cp);
    return;
  }
  TCORA& C = Cora();
  const int32_t keep = C.KKadr;
  C.ReadFile(hasB ? B : A);
  C.KKadr = keep >= 1 && keep <= C.NKadr ? keep : 1;
  DrawCurrent();
}

// Draws the 1-based frames listed in Order, one per job step, so that the work can be stopped
// between two frames. False means that the series was not started.
bool TTabCORA::DrawFrames(const std::string& Name, std::vector<int32_t> Order, TFramesDone Done) {
  if (!CurCORA || !LUNNO || Order.empty()) return false;
  // A stop left over from an earlier series would cancel this one at its first step.
  stop_ = false;
  drawing_ = true;
  // Shared, because both callbacks may run after this method has returned and need the same list.
  auto frames = std::make_shared<std::vector<TDib>>();
  // every frame drawn on a page of the picture's size at the start, then shown: a resize of the
  // window meanwhile changes what is shown, not the frames
  auto page = std::make_shared<platform::TBitmap>(ImageCORA->Bitmap().Width(), ImageCORA->Bitmap().Height());
  const bool started = Jobs.StartSteps(
      std::make_shared<TJob>(Name),
      [this, frames, page, Order = std::move(Order)](TJob& J) {
        // (Esc on the tab stops the timer and the series; the list may have gone meanwhile)
        if (stop_ || !CurCORA || !LUNNO) {
          J.Cancel();
          return false;
        }
        // The number of frames drawn so far is also the next index. With three in Order the steps
        // use 0, 1 and 2, and after the third 3 < 3 is false and the job ends.
        const size_t i = frames->size();
        const int64_t n = static_cast<int64_t>(Order.size());
        CurCORA->KKadr = Order[i];
        ShowKadr();
        TFrameDone F;
        frames->push_back(GifFrame(*CurCORA, Order[i], *page, *LUNNO, Graf_, F));
        ImageCORA->Canvas().Draw(0, 0, *page);
        ImageCORA->update();
        J.Step(0, 0, "CORA кадр "_cp + IntStr(static_cast<int32_t>(i) + 1) + "/" + IntStr(static_cast<int32_t>(n)));
        return static_cast<int64_t>(frames->size()) < n;
      },
      [this, frames, Done = std::move(Done)](TJob& J) {
        drawing_ = false;
        if (Done) Done(J, *frames);
      });
  if (!started) drawing_ = false;
  return started;
}

void TTabCORA::btCORAPrintClick(TSender) {
  const std::string A = cvDirListFile("RACH", "PIC", App ? App->sQuest : std::string());
  if (!platform::IsRegularFile(A)) {
    WARNAbs("Файла с описанием кртинки <"_cp + A + "> ещё нет!"_cp);
    return;
  }
  // ReadFile below would replace the frames that a running series is drawing, so a second start is
  // refused.
  if (!LUNNO || drawing_) return;
  TCORA& C = Cora();
  C.ReadFile(A);
  std::vector<int32_t> all;
  for (int32_t k = 1; k <= C.NKadr; ++k) all.push_back(k);
  // the frames drawn with the chosen line thickness, which is put back at the end
  const std::string bold = cbPixBold->Text();
  // Only the first character counts, and blank gives '1'. Graf_ is shared with the other drawing
  // methods, so both the callback and the failed start put '1' back.
  Graf_.PixBold = bold.empty() ? '1' : bold[0];
  const bool started = DrawFrames("CORA Print", std::move(all), [this](TJob& J, std::vector<TDib>&) {
    Graf_.PixBold = '1';
    if (J.State() != TJobState::Done) Panel("CORA: рисование кадров прервано"_cp);
  });
  if (!started) Graf_.PixBold = '1';
}

void TTabCORA::btCORAClearClick(TSender) {
  TGRAF& G = Graf_;
  G.INIGCanvas(&ImageCORA->Canvas(), ScreenInches());
  G.SetBkColor(TTabCOPI::LabelColor(Shell.COPITab().lbColorBk));
  G.ClearG();
  G.ENDG();
  ImageCORA->update();
}

// ---------------------------------------------------------------- animation

void TTabCORA::btTimerClick(TSender) {
  if (!CurCORA) {
    WARNAbs(NotStarted());
    return;
  }
  if (Shell.ViewTimer->Enabled()) Shell.ViewTimer->SetEnabled(false);
  else StartTimer();
}

void TTabCORA::ViewTimerTimer(TSender) {
  if (!CurCORA) {
    Shell.ViewTimer->SetEnabled(false);
    return;
  }
  // Left before Tick, so the frame number stands still during a job and no frame is skipped.
  if (Jobs.Busy()) return;
  CurCORA->Tick();
  if (!DrawCurrent()) Shell.ViewTimer->SetEnabled(false);
}

void TTabCORA::btTimLClick(TSender) {
  if (Shell.ViewTimer->Enabled() || !CurCORA) return;
  CurCORA->StepLeft();
  DrawCurrent();
}

void TTabCORA::btTimRClick(TSender) {
  if (Shell.ViewTimer->Enabled() || !CurCORA) return;
  CurCORA->StepRight();
  DrawCurrent();
}

// ---------------------------------------------------------------- GIF

std::string TTabCORA::GifFileName() const {
  return cvDirListFile("CORA", "GIF", App ? App->sQuest : std::string());
}

void TTabCORA::btSaveGIFClick(TSender) {
  if (!CurCORA) {
    WARNAbs(NotStarted());
    return;
  }
  const int32_t N = CurCORA->NKadr;
  if (N == 0 || drawing_) return;
  const int32_t delay = CurCORA->Interval;
  const std::string why = GifDelayProblem(delay);
  if (!why.empty()) {
    WARNAbs(why);
    return;
  }
  if (Jobs.Busy()) {
    Panel("Идёт расчёт: GIF не записан"_cp);
    return;
  }
  // the frames' plots must be there: the whole description is read when only its header is
  EnsureFrames();
  const std::string file = GifFileName();
  Shell.ViewTimer->SetEnabled(false);
  // the frames drawn one by one, then (all of them drawn) encoded by a job on a worker thread
  DrawFrames("Save GIF: кадры"_cp, GifFrameOrder(N), [this, delay, file](TJob& J, std::vector<TDib>& Drawn) {
    // Runs after an aborted series too, so the tab is left on frame 1 with Dir 1.
    if (CurCORA) {
      CurCORA->KKadr = 1;
      CurCORA->Dir = 1;
      DrawCurrent();
    }
    if (J.State() != TJobState::Done) {
      Panel("Save GIF: прервано, файл <"_cp + file + "> не записан"_cp);
      return;
    }
    // The pictures are moved into a list the worker shares, as Drawn belongs to the finished
    // series. The encoding job's callbacks hold no pointer to this tab, only the list, the delay
    // and the file name.
    auto frames = std::make_shared<std::vector<TDib>>(std::move(Drawn));
    Jobs.Start(
        std::make_shared<TJob>("Save GIF " + file),
        [frames, delay, file](TJob& W) {
          if (!SaveFramesGIF(W, *frames, delay, 1000, file))
            W.Warn("Save GIF: прервано, файл <"_cp + file + "> не записан"_cp);
        },
        [file](TJob& W) {
          if (W.State() == TJobState::Done && !W.Cancelled()) Panel("GIF <" + file + ">");
        });
  });
}

// ---------------------------------------------------------------- single profiles

void TTabCORA::PicCORAShow() {
  // Builds one text line describing the selected profile, parses it and draws the result over the
  // current frame or, without frames, on the image itself. The scales come from the CoPi tab and
  // the shift from this one, with defaults for unreadable numbers.
  TTabUnno& U = Shell.UnnoTab();
  TTabCOPI& P = Shell.COPITab();
  const int32_t idx = U.CurrentProfile();
  if (!LUNNO || idx < 0 || idx >= LUNNO->Count()) return;
  if (!P.sbView_M->Down()) {
    WARNAbs("Допускается работать только с масштабом, заданным в миллиметрах"_cp);
    return;
  }
  if (P.ngStoPar->RowCount() == 0) P.FillCoPiGrids();
  const std::string quantity =
      P.ngStoPar->RowCount() > 0 ? TrimSp(P.ngStoPar->CellAt(0, 0)->GetAsText()) : "RI";
  int32_t yi = 0;
  const std::string ymax = IntText(P.edCORAdI->Text(), yi) ? IntStr(yi) : "100";
  double x0 = 0, d = 1;
  if (!RealText(edCORAx0->Text(), x0)) x0 = 0;
  // Zero is refused as well as unreadable text, because x0 is divided by d.
  if (!RealText(edCORAdiv->Text(), d) || d == 0) d = 1;
  int32_t ox = 100;
  if (!IntText(P.edView_OX->Text(), ox)) ox = 100;
  std::string X1, X2;
  // The range starts at the shift and ends ox further on, and only the shift is divided. With ox
  // 100 and x0 5, d 1 gives 5 to 105 in whole numbers, while d 2 gives 2.5 to 102.5 with decimals.
  if (d == 1) {
    // Written as a negated comparison so that NaN, which is not below any limit, is refused too.
    if (!(std::fabs(x0) < 1e9)) {
      WARNAbs("Значение <"_cp + edCORAx0->Text() + "> в поле x0 должно быть по модулю меньше 1e9!"_cp +
              "\r\nМеняем его на \"0\""_cp);
      edCORAx0->SetText("0");
      x0 = 0;
    }
    X1 = IntStr(IntClamp<int32_t>(x0));
    X2 = IntStr(IntClamp<int32_t>(ox + x0));
  } else {
    X1 = TrimSp(FSt(6, 2, x0 / d));
    X2 = TrimSp(FSt(6, 2, ox + x0 / d));
  }
  const std::string Y1 = TrimSp(P.edView_OY->Text()), Y2 = "0";
  const std::string blur = TrimSp(U.CheckGetBlur());
  std::string xmax = TrimSp(P.edCORAdLMax->Text());
  const std::string colour = ColorHexText(TTabCOPI::LabelColor(lbColorAdd));
  if (quantity == "BI") {
    int32_t kbi = 10;
    if (!IntText(P.edCORAkBI->Text(), kbi)) {
      WARNAbs("Значение <"_cp + P.edCORAkBI->Text() + "> в поле kBI должно быть целым числом!"_cp +
              "\r\nМеняем его на \"10\""_cp);
      P.edCORAkBI->SetText("10");
      kbi = 10;
    }
    double xm = 240;
    if (!RealText(P.edCORAdLMax->Text(), xm)) {
      WARNAbs("Значение <"_cp + P.edCORAdLMax->Text() +
              "> в поле World Max должно быть действительным числом!"_cp +
              "\r\nМеняем его на \"240\""_cp);
      P.edCORAdLMax->SetText("240");
      xm = 240;
    }
    // A typed 0 passes IntText, so it is caught here before the division.
    if (kbi == 0) kbi = 10;
    // The range shrinks by the factor: 240 with kbi 10 gives 24. Halves go to the even number in
    // the default rounding mode, so 25 gives 2.
    xmax = IntStr(IntClamp<int32_t>(std::nearbyint(xm / kbi)));
  }
  TUNNO& Un = *LUNNO->Items(idx);
  // Looked up by the profile's own QUEST and IQ, which need not be those of the tabs. V may be
  // null, and then the line ends without the text from GetKS.
  TVARIATOR* V = VariCtx().LVARI ? VariCtx().LVARI->GetIQuestVARI(Un.QUEST, Un.IQ) : nullptr;
  if (V && Un.KVARI > V->NK)
    ErrAbs("ERR Corvesta.PicCORAShow("_cp + Un.QUEST + ")." + IntStr(Un.IQ) +
           " № комбинации UN.KVARI="_cp + IntStr(Un.KVARI) + " > числа комбинаций VARI.NK = "_cp +
           IntStr(V->NK) + "\r\nОбщее число параметров = "_cp + IntStr(V->Count()));
  const std::string line = "O " + Un.QUEST + " " + IntStr(Un.IQ) + " " + IntStr(Un.KVARI) + " " +
                           (quantity.empty() ? "RI" : quantity) + " " + blur + " " + X1 + " " +
                           X2 + " " + Y1 + " " + Y2 + " " + xmax + " " + ymax + " " + colour +
                           " 1" + (V ? " " + V->GetKS(Un.KVARI) : std::string());
  auto prof = TOneProf::TryParse(line);
  if (!prof) {
    TOneProf::Parse(line);
    return;
  }
  prof->VWKind = 'M';
  U.edGrCTRL->SetText(line);
  TCORA& C = Cora();
  TGRAF& G = Graf_;
  if (C.KKadr >= 1 && C.KKadr <= static_cast<int32_t>(C.LKadr.size())) {
    auto& frame = C.LKadr[static_cast<size_t>(C.KKadr) - 1];
    // The profile joins the frame only for this drawing, so DrawKadr finds it among the frame's
    // own. The guard takes it out again even when drawing throws, and C.LKadr must not be changed
    // in between, as take holds a reference into it.
    frame.push_back(std::move(prof));
    struct TTake {
      std::vector<std::unique_ptr<TOneProf>>& F;
      ~TTake() { F.pop_back(); }
    } take{frame};
    C.DrawKadr(C.KKadr, ImageCORA->Canvas(), *LUNNO, G);
  } else {
    // no frames: the GIF tab's composed picture first, when there is one, the profile over it
    if (const TTabGIF& gif = Shell.GIFTab(); gif.Pics.Pict) GIFPaint(ImageCORA->Bitmap(), *gif.Pics.Pict);
    G.INIGCanvas(&ImageCORA->Canvas(), ScreenInches());
    C.DrawOne(*prof, *LUNNO, G);
    G.ENDG();
  }
  ImageCORA->update();
}

void TTabCORA::btCORAAddClick(TSender) { PicCORAShow(); }

void TTabCORA::btCORAleftClick(TSender) {
  double x = 0;
  // Unreadable text counts as 0, so a click to the left then gives -1. The new value is put in the
  // edit because PicCORAShow reads it from there.
  if (!RealText(edCORAx0->Text(), x)) x = 0;
  edCORAx0->SetText(ShortSt(6, x - 1));
  PicCORAShow();
}

void TTabCORA::btCORArightClick(TSender) {
  double x = 0;
  if (!RealText(edCORAx0->Text(), x)) x = 0;
  edCORAx0->SetText(ShortSt(6, x + 1));
  PicCORAShow();
}

void TTabCORA::ImageCORAMouseMove(TSender E) {
  edMouseCORAX->SetText(IntStr(E.X));
  edMouseCORAY->SetText(IntStr(E.Y));
}
