// The calculator FCalc over the program's editor, its links (ShowCalculator, CalcRegression),
// and the picture tool's calls into the main window (graph player, Graf page, statistics
// display, the film's file and the program's job runner).
#include "mainwindow/CalcLinks.h"

#include <memory>

#include "mainwindow/TabGraf.h"
#include "plotting/cvCurveOps.h"
#include "plotting/cvGrafList.h"

#include "app/cvDirs.h"
#include "app/cvEd.h"
#include "foundation/cvJob.h"
#include "foundation/cvStrList.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/MainLinks.h"
#include "mainwindow/TabCOPI.h"
#include "mainwindow/TabCORA.h"
#include "mainwindow/TabDi.h"
#include "mainwindow/TabDialog.h"
#include "mainwindow/TabFITS.h"
#include "mainwindow/TabGIF.h"
#include "mainwindow/TabVARI.h"
#include "mainwindow/TabZee.h"
#include "plotting/cvGRAD.h"
#include "plotting/cvPLOT.h"
#include "plotting/qt/cvFCalc.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"

namespace {

// Lets the calculator work on the program's editor. The global Ed is looked up at each call and
// not kept, so the object outlives any one editor; without one the queries return zeros, an empty
// list or false, and the commands do nothing.
class TEdCalcEditor : public TCalcEditor {
 public:
  int32_t CurLine() override { return EdAssigned(Ed) ? Ed->Line : 0; }
  int32_t CurCol() override { return EdAssigned(Ed) ? Ed->WordNo : 0; }
  void TabBounds(int32_t Line, int32_t& First, int32_t& Last) override {
    First = Last = 0;
    if (!EdAssigned(Ed)) return;
    // The editor finds the bounds for its current line, so asking for them moves that line, and it
    // stays moved.
    Ed->Line = Line;
    Ed->TabBounds(First, Last);
  }
  void SetCurLine(int32_t Line) override {
    if (EdAssigned(Ed)) Ed->Line = Line;
  }
  std::unique_ptr<TStringList> Text() override {
    // The caller gets a list of its own in every case, never null.
    auto L = std::make_unique<TStringList>();
    if (EdAssigned(Ed) && Ed->Memo)
      for (const std::string& S : Ed->Memo->Lines()) L->Add(S);
    return L;
  }
  void SetText(const TStringList& Text) override {
    if (!EdAssigned(Ed) || !Ed->Memo) return;
    std::vector<std::string> V;
    for (int i = 0; i < Text.Count(); ++i) V.push_back(Text[i]);
    Ed->EditLines(V);
  }
  void InsertAtCurLine(const TStringList& Lines) override {
    if (EdAssigned(Ed)) Ed->SLImport(&Lines, false);
  }
  bool ColStat(TCalcStat& S) override {
    TEdColStat E;
    if (!EdAssigned(Ed) || !Ed->ColStat(E)) return false;
    // S is written only after the editor has delivered its statistics, and is reset first so that
    // no value of an earlier column survives.
    S = TCalcStat();
    S.Col = E.Col;
    S.N = E.N;
    S.Min = E.Min, S.Max = E.Max, S.Mean = E.Mean;
    S.MeanAbsDiff = E.MeanAbsStep, S.MeanSqDiff = E.RmsStep;
    S.A = E.SlopeYX, S.B = E.InterYX, S.AY = E.SlopeXY, S.BY = E.InterXY;
    S.mR = E.ErrCorr, S.mA = E.ErrSlope, S.mB = E.ErrInter;
    S.MeanX = E.MeanX, S.MeanY = E.MeanY, S.RmsX = E.SigmaX, S.RmsY = E.SigmaY;
    S.Rxy = E.Corr, S.Rx2y = E.QuadCorr, S.A2 = E.QA, S.B2 = E.QB, S.C2 = E.QC;
    S.Sxx = E.VarA, S.Syy = E.VarB, S.Sxy = E.Cov;
    return true;
  }
  // Hiding holds back the memo's updates and showing releases them, so each call with false needs
  // a later one with true.
  void ShowMemo(bool Visible) override {
    if (!EdAssigned(Ed) || !Ed->Memo) return;
    if (Visible) Ed->Memo->EndUpdate();
    else Ed->Memo->BeginUpdate();
  }
  // 0 also when the panel, the field or its value is absent.
  int32_t PanelNX() override { return PanelInt("nX"); }
};

TEdCalcEditor& Editor() {
  // One object for the whole run: the pointer given to the calculator's model stays valid when the
  // window is freed and made again.
  static TEdCalcEditor E;
  return E;
}

void ShowCalc() {
  if (!FCalc) return;
  ShowToolWindow(*FCalc);
  FCalc->raise();
}

}  // namespace

void CreateCalcWindow() {
  if (FCalc) return;
  FCalc = new TFCalc();
  FCalc->Model.Ed = &Editor();
  // Looks up FPict at each call, so the picture window may be made or freed later.
  FCalc->Model.PictVisible = [] { return FPict && FPict->State().W.Visible(); };
}

void FreeCalcWindow() {
  delete FCalc;
  // The links test FCalc before use, and CreateCalcWindow makes a new window only when it is null.
  FCalc = nullptr;
}

// The links read FCalc and Corvesta when called, not now, so they can be installed before either
// window exists.
void InstallCalcLinks() {
  mainlinks::THooks& H = mainlinks::Hooks();
  H.ShowCalculator.Install([] { ShowCalc(); });
  H.CalcRegression.Install([] {
    if (FCalc) FCalc->Model.btRegressClick();
  });
  TPlotServices& S = Plotting();
  S.ShowCalcStat = [](const TCalcStat& St) {
    // Shows the window first, then fills it; without a calculator both steps do nothing.
    ShowCalc();
    if (FCalc) FCalc->Model.ShowStat(6, St);
  };
  // the picture tool's "+G": the Graf tab's table plotting as the tool starts it
  S.PlayGraphic = [] {
    if (Corvesta) Corvesta->GrafTab().PlayGraphic(TPlaySource::Tool);
  };
  // the Graf tab's "Oper": the plotter's formula commands
  graf::AddModifPic() = [](TPLOTTER& P, const std::string& Command, bool ToX, bool ToY) {
    // Success is judged by the number of graphs: 3 before and 4 after is true, while a command
    // that adds none returns false.
    const int32_t before = P.GraphCount();
    AddModifPic(P, Command, ToX, ToY, 0);
    return P.GraphCount() > before;
  };
  S.ShowPage = [](const std::string& Page) {
    if (!Corvesta) return;
    Corvesta->show();
    Corvesta->ShowPage(Page);
  };
  S.FilmFile = [](const std::string& Title, std::string& Err) -> std::string {
    try {
      return cvDirListFile("CORA", "GIF", Title);
    } catch (const std::exception& E) {
      // The failure goes back as text in Err with an empty file name, so the caller has to look at
      // Err.
      Err = E.what();
      return std::string();
    }
  };
  S.RunJob = [](const std::string& Name, std::function<void(TJob&)> Work,
                std::function<void(TJob&)> Done) {
    // Without the main window neither Work nor Done runs. Work receives the job alone; a job that
    // needs its own data module goes through StartDBJob.
    if (!Corvesta) return;
    Corvesta->Jobs.Start(std::make_shared<TJob>(Name), std::move(Work), std::move(Done));
  };
}
