// The picture windows' links.
#include "mainwindow/PictLinks.h"

#include "app/cvApp.h"
#include "app/cvEd.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvStrList.h"
#include "foundation/cvTunes.h"
#include "mainwindow/CalcLinks.h"
#include "mainwindow/GraphScriptLink.h"
#include "mainwindow/MainLinks.h"
#include "plotting/cvGPlayer.h"
#include "plotting/cvGRAD.h"
#include "plotting/qt/cvFMap.h"
#include "plotting/qt/cvPictWindows.h"

// Must run before the start-up creates the map window, which goes through these links. The lambdas
// read App and Ed at each call, so settings loaded or an editor remade later are picked up without
// installing again.
void InstallPictLinks() {
  mainlinks::THooks& H = mainlinks::Hooks();
  // a window a job's end opens leaves the focus in the field the user types into
  KeepFocusOnShow() = &TQtJobRunner::KeepsUsersFocus;
  // The unqualified name is the plotting function; the mainlinks wrapper would call this same link
  // again.
  H.CreateMapWindow.Install([](QWidget* Main) { CreateMapWindow(Main); });
  H.CreateToolWindows.Install([](QWidget* Main) {
    CreatePictWindows(Main);
    CreateMapWindow(Main);
    CreateCalcWindow();
  });
  // Windows end in the reverse of their creation order, then the player.
  H.FreeWindows.Install([] {
    FreeCalcWindow();
    FreeMapWindow();
    FreePictWindows();
    FreeGPlayer();
  });
  H.ShowPictureTools.Install([] { ShowPictTools(); });
  InstallGraphScriptLink();
  InstallCalcLinks();
  TPlotServices& S = Plotting();
  // Without the application or its settings a key reads as an empty string.
  S.GetSetting = [](const std::string& Key) {
    return App && App->TunCommon ? App->TunCommon->Get(Key) : std::string();
  };
  S.SetSetting = [](const std::string& Key, const std::string& Value) {
    if (App && App->TunCommon) App->TunCommon->Set(Key, Value);
  };
  S.EditText = [](const std::string& Title, const TStringList& Lines) {
    if (EdAssigned(Ed)) Ed->EdLoadSL(Title, &Lines);
  };
  // The caller owns the returned copy; without an editor it is empty, not null.
  S.EditorText = [] {
    auto L = std::make_unique<TStringList>();
    if (EdAssigned(Ed) && Ed->Memo)
      for (const std::string& Line : Ed->Memo->Lines()) L->Add(Line);
    return L;
  };
}
