/*
 * Gives callers one access point to the main window and supplies the default behaviour of the
 * links. MainWindowLink hands out the installed link or a static neutral one, so callers need no
 * null test. The defaults for text, item index, pages and focus look their control up through the
 * virtual Control, so a link that overrides Control redirects them as well.
 */
#include "app/cvWinLink.h"

#include "app/cvCtrlUtil.h"
#include "app/cvGLib.h"
#include "foundation/cvLink.h"
#include "platform/Controls.h"

namespace {

TMainWindowLink NeutralLink;
TMainWindowLink* Installed = nullptr;

}  // namespace

TMainWindowLink& MainWindowLink() { return Installed ? *Installed : NeutralLink; }

// Only the pointer is kept, so a link must be replaced or removed here before it is destroyed. The
// returned one lets a caller put the earlier link back.
TMainWindowLink* SetMainWindowLink(TMainWindowLink* Link) {
  TMainWindowLink* Old = Installed;
  Installed = Link;
  return Old;
}

platform::TControl* TMainWindowLink::Control(const std::string& Name) {
  return FormComponentByName(Form(), Name);
}

bool TMainWindowLink::WndWithin(platform::TControl* Wnd, const std::string& Name) {
  // Tested before the name is looked up, so a null Wnd is inside even when no control has that
  // name.
  if (!Wnd) return true;
  const platform::TControl* Target = Name.empty() ? Form() : Control(Name);
  if (!Target) return false;
  for (const platform::TControl* C = Wnd; C; C = C->Parent())
    if (C == Target) return true;
  return false;
}

std::string TMainWindowLink::ActivePageName() {
  platform::TControl* PC = Control("PageControl");
  // No page control and no active page both end in an empty name.
  platform::TControl* P = PC ? PC->ActivePage() : nullptr;
  return P ? P->Name() : std::string();
}

void TMainWindowLink::ShowPage(const std::string& Name) { ShowPageByName(Control("PageControl"), Name); }

void TMainWindowLink::FocusControl(const std::string& Name) {
  if (platform::TControl* C = Control(Name)) C->SetFocus();
}

std::string TMainWindowLink::ControlText(const std::string& Name) {
  platform::TControl* C = Control(Name);
  return C ? C->Text() : std::string();
}

void TMainWindowLink::SetControlText(const std::string& Name, const std::string& Text) {
  if (platform::TControl* C = Control(Name)) C->SetText(Text);
}

int32_t TMainWindowLink::ItemIndex(const std::string& Name) {
  platform::TControl* C = Control(Name);
  // -1 is also the usual index for no selection, so a caller cannot tell a missing control from an
  // empty choice.
  return C ? C->ItemIndex() : -1;
}

void TMainWindowLink::SetItemIndex(const std::string& Name, int32_t Index) {
  if (platform::TControl* C = Control(Name)) C->SetItemIndex(Index);
}

void TMainWindowLink::DbgWheelUp() { cvlink::NotAvailable("TCorvesta.DbgWheelUp"); }
void TMainWindowLink::DbgWheelDown() { cvlink::NotAvailable("TCorvesta.DbgWheelDown"); }
void TMainWindowLink::EdTuneListShow() { cvlink::NotAvailable("TCorvesta.EdTuneListShow"); }
void TMainWindowLink::EdTuneListHide() { cvlink::NotAvailable("TCorvesta.EdTuneListHide"); }
void TMainWindowLink::RichSelSizeDec() { cvlink::NotAvailable("TCorvesta.RichSelSizeDec"); }
void TMainWindowLink::RichSelSizeInc() { cvlink::NotAvailable("TCorvesta.RichSelSizeInc"); }
void TMainWindowLink::RichSelToggleSymbol() {
  cvlink::NotAvailable("TCorvesta.RichSelToggleSymbol");
}

// ---------------------------------------------------------------- the tabs' links

bool TGIFTabLink::PointInPanelGIF() {
  // The rectangle is asked for at each call, so a moved panel or a newly installed link counts at
  // once. An empty one means the panel is unknown, and the cursor is then not over it.
  const TRect R = MainWindowLink().ScreenRect("PanelGIF");
  return !R.IsEmpty() && PointInRect(R, platform::CursorScreenPos());
}

void TGIFTabLink::GIFOrigXInc() { cvlink::NotAvailable("TCorvesta.GIFOrigXInc"); }
void TGIFTabLink::GIFOrigYInc() { cvlink::NotAvailable("TCorvesta.GIFOrigYInc"); }
void TGIFTabLink::GIFOrigXDec() { cvlink::NotAvailable("TCorvesta.GIFOrigXDec"); }
void TGIFTabLink::GIFOrigYDec() { cvlink::NotAvailable("TCorvesta.GIFOrigYDec"); }
void TGIFTabLink::CurrentMove() { cvlink::NotAvailable("TCorvesta.CurrentMove"); }
void TGIFTabLink::DrawGIFGuideLines() { cvlink::NotAvailable("TCorvesta.DrawGIFGuideLines"); }
void TUnnoTabLink::UnnoPagePrev() { cvlink::NotAvailable("TCorvesta.UnnoPagePrev"); }
void TUnnoTabLink::UnnoPageNext() { cvlink::NotAvailable("TCorvesta.UnnoPageNext"); }
