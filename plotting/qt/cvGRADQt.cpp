// The device's Qt side.
#include "plotting/qt/cvGRADQt.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <memory>

#include "foundation/cvTempCopy.h"
#include "platform/qt/QtCanvas.h"
#include "plotting/cvGRAD.h"

void InstallPlottingQt() {
  platform::InstallQtGraphics();
  QFont::insertSubstitution("Arial", "Liberation Sans");
  Plotting().ScreenSize = [] {
    const QScreen* S = QGuiApplication::primaryScreen();
    if (!S) return std::pair<int32_t, int32_t>(1920, 1080);
    const QSize Z = S->size();
    return std::pair<int32_t, int32_t>(Z.width(), Z.height());
  };
}

// The PNG is encoded in memory first, so a failed encoding returns false before the file is
// touched.
bool SaveBitmapPng(const platform::TBitmap& Bitmap, const std::string& FileName) {
  const QImage View = platform::QtImageView(Bitmap);
  QByteArray Bytes;
  QBuffer Buf(&Bytes);
  if (!Buf.open(QIODevice::WriteOnly) || !View.save(&Buf, "PNG")) return false;
  // through a copy renamed at the end: a failed or killed save leaves the earlier picture
  return WriteFileBytes(FileName, Bytes.constData(), static_cast<size_t>(Bytes.size()));
}

namespace {

// One printer page being drawn: the painter on the printer and the canvas over it.
struct TPrinterPage {
  QPainter Painter;
  std::unique_ptr<platform::QtCanvasPainter> Canvas;

  bool Begin(QPrinter& Printer) {
    Printer.setResolution(600);
    const QRect Page = Printer.pageLayout().paintRectPixels(600);
    if (!Painter.begin(&Printer)) return false;
    // Device units of 1/600 inch whatever resolution the printer settled on.
    const double Dpi = Printer.resolution();
    // The painter's units follow the printer's real resolution: if it settles on 1200, the scale
    // is 2 and 600 canvas units still measure one inch.
    if (Dpi > 0 && Dpi != 600) Painter.scale(Dpi / 600, Dpi / 600);
    Canvas = std::make_unique<platform::QtCanvasPainter>(Painter, Page.width(), Page.height());
    Canvas->Canvas().Font.PixelsPerInch = 600;
    return true;
  }
  bool End() {
    // The canvas was built over Painter, so it is dropped before the painter ends.
    Canvas.reset();
    return Painter.end();
  }
};

// The printer is not owned and must outlive its use here; the page stays open between the
// PrinterBegin and PrinterEnd calls.
QPrinter* DevicePrinter = nullptr;
std::unique_ptr<TPrinterPage> DevicePage;

}  // namespace

bool PrintPage(QPrinter& Printer, const std::function<void(platform::TCanvas&)>& Draw) {
  TPrinterPage Page;
  if (!Page.Begin(Printer)) return false;
  Draw(Page.Canvas->Canvas());
  return Page.End();
}

void SetDevicePrinter(QPrinter* Printer) {
  DevicePrinter = Printer;
  Plotting().PrinterBegin = [] () -> platform::TCanvas* {
    if (!DevicePrinter) return nullptr;
    if (DevicePage) DevicePage->End();  // a page left open is closed first
    DevicePage = std::make_unique<TPrinterPage>();
    if (!DevicePage->Begin(*DevicePrinter)) {
      // Dropping the page that failed to start makes a following PrinterEnd return false instead
      // of ending it.
      DevicePage.reset();
      return nullptr;
    }
    // The page owns this canvas, so the pointer holds only until PrinterEnd or the next
    // PrinterBegin.
    return &DevicePage->Canvas->Canvas();
  };
  Plotting().PrinterEnd = [] {
    if (!DevicePage) return false;
    const bool Ok = DevicePage->End();
    DevicePage.reset();
    return Ok;
  };
}

TGrafView::TGrafView(QWidget* Parent) : QWidget(Parent) {
  // Qt does not clear the background before painting, so paintEvent has to cover the whole widget;
  // SyncSize keeps the buffer as large as the widget for that.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGrafView::SyncSize() {
  // The buffer is left alone when the size already matches, so repeated calls cost nothing.
  if (Buffer_.Width() != width() || Buffer_.Height() != height())
    Buffer_.SetSize(width(), height());
}

void TGrafView::paintEvent(QPaintEvent*) {
  QPainter P(this);
  platform::QtCanvasPainter C(P, width(), height());
  C.Canvas().Draw(0, 0, Buffer_);
}

void TGrafView::resizeEvent(QResizeEvent*) { SyncSize(); }
