// Painting: the fixed paint pipeline (background, week bar, header, background image, cells,
// grid lines) and the painting of one day cell (fill, blend, focus frame and its three texts).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include <monthweave/Monthweave.h>
#include <monthweave/Overrides.h>

#include "MonthweavePrivate.h"
#include "MonthweaveWatch.h"

namespace mw {

namespace {

constexpr uint32_t DayTextFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
constexpr uint32_t StaticTextFormat = DT_END_ELLIPSIS | DT_SINGLELINE | DT_VCENTER | DT_RIGHT;
constexpr uint32_t InfoTextFormat = DT_END_ELLIPSIS | DT_WORDBREAK;
constexpr uint32_t WeekNumberFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER;

int32_t Add(int64_t A, int64_t B) { return ClampToInt32(A + B); }

// Copies of the picture at (m * PW, n * PH), row by row, until the grid is covered. A tiny
// picture on a large grid would take millions of draws, so it is first repeated into a tile of
// at least MinTileSize pixels each way, which lays the same pattern with few draws.
constexpr int64_t MaxTileDraws = 4096;
constexpr int64_t MinTileSize = 64;

// Mirrored (FromRight), the copies start at the grid's right edge instead.
void TileBackground(TCanvas* B, const TGraphic* Picture, int32_t GW, int32_t GH, bool FromRight) {
  const int64_t PW = Picture->Width();
  const int64_t PH = Picture->Height();
  // A picture without pixels would never step forward: it draws nothing.
  if (PW <= 0 || PH <= 0 || GW <= 0 || GH <= 0) return;
  const TGraphic* Unit = Picture;
  TBitmap Repeated;
  if (((GW + PW - 1) / PW) * ((GH + PH - 1) / PH) > MaxTileDraws) {
    const int64_t RepeatX = (MinTileSize + PW - 1) / PW;
    const int64_t RepeatY = (MinTileSize + PH - 1) / PH;
    Repeated.SetPixelFormat(pf32bit);  // starts transparent, so the picture's own alpha holds
    Repeated.SetSize(static_cast<int32_t>(PW * RepeatX), static_cast<int32_t>(PH * RepeatY));
    for (int64_t Y = 0; Y < RepeatY; ++Y)
      for (int64_t X = 0; X < RepeatX; ++X)
        Repeated.Canvas()->Draw(static_cast<int32_t>(X * PW), static_cast<int32_t>(Y * PH),
                                Picture);
    Unit = &Repeated;
  }
  const int64_t UW = Unit->Width();
  const int64_t UH = Unit->Height();
  const int64_t X0 = FromRight ? GW - ((GW + UW - 1) / UW) * UW : 0;
  for (int64_t Y = 0; Y < GH; Y += UH)
    for (int64_t X = X0; X < GW; X += UW)
      B->Draw(static_cast<int32_t>(X), static_cast<int32_t>(Y), Unit);
}

}  // namespace

// The background is composed in a bitmap of the control's size; a control too large for one
// (thousands of pixels each way) is painted as without a background instead of failing.
bool TCustomMonthweave::BackgroundVisible() const {
  return FOptions.Contains(moBackground) && FBackgroundImage->Graphic() != nullptr &&
         int64_t{Max(Width(), 0)} * Max(Height(), 0) * 4 <= MaxDecodedImageBytes;
}

bool TCustomMonthweave::LinesVisible() const {
  return FOptions.Contains(moLines) || FOptions.Contains(moGridLines);
}

bool TCustomMonthweave::AlphaBlendSelection() const {
  return FOptions.Contains(moAlphaBlendingSelection);
}

void TCustomMonthweave::Paint() {
  TCustomControl::Paint();
  PaintTo(Canvas());
}

// A handler may free the control or build another month in the middle of a paint: the paint
// then stops, and a new month is painted afresh. A paint asked for from inside a paint, or while
// cells are handed back, comes after it.
void TCustomMonthweave::PaintTo(TCanvas* C) {
  if (FPrivate->Painting || FPrivate->ReleaseNext >= 0) {
    FPrivate->PaintAgain = true;
    return;
  }
  if (FPrivate->Ending) return;
  TMonthweaveWatch Watch(this);
  const TDateTime PaintDay = DateOf(Today());
  {
    TGuardedValue<bool> Painting(this, FPrivate->Painting, true);
    // Today for the length of one paint.
    TGuardedValue<TDateTime> Day(this, FPrivate->PaintToday, PaintDay);
    FPrivate->Damage.Painting(FPrivate->PaintToday);
    [&] {
      if (!FLayoutValid) CalcLayout();
      // With partial repaints a bar or a cell the canvas's clip does not reach is left out, and
      // its hooks are not asked; without, every part is painted whatever the clip.
      const bool Partial = PartialRepaint();
      const TRect Clip = Partial ? C->ClipRect() : EmptyRect;
      const auto Reaches = [&](const TRect& R) { return !Partial || C->RectVisible(R); };
      C->Brush()->SetColor(Color());
      if (Partial)
        FillClient(C, Clip);
      else
        C->FillRect(ClientRect());
      if (WeekBarVisible() && Reaches(FWeekBarRect)) PaintWeekBar(C);
      if (Watch.Interrupted()) return;
      if (HeaderVisible() && Reaches(FHeaderRect)) PaintHeader(C);
      if (Watch.Interrupted()) return;
      if (BackgroundVisible()) PaintBackground(C, FDaysRect);
      PrepareCells();
      if (Watch.Interrupted()) return;
      for (int32_t I = 0; I < FGrid.CellCount; ++I) {
        const PDayCell Cell = &FCells[static_cast<size_t>(I)];
        if (!Reaches(CellPaintArea(Cell))) continue;
        DoPaintCell(C, Cell);
        if (Watch.Interrupted()) return;
      }
      if (LinesVisible()) PaintLines(C, FDaysRect);
      PaintFocusIndication(C);
    }();
  }
  if (Watch.Freed()) return;
  WatchToday(PaintDay);
  if (Watch.Interrupted() || std::exchange(FPrivate->PaintAgain, false)) Invalidate();
}

void TCustomMonthweave::PaintWeekBar(TCanvas* C) {
  TMonthweaveWatch Watch(this);
  TColor Back;
  DoGetWeekbarColor(ctBackgroundColor, Back);
  if (Watch.Interrupted()) return;
  C->Brush()->SetColor(Back);
  C->FillRect(FWeekBarRect);

  // The edge faces the grid: the bar's right edge, or its left one when mirrored.
  const bool Mirror = RightToLeft();
  const auto EdgeX = [&](int32_t Inset) {
    return Mirror ? Add(FWeekBarRect.Left, Inset - 1) : Add(FWeekBarRect.Right, -Inset);
  };
  const int32_t Y0 = FWeekBarRect.Top;
  const int32_t Y1 = FWeekBarRect.Bottom;
  C->Pen()->SetWidth(1);
  C->Pen()->SetColor(EdgeColor(clWhite, clBtnHighlight));
  if (FWeekBar->Flat()) {
    C->MoveTo(EdgeX(2), Y0);
    C->LineTo(EdgeX(2), Y1);
  } else {
    C->MoveTo(EdgeX(3), Y0);
    C->LineTo(EdgeX(3), Y1);
    C->Pen()->SetColor(EdgeColor(clGray, clBtnShadow));
    C->MoveTo(EdgeX(1), Y0);
    C->LineTo(EdgeX(1), Y1);
  }

  TColor Fore;
  DoGetWeekbarColor(ctForegroundColor, Fore);
  if (Watch.Interrupted()) return;
  // The numbers are drawn in the control's Font, so the first paint looks like every later one.
  C->Font()->Assign(Font());
  C->Font()->SetColor(Fore);

  // Each row's own number, from the month on the grid, not from Date: Date may sit on a trailing
  // day of the month before or after.
  for (int32_t I = 0; I < FGrid.RowCount; ++I) {
    const TRect RowRect = WeekBarRowRect(I);
    const int32_t Number = WeekNumber(I);
    if (Watch.Interrupted()) return;
    const bool Handled = DoPaintWeekBar(C, Number, RowRect);
    if (Watch.Interrupted()) return;
    if (!Handled) C->DrawText(IntToStr(Number), RowRect, WeekNumberFormat);
  }
}

void TCustomMonthweave::PaintHeader(TCanvas* C) {
  TMonthweaveWatch Watch(this);
  for (int32_t I = 1; I <= 7; ++I) {
    const TWeek Day = FGrid.DayOfColumn(I - 1);
    const TRect R = HeaderColumnRect(I - 1);

    TColor Back;
    DoGetHeaderColor(Day, ctBackgroundColor, Back);
    if (Watch.Interrupted()) return;
    C->Brush()->SetColor(Back);
    C->FillRect(R);

    String Text = HeaderText(Day);
    if (Watch.Interrupted()) return;

    TColor Fore;
    DoGetHeaderColor(Day, ctForegroundColor, Fore);
    if (Watch.Interrupted()) return;
    C->Font()->Assign(Font());
    C->Font()->SetColor(Fore);
    C->Font()->SetStyle(FHeader->Bold() ? TFontStyles{fsBold} : TFontStyles{});

    const bool Handled = DoPaintHeader(C, Day, Text, R);
    if (Watch.Interrupted()) return;
    if (Handled) continue;
    C->TextOut(Add(R.Left, (int64_t{RectWidth(R)} - C->TextWidth(Text)) / 2),
               Add(R.Top, (int64_t{RectHeight(R)} - C->TextHeight(Text)) / 2), Text);
    if (I < 7 && FHeader->Flat()) {
      // Between this column and the next, which lies to its left when mirrored.
      const int32_t X = RightToLeft() ? R.Left : Add(R.Right, -1);
      C->Pen()->SetColor(EdgeColor(clWindow, clWindow));
      C->Pen()->SetWidth(1);
      C->MoveTo(X, Add(R.Top, 3));
      C->LineTo(X, Add(R.Bottom, -3));
    }
  }
}

namespace {

// Below this many pixels a cell's area is filled twice (the client's colour, then the cell's):
// cutting around small cells costs more fills than it saves pixels.
constexpr int64_t MinFillHolePixels = 8192;

// Area less the Holes (disjoint, each inside Area), filled band by band: every band lies
// between two consecutive top or bottom edges, so a hole covers a band wholly or not at all.
void FillAround(TCanvas* C, const TRect& Area, TRect* Holes, size_t N) {
  std::array<int32_t, 2 * TCustomMonthweave::MaxCells + 2> Edges;
  size_t E = 0;
  Edges[E++] = Area.Top;
  Edges[E++] = Area.Bottom;
  for (size_t I = 0; I < N; ++I) {
    Edges[E++] = Holes[I].Top;
    Edges[E++] = Holes[I].Bottom;
  }
  std::sort(Edges.begin(), Edges.begin() + E);
  E = size_t(std::unique(Edges.begin(), Edges.begin() + E) - Edges.begin());
  std::sort(Holes, Holes + N, [](const TRect& A, const TRect& B) { return A.Left < B.Left; });
  for (size_t B = 0; B + 1 < E; ++B) {
    const int32_t Y0 = Edges[B], Y1 = Edges[B + 1];
    int32_t X = Area.Left;
    for (size_t I = 0; I < N; ++I) {
      const TRect& H = Holes[I];
      if (H.Top > Y0 || H.Bottom < Y1) continue;
      if (H.Left > X) C->FillRect(Rect(X, Y0, H.Left, Y1));
      X = Max(X, H.Right);
    }
    if (X < Area.Right) C->FillRect(Rect(X, Y0, Area.Right, Y1));
  }
}

}  // namespace

void TCustomMonthweave::FillClient(TCanvas* C, const TRect& Clip) {
  const TRect Client = ClientRect();
  const TRect Area = Rect(Max(Client.Left, Clip.Left), Max(Client.Top, Clip.Top),
                          Min(Client.Right, Clip.Right), Min(Client.Bottom, Clip.Bottom));
  if (IsRectEmpty(Area)) return;
  std::array<TRect, MaxCells> Holes;
  size_t N = 0;
  for (int32_t I = 0; I < FGrid.CellCount; ++I) {
    const PDayCell Cell = &FCells[static_cast<size_t>(I)];
    if (!Cell->States.Contains(dcRectsValid)) CalcCellRects(Cell, false);
    const TRect R = CellPaintArea(Cell);
    if (int64_t{RectWidth(R)} * RectHeight(R) < MinFillHolePixels || !RectsIntersect(R, Area) ||
        !CellPaintFills(Cell))
      continue;
    Holes[N++] = Rect(Max(R.Left, Area.Left), Max(R.Top, Area.Top), Min(R.Right, Area.Right),
                      Min(R.Bottom, Area.Bottom));
  }
  FillAround(C, Area, Holes.data(), N);
}

// The background is composed once and kept until the picture, its placement, its colour, the
// control's colour or a size changes; every paint then only draws it.
void TCustomMonthweave::ComposeBackground(const TRect& D) {
  const TGraphic* Picture = FBackgroundImage->Graphic();
  const int32_t GW = RectWidth(D);
  const int32_t GH = RectHeight(D);
  const TPrivate::TBackgroundKey Key{Picture,
                                     FPrivate->BackgroundGeneration,
                                     FBackgroundDisplay,
                                     FBackgroundImageColor,
                                     Color(),
                                     Width(),
                                     Height(),
                                     GW,
                                     GH};
  if (FPrivate->BackgroundComposed && Key == FPrivate->BackgroundKey) return;
  FPrivate->BackgroundComposed = false;  // until composing has succeeded
  FPrivate->KeptBlends.clear();          // blends of the background before

  FPrivate->BackgroundBitmap->SetSize(Width(), Height());
  TCanvas* B = FPrivate->BackgroundBitmap->Canvas();
  B->Brush()->SetColor(FBackgroundImageColor);
  B->FillRect(Rect(0, 0, GW, GH));

  const int32_t PW = Picture->Width();
  const int32_t PH = Picture->Height();
  const int32_t FreeX = Max(Add(GW, -int64_t{PW}), 0);
  const int32_t FreeY = Max(Add(GH, -int64_t{PH}), 0);
  // Mirrored, each placement is the left-to-right one seen in a mirror: a picture placed at X
  // lies at GW - PW - X, so dsLeftTop is at the top right and an oversized picture is cut at
  // the left.
  const auto At = [&](int32_t X) { return RightToLeft() ? Add(int64_t{GW} - PW, -int64_t{X}) : X; };
  switch (FBackgroundDisplay) {
    case dsLeftTop: B->Draw(At(0), 0, Picture); break;
    case dsLeftBottom: B->Draw(At(0), FreeY, Picture); break;
    case dsRightTop: B->Draw(At(FreeX), 0, Picture); break;
    case dsRightBottom: B->Draw(At(FreeX), FreeY, Picture); break;
    case dsCenter: B->Draw(At(FreeX / 2), FreeY / 2, Picture); break;
    case dsTile: TileBackground(B, Picture, GW, GH, RightToLeft()); break;
    case dsStretch: B->StretchDraw(Rect(0, 0, GW, GH), Picture); break;
  }
  B->Flush();
  FPrivate->BackgroundKey = Key;
  FPrivate->BackgroundComposed = true;
}

void TCustomMonthweave::PaintBackground(TCanvas* ACanvas, const TRect& D) {
  ComposeBackground(D);
  ACanvas->Draw(D.Left, D.Top, FPrivate->BackgroundBitmap.get());
}

void TCustomMonthweave::PaintLines(TCanvas* ACanvas, const TRect& D) {
  TPen* Pen = ACanvas->Pen();
  Pen->SetStyle(psSolid);
  Pen->SetWidth(1);
  Pen->SetColor(FColors->Line());
  if (FOptions.Contains(moGridLines)) return PaintGridLines(ACanvas, D);
  const int32_t HW = FCellWidth / 2;
  const int32_t HH = FCellHeight / 2;
  int64_t Y = D.Top;
  for (int32_t I = 1; I < FGrid.RowCount; ++I) {
    Y += FCellHeight;
    ACanvas->MoveTo(Add(D.Left, HW), ClampToInt32(Y));
    ACanvas->LineTo(Add(D.Right, -int64_t{HW}), ClampToInt32(Y));
  }
  // Mirrored, the columns end at the grid's right edge and the remainder is at its left.
  int64_t X = RightToLeft() ? int64_t{D.Right} - int64_t{7} * FCellWidth : D.Left;
  for (int32_t I = 0; I < 6; ++I) {
    X += FCellWidth;
    ACanvas->MoveTo(ClampToInt32(X), Add(D.Top, HH));
    ACanvas->LineTo(ClampToInt32(X), Add(D.Bottom, -int64_t{HH}));
  }
}

// Every cell's edge: a line on each cell's first column and row, and on the last column and row
// of the last cells, so the grid is closed all round. The cells' fills leave these pixels free.
void TCustomMonthweave::PaintGridLines(TCanvas* ACanvas, const TRect& D) {
  const int64_t Width = int64_t{7} * FCellWidth;
  const int64_t Height = int64_t{FGrid.RowCount} * FCellHeight;
  if (Width <= 0 || Height <= 0) return;
  const int64_t Left = RightToLeft() ? D.Right - Width : D.Left;
  const int64_t Top = D.Top;
  const int32_t X0 = ClampToInt32(Left), X1 = ClampToInt32(Left + Width);
  const int32_t Y0 = ClampToInt32(Top), Y1 = ClampToInt32(Top + Height);
  for (int32_t I = 0; I <= FGrid.RowCount; ++I) {
    const int32_t Y = ClampToInt32(I < FGrid.RowCount ? Top + int64_t{I} * FCellHeight : Y1 - 1);
    ACanvas->MoveTo(X0, Y);
    ACanvas->LineTo(X1, Y);
  }
  for (int32_t I = 0; I <= 7; ++I) {
    const int32_t X = ClampToInt32(I < 7 ? Left + int64_t{I} * FCellWidth : X1 - 1);
    ACanvas->MoveTo(X, Y0);
    ACanvas->LineTo(X, Y1);
  }
}

// ---- One day cell ------------------------------------------------------------------------------

// The cell's fill and texts lie inside its edge; the edge itself has the grid lines and the
// control's colour, which the paint draws around the cells.
TRect TCustomMonthweave::CellPaintArea(PDayCell Cell) const {
  TRect R = Cell->CellRect;
  InflateRect(R, -1, -1);
  return R;
}

// FillCell's part of PaintCell, which comes before any text.
bool TCustomMonthweave::CellPaintFills(PDayCell Cell) const {
  return !BackgroundVisible() && !(Cell == FFocusedCell && FSelectionEllipse > 0);
}

// After each event the cell may be gone (another month was built, or the control freed): the
// cell's paint then stops, and no later event of it receives the cell.
void TCustomMonthweave::PaintCell(TCanvas* ACanvas, PDayCell Cell) {
  TMonthweaveWatch Watch(this);
  const bool Enabled = IsDayEnabled(Cell->Date);
  if (Watch.Interrupted()) return;
  FDisabledAtPaint[static_cast<size_t>(Cell - FCells.data())] = !Enabled;
  TColor CellColor;
  DoGetColor(Cell, ctBackgroundColor, CellColor);
  if (Watch.Interrupted()) return;
  TRect R = Cell->CellRect;
  InflateRect(R, -1, -1);
  const bool Focused = Cell == FFocusedCell;
  if (!BackgroundVisible()) {
    FillCell(ACanvas, CellColor, R, Focused);
  } else if (IsSelected(Cell)) {
    if (AlphaBlendSelection())
      BlendCell(ACanvas, CellColor, R, Focused);
    else
      FillCell(ACanvas, CellColor, R, Focused);
  }
  if (Watch.Interrupted()) return;  // a descendant's AlphaBlend

  if (IsTrailingDay(Cell) && !FOptions.Contains(moTrailingDays)) return;
  PaintDayText(ACanvas, Cell, IntToStr(DayOf(Cell->Date)));
  if (Watch.Interrupted() || FOptions.Contains(moDayOnly)) return;
  String Static;
  DoGetText(Cell, ttStaticText, Static);
  if (Watch.Interrupted()) return;
  if (!Static.empty()) PaintStaticText(ACanvas, Cell, Static);
  if (Watch.Interrupted()) return;
  String Info;
  DoGetText(Cell, ttInfoText, Info);
  if (Watch.Interrupted()) return;
  if (!Info.empty()) PaintInfoText(ACanvas, Cell, Info);
}

void TCustomMonthweave::FillCell(TCanvas* C, TColor Color, const TRect& R, bool Focused) {
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color);
  if (Focused && FSelectionEllipse > 0)
    C->RoundRect(R.Left, R.Top, R.Right, R.Bottom, FSelectionEllipse, FSelectionEllipse);
  else
    C->FillRect(R);
  if (Focused) FrameCell(C, R);
}

// Whether AlphaBlend is this class's own, whose result depends on the pixels and the colour
// alone: the function a call of it reaches now is the one it reached while the base was being
// constructed (when no descendant's override can be reached).
bool TCustomMonthweave::OwnAlphaBlend() const {
  const void* Now = AlphaBlendFunction();
  return Now != nullptr && Now == FPrivate->OwnAlphaBlend;
}

// The function a virtual call of AlphaBlend on this object reaches; nil where the platform
// cannot tell, and every cell is then blended afresh.
const void* TCustomMonthweave::AlphaBlendFunction() const {
  return ReachedFunction(*this, &TCustomMonthweave::AlphaBlend);
}

// A cell blended by this class's AlphaBlend is kept, converted to the device format, and drawn
// from there by later paints while its part of the composed background and its colour stay
// the same; a descendant's AlphaBlend is called on every paint.
void TCustomMonthweave::BlendCell(TCanvas* C, TColor Color, const TRect& R, bool Focused) {
  const int32_t W = RectWidth(R);
  const int32_t H = RectHeight(R);
  // A cell without pixels has nothing to blend; its frame is still drawn.
  if (W > 0 && H > 0) {
    TRect Source = R;
    OffsetRect(Source, -FDaysRect.Left, -FDaysRect.Top);
    const bool Keep = OwnAlphaBlend();
    const TColor Rgb = ColorToRGB(Color);
    if (Keep) {
      for (const auto& K : FPrivate->KeptBlends)
        if (K->Source == Source && K->Rgb == Rgb) {
          C->Draw(R.Left, R.Top, &K->Pixels);
          if (Focused) FrameCell(C, R);
          return;
        }
    }
    // Made in 24 bits from the start and kept from cell to cell: the cell's part of the
    // composed background, copied row by row.
    if (!FPrivate->BlendBitmap) FPrivate->BlendBitmap = std::make_unique<TBitmap>();
    TBitmap& Blended = *FPrivate->BlendBitmap;
    Blended.SetPixelFormat(pf24bit);
    Blended.SetSize(W, H);
    const bool Copied = CopyPixels(Blended, *FPrivate->BackgroundBitmap, Source);
    if (!Copied) {
      // A part outside the composed background stays black, as in a new bitmap.
      Blended.SetSize(0, 0);
      Blended.SetSize(W, H);
      Blended.Canvas()->CopyRect(Rect(0, 0, W, H), FPrivate->BackgroundBitmap->Canvas(), Source);
      Blended.Canvas()->Flush();
    }
    AlphaBlend(&Blended, Color);
    if (Keep && Copied && Blended.PixelFormat() == pf24bit && Blended.Width() == W &&
        Blended.Height() == H) {
      // The cells of one layout do not overlap: a kept cell overlapping this one is this
      // place's older blend or a cell of a layout before, and goes.
      std::erase_if(FPrivate->KeptBlends, [&](const auto& K) {
        const TRect& O = K->Source;
        return O.Left < Source.Right && Source.Left < O.Right && O.Top < Source.Bottom &&
               Source.Top < O.Bottom;
      });
      auto K = std::make_unique<TPrivate::TKeptBlend>();
      K->Source = Source;
      K->Rgb = Rgb;
      K->Pixels.SetSize(W, H);
      CopyPixels(K->Pixels, Blended, Rect(0, 0, W, H));
      FPrivate->KeptBlends.push_back(std::move(K));
    }
    C->Draw(R.Left, R.Top, &Blended);
  }
  if (Focused) FrameCell(C, R);
}

void TCustomMonthweave::FrameCell(TCanvas* C, const TRect& R) {
  C->Brush()->SetStyle(bsClear);
  C->Pen()->SetColor(FPaletteColors ? FColors->Selectday()->BackgroundColor() : FocusFrameColor);
  if (FSelectionEllipse > 0)
    C->RoundRect(R.Left, R.Top, R.Right, R.Bottom, FSelectionEllipse, FSelectionEllipse);
  else
    C->Rectangle(R.Left, R.Top, R.Right, R.Bottom);  // a square outline marks the focused day
}

// The blend's rule: every byte halfway towards the colour, rounded down; the platform's bitmap
// code does the pixels.
void TCustomMonthweave::AlphaBlend(TBitmap* Bitmap, TColor Color) {
  // A system colour is resolved first; its index is no colour to mix with.
  const TColor Rgb = ColorToRGB(Color);
  if (Bitmap->PixelFormat() != pf24bit) Bitmap->SetPixelFormat(pf24bit);
  HalveTowards(*Bitmap, Rgb);
}

void TCustomMonthweave::PrepareTextFont(TCanvas* ACanvas, TMWTextType TextType, PDayCell Cell) {
  static constexpr std::array<TMWColorType, 3> Roles{ctForegroundColor, ctStaticsColor,
                                                     ctInfoColor};
  TMonthweaveWatch Watch(this);
  TColor TextColor;
  DoGetColor(Cell, Roles[TextType], TextColor);
  if (Watch.Interrupted()) return;
  ACanvas->Font()->Assign(Font());
  ACanvas->Font()->SetColor(TextColor);
}

void TCustomMonthweave::PaintDayText(TCanvas* ACanvas, PDayCell Cell, const String& Text) {
  TMonthweaveWatch Watch(this);
  PrepareTextFont(ACanvas, ttDayText, Cell);
  if (Watch.Interrupted()) return;
  if (DoPaintText(ACanvas, ttDayText, Cell) || Watch.Interrupted()) return;
  ACanvas->Brush()->SetStyle(bsClear);
  TFont* CanvasFont = ACanvas->Font();
  const int32_t SavedSize = CanvasFont->Size();
  CanvasFont->SetSize(FDayFontSize);
  ACanvas->DrawText(Text, Cell->DayRect, DayTextFormat);
  CanvasFont->SetSize(SavedSize);
}

void TCustomMonthweave::PaintStaticText(TCanvas* ACanvas, PDayCell Cell, const String& Text) {
  TMonthweaveWatch Watch(this);
  PrepareTextFont(ACanvas, ttStaticText, Cell);
  if (Watch.Interrupted()) return;
  if (DoPaintText(ACanvas, ttStaticText, Cell) || Watch.Interrupted()) return;
  ACanvas->Brush()->SetStyle(bsClear);
  // Aligned to the side away from the day number.
  ACanvas->DrawText(Text, Cell->StaticRect,
                    RightToLeft() ? StaticTextFormat & ~DT_RIGHT : StaticTextFormat);
}

void TCustomMonthweave::PaintInfoText(TCanvas* ACanvas, PDayCell Cell, const String& Text) {
  TMonthweaveWatch Watch(this);
  PrepareTextFont(ACanvas, ttInfoText, Cell);
  if (Watch.Interrupted()) return;
  if (DoPaintText(ACanvas, ttInfoText, Cell) || Watch.Interrupted()) return;
  ACanvas->Brush()->SetStyle(bsClear);
  TRect R = Cell->InfoRect;
  InflateRect(R, -2, -2);
  ACanvas->DrawText(Text, R, RightToLeft() ? InfoTextFormat | DT_RIGHT : InfoTextFormat);
}

}  // namespace mw
