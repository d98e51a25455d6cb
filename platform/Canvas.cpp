/*
 * Draws rectangles, patterns, lines, polygons, text and images either into the rows of a TBitmap
 * or through a TCanvasPainter. A drawing call cuts its area to ClipRect, resolves its colours with
 * ColorToRGB and then takes one of two ways: with a painter it hands the work over and returns,
 * otherwise it writes pixels itself and reports the touched area through Changed. OnChanged
 * therefore fires only for canvases that draw on a bitmap. Text is measured and, on bitmaps, drawn
 * by one replaceable renderer shared by all canvases, with a fixed-cell renderer as the default.
 * Bitmap pixels are allocated late, so a bitmap can be resized before its first use without
 * copying anything.
 */
#include "platform/Canvas.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
FixedCellRenderer DefaultRenderer;
// Not owned: whoever sets a renderer keeps it alive while it is in place. nullptr selects
// DefaultRenderer.
TextRenderer* Renderer = nullptr;
ScreenWidthService ScreenService;

// Rectangles are half-open. Without overlap the result is collapsed to zero size instead of being
// left inverted: columns 0..10 and 20..30 give Left 20, Right 10, and Right is raised to 20. Loops
// from Left to Right then do not run.
TRect Intersect(const TRect& A, const TRect& B) {
  TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
  if (R.Right < R.Left) R.Right = R.Left;
  if (R.Bottom < R.Top) R.Bottom = R.Top;
  return R;
}

// Pixel value in the byte order of the rows.
inline void PutPixel(uint8_t* P, uint32_t C) {
  // Only three bytes are written. In a 32-bit row the fourth byte keeps what it had.
  P[0] = BlueOf(C);
  P[1] = GreenOf(C);
  P[2] = RedOf(C);
}
}  // namespace

uint32_t ColorToRGB(uint32_t Color) {
  // A top byte of 0xFF marks a system colour whose index is in the low byte. These are mapped to a
  // fixed palette, so the picture does not depend on the desktop's settings.
  if ((Color >> 24) == 0xFF) {
    switch (Color & 0xFF) {
      case 5:  // window
      case 14:  // highlight text
      case 0x18:  // info background
        return Color == clInfoBk ? 0xE1FFFF : 0xFFFFFF;
      case 8:   // window text
      case 7:   // menu text
      case 9:   // caption text
      case 0x12:  // button text
      case 0x17:  // info text
        return 0x000000;
      case 13:  // highlight
        return 0xD77800;
      case 0x10:  // button shadow
      case 0x11:  // grey text
        return 0x808080;
      default:
        // An index without a case of its own gets this light grey.
        return 0xF0F0F0;
    }
  }
  // Must come before the mask below, which would turn these two markers into ordinary colours.
  if (Color == clNone || Color == clDefault) return 0xFFFFFF;
  return Color & 0xFFFFFF;
}

// Returns the previous pointer so that a caller can put it back. It is nullptr when the default
// was in use, and passing that nullptr restores the default.
TextRenderer* SetTextRenderer(TextRenderer* R) {
  TextRenderer* Old = Renderer;
  Renderer = R;
  return Old;
}

TextRenderer& CurrentTextRenderer() { return Renderer ? *Renderer : DefaultRenderer; }

int32_t ScreenWidth() { return ScreenService ? ScreenService() : 2560; }

// The old service is moved out before the new one is stored, so the caller can reinstall it later.
// An empty service brings back the fixed width of ScreenWidth.
ScreenWidthService SetScreenWidthService(ScreenWidthService Service) {
  ScreenWidthService Old = std::move(ScreenService);
  ScreenService = std::move(Service);
  return Old;
}

int32_t FontPixelHeight(int32_t Size) { return FontPixelHeight(Size, 96); }

int32_t FontPixelHeight(int32_t Size, int32_t PixelsPerInch) {
  // MulDiv rounding of Size * PixelsPerInch / 72.
  int64_t N = static_cast<int64_t>(std::abs(Size)) * std::max(1, PixelsPerInch);
  // Adding half the divisor rounds to the nearest pixel: size 10 at 96 per inch gives 960, and
  // (960 + 36) / 72 = 13. The product is 64-bit so that a large size cannot overflow it.
  return static_cast<int32_t>((N + 36) / 72);
}

// ---- fixed-cell renderer ----

int32_t FixedCellRenderer::CellHeight(const TFont& Font) {
  return std::max<int32_t>(1, FontPixelHeight(Font.Size, Font.PixelsPerInch));
}

int32_t FixedCellRenderer::CellWidth(const TFont& Font) {
  // Integer arithmetic, cut downwards: a cell 13 high is 13 * 3 / 5 = 7 wide. The lower limit of 1
  // keeps tiny fonts from measuring as zero.
  return std::max<int32_t>(1, CellHeight(Font) * 3 / 5);
}

int32_t FixedCellRenderer::TextWidth(const TFont& Font, const std::string& Text) {
  // Counts bytes, not characters, so a multi-byte character takes several cells. DrawText advances
  // by the same rule, which keeps measured and drawn widths equal.
  return CellWidth(Font) * static_cast<int32_t>(Text.size());
}

int32_t FixedCellRenderer::TextHeight(const TFont& Font, const std::string&) {
  return CellHeight(Font);
}

void FixedCellRenderer::DrawText(TBitmap& Target, const TRect& Clip, int32_t X, int32_t Y,
                                 const TFont& Font, const std::string& Text) {
  const int32_t W = CellWidth(Font), H = CellHeight(Font);
  const uint32_t C = ColorToRGB(Font.Color);
  // SetPixel would ignore pixels outside the bitmap, but cutting to it here also keeps the loops
  // short for text that lies mostly outside.
  const TRect Area = Intersect(Clip, TRect{0, 0, Target.Width(), Target.Height()});
  for (size_t i = 0; i < Text.size(); ++i) {
    // The cast matters: with a signed char, bytes above 127 would be negative and be skipped like
    // blanks. A skipped byte still takes up its cell.
    if (static_cast<unsigned char>(Text[i]) <= 32) continue;
    // Each glyph is a solid block one pixel smaller than its cell on every side, so neighbours
    // stay apart: a cell 7 wide shows 5 columns.
    TRect Cell{X + static_cast<int32_t>(i) * W + 1, Y + 1,
               X + static_cast<int32_t>(i + 1) * W - 1, Y + H - 1};
    Cell = Intersect(Cell, Area);
    for (int32_t y = Cell.Top; y < Cell.Bottom; ++y)
      for (int32_t x = Cell.Left; x < Cell.Right; ++x) Target.SetPixel(x, y, C);
  }
}

// ---- bitmap ----

TBitmap::TBitmap(int32_t Width, int32_t Height, int32_t PixelBits)
    : Bits_(PixelBits == 32 ? 32 : 24), Canvas_(std::make_unique<TCanvas>(*this)) {
  SetSize(Width, Height);
}

// The copy gets a canvas of its own, bound to itself; sharing the other's would draw into the
// wrong bitmap. Font, brush and pen are carried over, but not the pen position, the clip or
// OnChanged.
TBitmap::TBitmap(const TBitmap& Other)
    : Width_(Other.Width_),
      Height_(Other.Height_),
      Bits_(Other.Bits_),
      RowSize_(Other.RowSize_),
      Pending_(Other.Pending_),
      Data_(Other.Data_),
      Canvas_(std::make_unique<TCanvas>(*this)) {
  Canvas_->Font = Other.Canvas_->Font;
  Canvas_->Brush = Other.Canvas_->Brush;
  Canvas_->Pen = Other.Canvas_->Pen;
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int32_t Width, int32_t Height) {
  Width = std::max(0, Width);
  Height = std::max(0, Height);
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes take 15, stored as 16.
  const int32_t NewRow = (Width * BytesPerPixel() + 3) / 4 * 4;
  if (Pending_ || Data_.empty()) {
    // nothing drawn yet: the new pixels are made white when first used
    Data_.clear();
    Width_ = Width;
    Height_ = Height;
    RowSize_ = NewRow;
    // A bitmap without area has nothing to make, so it is not pending and its data stay empty.
    Pending_ = static_cast<size_t>(NewRow) * Height > 0;
    return;
  }
  // From here on there are pixels to keep. The new area starts white, with the fourth byte of
  // 32-bit pixels at 0 as in MakePixels.
  std::vector<uint8_t> NewData(static_cast<size_t>(NewRow) * Height, 0xFF);
  if (Bits_ == 32)
    for (size_t i = 3; i < NewData.size(); i += 4) NewData[i] = 0;
  // The common top left part is kept. It is copied row by row because the old and new row sizes
  // can differ.
  const int32_t CopyRows = std::min(Height, Height_);
  const int32_t CopyBytes = std::min(Width, Width_) * BytesPerPixel();
  for (int32_t y = 0; y < CopyRows; ++y)
    std::copy_n(Data_.data() + static_cast<size_t>(y) * RowSize_, CopyBytes,
                NewData.data() + static_cast<size_t>(y) * NewRow);
  Data_ = std::move(NewData);
  Width_ = Width;
  Height_ = Height;
  RowSize_ = NewRow;
}

// Const although it fills Data_ and clears Pending_, so the pixels can also be made through a
// const bitmap.
void TBitmap::MakePixels() const {
  Data_.assign(static_cast<size_t>(RowSize_) * Height_, 0xFF);
  if (Bits_ == 32)
    for (size_t i = 3; i < Data_.size(); i += 4) Data_[i] = 0;
  Pending_ = false;
}

uint32_t TBitmap::Pixel(int32_t X, int32_t Y) const {
  // The value for a point outside differs from white, which is 0xFFFFFF.
  if (!Contains(X, Y)) return 0xFFFFFFFF;
  const uint8_t* P = ScanLine(Y) + static_cast<size_t>(X) * BytesPerPixel();
  return RGBColor(P[2], P[1], P[0]);
}

// Takes the colour as it is. System colours have to go through ColorToRGB first, as
// TCanvas::SetPixel does.
void TBitmap::SetPixel(int32_t X, int32_t Y, uint32_t Color) {
  if (!Contains(X, Y)) return;
  PutPixel(ScanLine(Y) + static_cast<size_t>(X) * BytesPerPixel(), Color);
}

// ---- canvas ----

TCanvas::TCanvas(TCanvasPainter& Painter) : Painter_(&Painter) {}

TBitmap& TCanvas::Surface() {
  // One empty bitmap shared by all canvases without a surface, so that a reference can be returned
  // in that case too.
  static TBitmap None(0, 0);
  return Surface_ ? *Surface_ : None;
}

TRect TCanvas::Bounds() const {
  if (Painter_) return Painter_->Bounds();
  return TRect{0, 0, Surface_->Width(), Surface_->Height()};
}

// The clip is stored as given and cut to the bounds at each call, so it stays right when the
// bitmap is resized after SetClipRect.
TRect TCanvas::ClipRect() const { return ClipSet_ ? Intersect(Clip_, Bounds()) : Bounds(); }

void TCanvas::SetClipRect(const TRect& R) {
  ClipSet_ = true;
  Clip_ = R;
  // The clip fields are set first because ClipRect reads them. The painter is given the clip
  // already cut to the bounds.
  if (Painter_) Painter_->SetClip(ClipRect());
}

void TCanvas::ResetClip() {
  ClipSet_ = false;
  if (Painter_) Painter_->SetClip(Bounds());
}

void TCanvas::Changed(const TRect& R) {
  if (OnChanged && !R.IsEmpty()) OnChanged(R);
}

// The clip test is the only range check, so Clip must lie within the surface, as a result of
// ClipRect does. RGB must already be resolved.
inline void TCanvas::Put(int32_t X, int32_t Y, uint32_t RGB, const TRect& Clip) {
  if (X < Clip.Left || X >= Clip.Right || Y < Clip.Top || Y >= Clip.Bottom) return;
  PutPixel(Surface_->ScanLine(Y) + static_cast<size_t>(X) * Surface_->BytesPerPixel(), RGB);
}

void TCanvas::FillRect(const TRect& R) {
  if (Brush.Style == TBrushStyle::Clear) return;
  const TRect A = Intersect(R, ClipRect());
  if (A.IsEmpty()) return;
  const uint32_t C = ColorToRGB(Brush.Color);
  if (Painter_) {
    Painter_->FillRect(A, C);
    return;
  }
  const int32_t Bpp = Surface_->BytesPerPixel();
  for (int32_t y = A.Top; y < A.Bottom; ++y) {
    uint8_t* P = Surface_->ScanLine(y) + static_cast<size_t>(A.Left) * Bpp;
    for (int32_t x = A.Left; x < A.Right; ++x, P += Bpp) PutPixel(P, C);
  }
  Changed(A);
}

// Bit x & 7 of Rows[y & 7] picks the colour, the lowest bit being leftmost: column 10 uses bit 2.
// The indices are surface coordinates, so adjoining fills continue one pattern without a seam. The
// brush plays no part.
void TCanvas::PatternFill(const TRect& R, const uint8_t Rows[8], uint32_t OnColor,
                          uint32_t OffColor) {
  const TRect A = Intersect(R, ClipRect());
  if (A.IsEmpty()) return;
  const uint32_t On = ColorToRGB(OnColor), Off = ColorToRGB(OffColor);
  if (Painter_) {
    // The pattern keeps its grid on the surface: drawn as a bitmap of the rectangle.
    TBitmap B(A.Width(), A.Height());
    for (int32_t y = 0; y < B.Height(); ++y)
      for (int32_t x = 0; x < B.Width(); ++x)
        B.SetPixel(x, y, (Rows[(y + A.Top) & 7] >> ((x + A.Left) & 7)) & 1 ? On : Off);
    Painter_->DrawBitmap(A, B, TRect{0, 0, B.Width(), B.Height()});
    return;
  }
  const int32_t Bpp = Surface_->BytesPerPixel();
  for (int32_t y = A.Top; y < A.Bottom; ++y) {
    uint8_t* P = Surface_->ScanLine(y) + static_cast<size_t>(A.Left) * Bpp;
    const uint8_t Row = Rows[y & 7];
    for (int32_t x = A.Left; x < A.Right; ++x, P += Bpp) PutPixel(P, (Row >> (x & 7)) & 1 ? On : Off);
  }
  Changed(A);
}

void TCanvas::MoveTo(int32_t X, int32_t Y) { PenPos_ = TPoint{X, Y}; }

void TCanvas::LineTo(int32_t X, int32_t Y) {
  const uint32_t C = ColorToRGB(Pen.Color);
  if (Painter_) {
    // The painter sets the end pixel too.
    if (!(PenPos_.X == X && PenPos_.Y == Y)) Painter_->Line(PenPos_.X, PenPos_.Y, X, Y, C);
    PenPos_ = TPoint{X, Y};
    return;
  }
  // Bresenham from the pen position, the end point left out.
  int32_t x0 = PenPos_.X, y0 = PenPos_.Y;
  // dy is held negative, so err balances both axes in one number. From (0,0) to (3,1), dx = 3, dy
  // = -1 and err = 2; the loop sets (0,0), (1,0) and (2,1) and stops at (3,1) without setting it.
  const int32_t dx = std::abs(X - x0), dy = -std::abs(Y - y0);
  const int32_t sx = x0 < X ? 1 : -1, sy = y0 < Y ? 1 : -1;
  int32_t err = dx + dy;
  const TRect Clip = ClipRect();
  // Taken before the loop, which moves x0 and y0. The added 1 makes the box half-open.
  TRect Box{std::min(x0, X), std::min(y0, Y), std::max(x0, X) + 1, std::max(y0, Y) + 1};
  while (!(x0 == X && y0 == Y)) {
    Put(x0, y0, C, Clip);
    // Both tests use this one value; err itself already changes in the first branch.
    const int32_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  PenPos_ = TPoint{X, Y};
  Changed(Intersect(Box, Clip));
}

// Right and Bottom are exclusive, so the frame runs along Right - 1 and Bottom - 1, and the brush
// fills only the inside. Each LineTo leaves out its end pixel, which the next one sets as its
// start. The pen ends at the top left corner.
void TCanvas::Rectangle(const TRect& R) {
  if (R.IsEmpty()) return;
  FillRect(TRect{R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1});
  MoveTo(R.Left, R.Top);
  LineTo(R.Right - 1, R.Top);
  LineTo(R.Right - 1, R.Bottom - 1);
  LineTo(R.Left, R.Bottom - 1);
  LineTo(R.Left, R.Top);
}

void TCanvas::Polygon(std::initializer_list<TPoint> Points) {
  Polygon(Points.begin(), static_cast<int32_t>(Points.size()));
}

// Closes the figure from the last point to the first. Fewer than three points give an outline
// only, and a single point gives one pixel. The pen position is neither used nor moved.
void TCanvas::Polygon(const TPoint* Pt, int32_t N) {
  if (!Pt || N < 1) return;
  const bool Filled = Brush.Style != TBrushStyle::Clear && N >= 3;
  const uint32_t Fill = ColorToRGB(Brush.Color), Outline = ColorToRGB(Pen.Color);
  if (Painter_) {
    Painter_->Polygon(Pt, N, Filled, Fill, Outline);
    return;
  }
  const TRect Clip = ClipRect();
  int32_t y0 = Pt[0].Y, y1 = Pt[0].Y, x0 = Pt[0].X, x1 = Pt[0].X;
  for (int32_t i = 1; i < N; ++i) {
    y0 = std::min(y0, Pt[i].Y);
    y1 = std::max(y1, Pt[i].Y);
    x0 = std::min(x0, Pt[i].X);
    x1 = std::max(x1, Pt[i].X);
  }
  if (Filled) {
    // Pixel centres inside the polygon, even-odd rule, row by row.
    std::vector<double> Xs;
    Xs.reserve(static_cast<size_t>(N));
    const uint32_t Bpp = static_cast<uint32_t>(Surface_->BytesPerPixel());
    for (int32_t y = std::max(y0, Clip.Top); y <= std::min(y1, Clip.Bottom - 1); ++y) {
      Xs.clear();
      for (int32_t i = 0; i < N; ++i) {
        const TPoint& P = Pt[i];
        const TPoint& Q = Pt[(i + 1) % N];
        // Each edge counts its upper end but not its lower one. A vertex shared by two edges is
        // thus not counted twice along a side, horizontal edges never count and the crossings come
        // in pairs. For (0,0), (4,4), (0,4), row 2 gives 2 and 0, sorted to the span 0..2.
        if ((P.Y <= y && Q.Y > y) || (Q.Y <= y && P.Y > y))
          Xs.push_back(P.X + static_cast<double>(y - P.Y) * (Q.X - P.X) / (Q.Y - P.Y));
      }
      std::sort(Xs.begin(), Xs.end());
      for (size_t k = 0; k + 1 < Xs.size(); k += 2) {
        // Crossings at 1.3 and 4.7 fill columns 2..4. The limits are applied while still in
        // double, so the later casts to integer stay in range.
        const double ca = std::max(std::ceil(Xs[k]), static_cast<double>(Clip.Left));
        const double cb = std::min(std::floor(Xs[k + 1]), static_cast<double>(Clip.Right - 1));
        // A span such as 2.2..2.8 holds no pixel centre: it gives 3 and 2.
        if (ca > cb) continue;
        uint8_t* D = Surface_->ScanLine(y) + static_cast<size_t>(ca) * Bpp;
        for (int32_t x = static_cast<int32_t>(ca); x <= static_cast<int32_t>(cb); ++x, D += Bpp)
          PutPixel(D, Fill);
      }
    }
  }
  // Outline, vertices included.
  for (int32_t i = 0; i < N; ++i) {
    int32_t x = Pt[i].X, y = Pt[i].Y;
    const int32_t ex = Pt[(i + 1) % N].X, ey = Pt[(i + 1) % N].Y;
    const int32_t sx = x < ex ? 1 : -1, sy = y < ey ? 1 : -1;
    const int64_t ddx = std::abs(static_cast<int64_t>(ex) - x);
    const int64_t ddy = -std::abs(static_cast<int64_t>(ey) - y);
    int64_t err = ddx + ddy;
    // An edge takes no more steps than the sum of its two extents, so the break at the end point
    // comes first and the guard is only an upper bound. The 64-bit terms keep long edges from
    // overflowing err.
    for (int64_t guard = 0; guard <= ddx - ddy + 1; ++guard) {
      Put(x, y, Outline, Clip);
      if (x == ex && y == ey) break;
      const int64_t e2 = 2 * err;
      if (e2 >= ddy) {
        err += ddy;
        x += sx;
      }
      if (e2 <= ddx) {
        err += ddx;
        y += sy;
      }
    }
  }
  Changed(Intersect(TRect{x0, y0, x1 + 1, y1 + 1}, Clip));
}

int32_t TCanvas::TextWidth(const std::string& Text) const {
  return CurrentTextRenderer().TextWidth(Font, Text);
}

int32_t TCanvas::TextHeight(const std::string& Text) const {
  return CurrentTextRenderer().TextHeight(Font, Text);
}

void TCanvas::TextOut(int32_t X, int32_t Y, const std::string& Text) {
  const TRect Cell{X, Y, X + TextWidth(Text), Y + TextHeight(Text)};
  if (Brush.Style != TBrushStyle::Clear) {
    // The handler is set aside while the background is filled and put back afterwards, so
    // background and text are reported together by the one Changed at the end.
    auto Notify = std::move(OnChanged);
    FillRect(Cell);
    OnChanged = std::move(Notify);
  }
  if (Painter_) {
    Painter_->Text(ClipRect(), X, Y, Font, Text);
    return;
  }
  CurrentTextRenderer().DrawText(*Surface_, ClipRect(), X, Y, Font, Text);
  Changed(Intersect(Cell, ClipRect()));
}

// Unlike TextOut, the background covers the whole clipped rectangle, not just the text's cell, and
// that whole area is reported as changed.
void TCanvas::TextRect(const TRect& Clip, int32_t X, int32_t Y, const std::string& Text) {
  const TRect A = Intersect(Clip, ClipRect());
  if (A.IsEmpty()) return;
  if (Brush.Style != TBrushStyle::Clear) {
    auto Notify = std::move(OnChanged);
    FillRect(A);
    OnChanged = std::move(Notify);
  }
  if (Painter_) {
    Painter_->Text(A, X, Y, Font, Text);
    return;
  }
  CurrentTextRenderer().DrawText(*Surface_, A, X, Y, Font, Text);
  Changed(A);
}

uint32_t TCanvas::Pixel(int32_t X, int32_t Y) const {
  return Painter_ ? Painter_->Pixel(X, Y) : Surface_->Pixel(X, Y);
}

void TCanvas::SetPixel(int32_t X, int32_t Y, uint32_t Color) {
  const TRect Clip = ClipRect();
  if (X < Clip.Left || X >= Clip.Right || Y < Clip.Top || Y >= Clip.Bottom) return;
  if (Painter_) {
    // The painter receives a single pixel as a filled rectangle of 1 by 1.
    Painter_->FillRect(TRect{X, Y, X + 1, Y + 1}, ColorToRGB(Color));
    return;
  }
  Surface_->SetPixel(X, Y, ColorToRGB(Color));
  Changed(TRect{X, Y, X + 1, Y + 1});
}

void TCanvas::Draw(int32_t X, int32_t Y, const TBitmap& Source) {
  const TRect A = Intersect(TRect{X, Y, X + Source.Width(), Y + Source.Height()}, ClipRect());
  if (A.IsEmpty()) return;
  if (Painter_) {
    // The painter gets the full, uncut rectangle and applies the clip it was given through
    // SetClip.
    Painter_->DrawBitmap(TRect{X, Y, X + Source.Width(), Y + Source.Height()}, Source,
                         TRect{0, 0, Source.Width(), Source.Height()});
    return;
  }
  const int32_t Bd = Surface_->BytesPerPixel(), Bs = Source.BytesPerPixel();
  for (int32_t y = A.Top; y < A.Bottom; ++y) {
    uint8_t* D = Surface_->ScanLine(y) + static_cast<size_t>(A.Left) * Bd;
    // Skips the part of the source cut off by the clip: with X = -5 and A.Left = 0, reading starts
    // at source column 5.
    const uint8_t* S = Source.ScanLine(y - Y) + static_cast<size_t>(A.Left - X) * Bs;
    // Two 24-bit rows have the same layout and are copied in one go. Otherwise only the three
    // colour bytes of each pixel move, and a 32-bit target keeps its fourth byte.
    if (Bd == Bs && Bd == 3) {
      std::copy_n(S, static_cast<size_t>(A.Width()) * 3, D);
    } else {
      for (int32_t x = A.Left; x < A.Right; ++x, D += Bd, S += Bs) std::copy_n(S, 3, D);
    }
  }
  Changed(A);
}

// Stretches or shrinks by taking one source pixel for each target pixel, without blending.
void TCanvas::CopyRect(const TRect& Dest, const TBitmap& Source, const TRect& SourceRect) {
  if (Dest.IsEmpty() || SourceRect.IsEmpty()) return;
  const TRect A = Intersect(Dest, ClipRect());
  if (A.IsEmpty()) return;
  if (Painter_) {
    Painter_->DrawBitmap(Dest, Source, SourceRect);
    return;
  }
  const int32_t Bd = Surface_->BytesPerPixel(), Bs = Source.BytesPerPixel();
  const int64_t Dw = Dest.Width(), Dh = Dest.Height(), Sw = SourceRect.Width(),
                Sh = SourceRect.Height();
  for (int32_t y = A.Top; y < A.Bottom; ++y) {
    // Measured from Dest, not from the clipped area, so clipping does not shift the picture. With
    // 8 source rows on 4 target rows, target row 1 reads source row 1 * 8 / 4 = 2. Dh cannot be 0,
    // since an empty Dest has already returned.
    const int32_t sy = SourceRect.Top + static_cast<int32_t>((y - Dest.Top) * Sh / Dh);
    if (sy < 0 || sy >= Source.Height()) continue;
    uint8_t* D = Surface_->ScanLine(y) + static_cast<size_t>(A.Left) * Bd;
    for (int32_t x = A.Left; x < A.Right; ++x, D += Bd) {
      const int32_t sx = SourceRect.Left + static_cast<int32_t>((x - Dest.Left) * Sw / Dw);
      // Where SourceRect reaches beyond the source, the target pixel keeps its old colour.
      if (sx < 0 || sx >= Source.Width()) continue;
      std::copy_n(Source.ScanLine(sy) + static_cast<size_t>(sx) * Bs, 3, D);
    }
  }
  Changed(A);
}

}  // namespace platform
