/*
 * Drives a Zeeman-pattern run from the tab's buttons and edits the character format of a rich
 * edit's selection. The three run buttons meet in btZeeTestClick: it reads the form, starts a job
 * and leaves the drawing to the job's completion, which paints the panels into the picture
 * window's buffer. The job and its completion share one result object, while ZeeHFSdLamSet carries
 * a one-shot request from the button that sets it into the next click. The format buttons are thin
 * calls to the rich routines, which read the selection's present format and write back a changed
 * one.
 */
#include "mainwindow/TabZee.h"

#include <QApplication>
#include <QTextCharFormat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/cvApp.h"
#include "app/cvDirs.h"
#include "app/qt/QtJobRunner.h"
#include "foundation/cvColor.h"
#include "foundation/cvFile.h"
#include "foundation/cvLit.h"
#include "foundation/cvSayer.h"
#include "foundation/cvStr.h"
#include "mainwindow/Corvesta.h"
#include "mainwindow/FormCells.h"
#include "platform/Dialogs.h"
#include "platform/qt/RichEdit.h"
#include "plotting/cvGRAD.h"
#include "plotting/qt/cvFPict.h"
#include "plotting/qt/cvPictWindows.h"
#include "synthesis/pictures/cvZeeTest.h"

// ---------------------------------------------------------------- selection routines

namespace rich {

// One attribute value is read and its opposite is set on the whole selection, so a selection of
// mixed text is uniform after one click.
void ToggleBold(platform::TRichEdit& R) { R.SetSelBold(!R.SelFormat().Bold); }
void ToggleItalic(platform::TRichEdit& R) { R.SetSelItalic(!R.SelFormat().Italic); }
void ToggleUnderline(platform::TRichEdit& R) { R.SetSelUnderline(!R.SelFormat().Underline); }

void SelSizeInc(platform::TRichEdit& R) { R.SetSelSize(std::abs(R.SelFormat().Size) + 1); }
void SelSizeDec(platform::TRichEdit& R) { R.SetSelSize(std::abs(R.SelFormat().Size) - 1); }

void SelToggleSymbol(platform::TRichEdit& R) {
  if (R.SelFormat().Name == "Symbol")
    R.SetSelFontName(R.OwnFontName());
  else
    R.SetSelFontName("Symbol");
}

// Only the fields SelFormat supplies vary in the report; the remaining record fields are written
// as constants. Items are joined with CR LF and no line break follows the last one.
std::string FormatReport(const platform::TRichEdit& R) {
  const platform::TRichCharFormat f = R.SelFormat();
  // the selection's format as a rich edit's character-format record (CHARFORMAT2, 84 bytes):
  // the mask names what the record holds, the effects the styles set
  constexpr uint32_t kBold = 0x1, kItalic = 0x2, kUnderline = 0x4, kStrikeOut = 0x8,
                     kSubscript = 0x10000, kSuperscript = 0x20000;
  // The mask is the same for every selection and prints as EC43000F; only the effects tell which
  // styles are on.
  constexpr uint32_t kMask = kBold | kItalic | kUnderline | kStrikeOut | kSubscript | kSuperscript |
                             0x80000000u /* size */ | 0x40000000u /* colour */ |
                             0x20000000u /* face */ | 0x08000000u /* charset */ |
                             0x04000000u /* back colour */ | 0x00400000u /* weight */;
  // Bold, underlined superscript text gives 0x1 + 0x4 + 0x20000, printed as 00020005.
  uint32_t effects = 0;
  if (f.Bold) effects |= kBold;
  if (f.Italic) effects |= kItalic;
  if (f.Underline) effects |= kUnderline;
  if (f.StrikeOut) effects |= kStrikeOut;
  if (f.VAlign == 1) effects |= kSubscript;
  if (f.VAlign == 2) effects |= kSuperscript;
  const int32_t charset = 204;  // the program's texts: code page 1251
  auto hex = [](uint32_t V) {
    // Eight hexadecimal digits and the terminating null.
    char b[9];
    std::snprintf(b, sizeof b, "%08X", V);
    return std::string(b);
  };
  // Sizes are in points. Size 12 gives Height -16 (12 * 96 / 72 pixels at 96 dpi, negative as in a
  // font record) and yHeight 240 (twips, 20 to the point).
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"SelLength=", IntStr(R.SelLength())},
      {"SelStart=", IntStr(R.SelStart())},
      {"Name=", f.Name},
      {"CharSet=", IntStr(charset)},
      {"Height=", IntStr(-static_cast<int32_t>(std::lround(f.Size * 96.0 / 72)))},
      {"Size=", IntStr(f.Size)},
      {"InstanceSize=", IntStr(static_cast<int32_t>(sizeof(platform::TRichCharFormat)))},
      {"Color=", ColorName(f.Color)},
      {"---------------------", ""},
      {"FaceName=", f.Name},
      {"cbSize=", "84"},
      {"dwMask=", hex(kMask)},
      {"dwEffects=", hex(effects)},
      {"yHeight=", IntStr(f.Size * 20)},
      {"yOffset=", "0"},
      {"bCharSet=", IntStr(charset)},
      {"PitchAndFamily=", "0"},
      {"TextColor=", ColorName(f.Color)},
      {"BackColor=", ColorName(f.BackColor)},
      {"wWeight=", IntStr(f.Weight)},
      {"sSpacing=", "0"},
      {"lid=", "0"},
      {"dwReserved=", "0"},
      {"sStyle=", "0"},
      {"wKerning=", "0"},
      {"bUnderlineType=", f.Underline ? "1" : "0"},
      {"bAnimation=", "0"},
      {"bRevAuthor=", "0"},
      {"bReserved1=", "0"}};
  std::string r;
  for (const auto& [k, v] : lines) r += (r.empty() ? "" : "\r\n") + k + v;
  return r;
}

platform::TRichEdit* Focused() {
  // The cast of a null pointer is null too, so having no focused widget at all also gives nullptr.
  return dynamic_cast<platform::TRichEdit*>(QApplication::focusWidget());
}

}  // namespace rich

// ---------------------------------------------------------------- the tab

void TTabZee::RegisterHandlers(platform::THandlerRegistry& H) {
  TFormTab::RegisterHandlers(H);
  CV_HANDLER(H, btZeeTestClick);
  CV_HANDLER(H, btSetZeePictSizeClick);
  CV_HANDLER(H, btSetHFSdLamClick);
  CV_HANDLER(H, btRTFboldClick);
  CV_HANDLER(H, btRTFitalicClick);
  CV_HANDLER(H, btRTFunderlineClick);
  CV_HANDLER(H, btRTFincSizeClick);
  CV_HANDLER(H, btRTFdecSizeClick);
  CV_HANDLER(H, btRTFgreekClick);
  CV_HANDLER(H, btRTFcourierClick);
  CV_HANDLER(H, btRTFsubscriptClick);
  CV_HANDLER(H, btRTFsuperscriptClick);
  CV_HANDLER(H, btRTFreportClick);
  CV_HANDLER(H, btFontDialogClick);
}

void TTabZee::Show() {
  Shell.TabControlsSetDirs();
  Shell.UpDateButtons();
}

void TTabZee::btZeeTestClick(TSender) {
  double dlam = 0;
  // The field is read only when the flag is set; otherwise, or when its text is no number, dlam
  // stays 0 and the half window is not taken from the form.
  if (ZeeHFSdLamSet && !formcells::ReadReal(edHFSdLam->Text(), dlam)) dlam = 0;
  // Cleared before the window check, so the request is used up even when the click ends on the
  // next line.
  ZeeHFSdLamSet = false;
  if (!FPict) return;
  FPict->ShowWindow();
  // the layout fields as the test reads them (a bad one becomes "4")
  std::string inRow = edZeeInRow->Text(), rows = edZeeInColumn->Text(), pen = edLineThickness->Text();
  // ZeeLayoutField may change the text it is given, which is why the texts are copied first and
  // written back below: the form then shows what is really used. The numbers are captured by
  // value, so editing the fields during the run does not alter the drawing.
  const int32_t r1 = ZeeLayoutField(inRow), r2 = ZeeLayoutField(rows), r3 = ZeeLayoutField(pen);
  edZeeInRow->SetText(inRow);
  edZeeInColumn->SetText(rows);
  edLineThickness->SetText(pen);
  cvDirs->CheckByTPL("ZEE", "CTRL");
  const std::string ctrl = cvDirList("ZEE", "CTRL"), res = cvDirList("ZEE", "RES");
  ForceFileDir(res);
  // Shared ownership keeps the result and the flag alive after this method returns; the job fills
  // them and the completion reads them.
  auto out = std::make_shared<TZeeTestResult>();
  // Stays false unless ZeeTestRun reports success, so the completion does not copy a half window
  // from an unfilled result.
  auto ran = std::make_shared<bool>(false);
  auto job = std::make_shared<TJob>("ZeeTest");
  Shell.StartDBJob(
      job,
      [ctrl, res, dlam, out, ran](TJob& J, TDM&) { *ran = ZeeTestRun(J, ctrl, res, dlam, *out); },
      [this, out, ran, r1, r2, r3](TJob& J) {
        Shell.UpDateButtons();  // the result file's button once the file is there
        // the half window the test used (the control file's, or the one set)
        if (*ran) edHFSdLam->SetText(ShortSt(5, out->HfsMax));
        // FPict is tested again because the job ends well after the check at the start of the
        // click.
        if (J.State() != TJobState::Done || !FPict) return;
        // the patterns take the picture window: the plotter stops drawing its graphs there
        FPict->State().StopPlotter();
        FPict->State().ZEE = true;
        FPict->SyncSize();
        TGRAF G;
        ZeeTestDraw(G, FPict->Buffer().Canvas(), *out, r1, r2, r3);
        ZeePanelsDrawn = static_cast<int32_t>(out->Panels.size());
        // The panels were drawn into the buffer; this only schedules the repaint that brings them
        // to the screen.
        FPict->update();
      },
      false);
}

void TTabZee::btSetZeePictSizeClick(TSender E) {
  int32_t w = 0, h = 0;
  // Both fields must hold integers, or neither the size nor the test is touched.
  if (!formcells::ReadInt(edFPictW->Text(), w) || !formcells::ReadInt(edFPictH->Text(), h)) return;
  if (!FPict) return;
  FPict->ShowWindow();
  // The size has to be set before the test is started, since the panels are drawn to the window as
  // it then is.
  FPict->State().SetPictSize(w, h);
  btZeeTestClick(E);
}

void TTabZee::btSetHFSdLamClick(TSender E) {
  // Must precede the call, which reads and clears the flag at once.
  ZeeHFSdLamSet = true;
  btZeeTestClick(E);
}

void TTabZee::btRTFboldClick(TSender) { rich::ToggleBold(*RTF); }
void TTabZee::btRTFitalicClick(TSender) { rich::ToggleItalic(*RTF); }
void TTabZee::btRTFunderlineClick(TSender) { rich::ToggleUnderline(*RTF); }
void TTabZee::btRTFincSizeClick(TSender) { rich::SelSizeInc(*RTF); }
void TTabZee::btRTFdecSizeClick(TSender) { rich::SelSizeDec(*RTF); }
void TTabZee::btRTFgreekClick(TSender) { rich::SelToggleSymbol(*RTF); }
void TTabZee::btRTFcourierClick(TSender) { RTF->SetSelFontName("Courier"); }
// Codes 1 and 2 are the ones FormatReport turns into subscript and superscript. These buttons set
// the alignment and do not toggle it.
void TTabZee::btRTFsubscriptClick(TSender) { RTF->SetSelVAlign(1); }
void TTabZee::btRTFsuperscriptClick(TSender) { RTF->SetSelVAlign(2); }

void TTabZee::btRTFreportClick(TSender) { WARNAbs(rich::FormatReport(*RTF)); }

void TTabZee::btFontDialogClick(TSender) {
  const platform::TRichCharFormat f = RTF->SelFormat();
  platform::TFontDialog D;
  D.Font.Name = f.Name;
  D.Font.Size = f.Size;
  D.Font.Color = f.Color;
  // Four separate booleans are packed into one bit set for the dialog and taken apart again after
  // it.
  D.Font.Style = static_cast<uint8_t>((f.Bold ? platform::fsBold : 0) | (f.Italic ? platform::fsItalic : 0) |
                                      (f.Underline ? platform::fsUnderline : 0) |
                                      (f.StrikeOut ? platform::fsStrikeOut : 0));
  D.Execute();  // a cancel leaves the font it opened with, which is applied all the same
  RTF->SetSelFontName(D.Font.Name);
  RTF->SetSelSize(D.Font.Size);
  RTF->SetSelColor(D.Font.Color);
  RTF->SetSelBold(D.Font.Style & platform::fsBold);
  RTF->SetSelItalic(D.Font.Style & platform::fsItalic);
  RTF->SetSelUnderline(D.Font.Style & platform::fsUnderline);
  // The strike-out goes through Qt's merge: the format holds this one property, so the others of
  // the selection are kept.
  QTextCharFormat strike;
  strike.setFontStrikeOut(D.Font.Style & platform::fsStrikeOut);
  RTF->mergeCurrentCharFormat(strike);
}
