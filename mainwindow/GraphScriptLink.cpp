#include "mainwindow/GraphScriptLink.h"

#include <algorithm>

#include "app/cvApp.h"
#include "foundation/cvFile.h"
#include "foundation/cvStrList.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/TabCOPI.h"
#include "mainwindow/TabCORA.h"
#include "mainwindow/TabDi.h"
#include "mainwindow/TabDialog.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabGIF.h"
#include "mainwindow/TabGraf.h"
#include "mainwindow/TabVARI.h"
#include "mainwindow/TabZee.h"
#include "platform/qt/FormControls.h"
#include "plotting/cvGPlayer.h"
#include "plotting/cvGRAD.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"

namespace {

// Gives the picture window its device back when the play took it, on every way out.
class TPictRebind {
 public:
  explicit TPictRebind(const TGRAF& G) : Was_(G.OwnerName == "TFPict") {}
  ~TPictRebind() {
    if (!Was_ || !FPict || !FPict->Plotter()) return;
    try {
      FPict->Rebind();
    } catch (...) {
    }
  }
  TPictRebind(const TPictRebind&) = delete;
  TPictRebind& operator=(const TPictRebind&) = delete;

 private:
  bool Was_;
};

// The page the description file gave when the device was last defined from it.
struct TDescPage {
  std::string Name;
  double MmX = 0, MmY = 0;
  int32_t PixX = 0, PixY = 0;
};
TDescPage g_descPage;

// The description's page cut to the picture at the same pixels per millimetre, so that a
// script's percent viewports land on the picture the window shows at any window size (the
// picture follows the window; the description is made for the design size).
void FitPage(TGRAF& G, const TDescPage& D, int32_t W, int32_t H) {
  if (D.PixX <= 0 || D.PixY <= 0 || W <= 0 || H <= 0 || G.DeviceName != D.Name) return;
  const int32_t X = std::min(D.PixX, W), Y = std::min(D.PixY, H);
  if (G.PagePixX == X && G.PagePixY == Y) return;
  G.INIGDev(D.Name, D.MmX * X / D.PixX, D.MmY * Y / D.PixY, X, Y);
}

}  // namespace

void PlayGraphOnCORA(const std::string& FileName) {
  if (!Corvesta) return;
  platform::TImage* Img = Corvesta->CORATab().ImageCORA;
  TGPlayer& P = EnsureGPlayer();
  TGRAF& G = *P.Graf;
  platform::TCanvas* Canvas = &Img->Canvas();
  TPictRebind Back(G);
  if (!P.IsReady()) P.SetDevFile(PathJoin(App ? App->sRoot : std::string(), "GRAD/graddev.dat"));
  if (!P.IsReady() || !G.CheckStarted("") || G.TargetCanvas != Canvas) {
    G.SetOwner("");
    P.DevDefine(Canvas);
    if (G.TargetCanvas != Canvas) return;  // no description file: warned
    g_descPage = {G.DeviceName, G.PageMmX, G.PageMmY, G.PagePixX, G.PagePixY};
  }
  FitPage(G, g_descPage, Img->Bitmap().Width(), Img->Bitmap().Height());
  TStringList Vars;
  if (App) Vars.Add("ROOT " + App->sRoot);
  P.PlayFile(FileName, &Vars);
  Img->update();
}

void InstallGraphScriptLink() {
  mainlinks::Hooks().PlayGraphicsScript.Install(
      [](const std::string& File) { PlayGraphOnCORA(File); });
}
