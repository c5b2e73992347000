// The recording canvas: one record per call with the drawing state, printed one line each,
// and text measured by a table or by a fixed rule so that layouts are exact in tests.
#include <monthweave/testing/RecordingCanvas.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace mw {

namespace {

// Records drawing calls instead of drawing them. Each Do method adds a record through Record,
// which copies the brush, pen and font of that moment, and then fills in the call's own arguments.
// ToString and Dump turn records into text for comparison, while Find and Count select them by
// operation. Text sizes come from the table filled by SetTextExtent or, without an entry, from a
// fixed rule, so layouts do not depend on installed fonts.
String Hex(TColor Color) {
  char Buf[16];
  std::snprintf(Buf, sizeof Buf, "$%08X", static_cast<unsigned>(Color));
  return Buf;
}

String RectText(const TRect& R) {
  return "(" + IntToStr(R.Left) + "," + IntToStr(R.Top) + "," + IntToStr(R.Right) + "," +
         IntToStr(R.Bottom) + ")";
}

String PointText(TPoint P) { return "(" + IntToStr(P.X) + "," + IntToStr(P.Y) + ")"; }

String SizeText(TSize S) { return IntToStr(S.cx) + "x" + IntToStr(S.cy); }

// Quoted, with the characters that would break the one-line form escaped.
String Quoted(const String& Text) {
  String Out = "\"";
  for (char C : Text) {
    switch (C) {
      case '"': Out += "\\\""; break;
      case '\\': Out += "\\\\"; break;
      case '\n': Out += "\\n"; break;
      case '\r': Out += "\\r"; break;
      case '\t': Out += "\\t"; break;
      default: Out += C;
    }
  }
  return Out + "\"";
}

const char* PenStyleName(TPenStyle Style) {
  switch (Style) {
    case psDash: return " dash";
    case psDot: return " dot";
    case psDashDot: return " dashdot";
    case psDashDotDot: return " dashdotdot";
    // A solid pen adds nothing to the line. ToString prints a clear pen without calling this
    // function; the case is here to complete the switch.
    case psSolid:
    case psClear: break;
  }
  return "";
}

// Counts the bytes that do not continue a UTF-8 sequence, those not of the form 10xxxxxx. A
// two-byte letter thus counts as one, and so do longer sequences.
int CodePoints(const String& Text) {
  int N = 0;
  for (unsigned char C : Text)
    if ((C & 0xC0) != 0x80) ++N;
  return N;
}

}  // namespace

String TCanvasRecord::ToString() const {
  const String Brush =
      BrushStyle == bsClear ? String("brush=clear") : "brush=" + Hex(BrushColor) + " solid";
  const String Pen = PenStyle == psClear ? String("pen=clear")
                                         : "pen=" + Hex(PenColor) + " w" + IntToStr(PenWidth) +
                                               PenStyleName(PenStyle);
  // The letters have a fixed order, so equal styles give equal text: bold with underline prints as
  // [BU], and no style prints no brackets.
  String Styles;
  if (FontStyle.Contains(fsBold)) Styles += 'B';
  if (FontStyle.Contains(fsItalic)) Styles += 'I';
  if (FontStyle.Contains(fsUnderline)) Styles += 'U';
  if (FontStyle.Contains(fsStrikeOut)) Styles += 'S';
  const String Font = "font=" + Quoted(FontName) + " " + IntToStr(FontSize) + "pt" +
                      (Styles.empty() ? String() : " [" + Styles + "]") +
                      " color=" + Hex(FontColor);
  char FormatHex[16];
  std::snprintf(FormatHex, sizeof FormatHex, "$%X", Format);

  switch (Op) {
    case coFillRect: return "FillRect " + RectText(R) + " " + Brush;
    case coRectangle: return "Rectangle " + RectText(R) + " " + Pen + " " + Brush;
    case coRoundRect:
      return "RoundRect " + RectText(R) + " ellipse=" + SizeText(Ellipse) + " " + Pen + " " + Brush;
    case coLine: return "Line " + PointText(From) + "-" + PointText(To) + " " + Pen;
    case coTextOut:
      return "TextOut " + PointText(From) + " " + Quoted(Text) + " " + Font + " " + Brush;
    case coDrawText:
      return "DrawText " + Quoted(Text) + " " + RectText(R) + " fmt=" + FormatHex + " " + Font +
             " " + Brush;
    case coDraw: return "Draw " + PointText(From) + " " + SizeText(GraphicSize);
    case coStretchDraw: return "StretchDraw " + RectText(R) + " " + SizeText(GraphicSize);
    case coCopyRect: return "CopyRect " + RectText(R) + " <- " + RectText(SourceRect);
  }
  return "?";
}

String TRecordingCanvas::Dump() const {
  String Out;
  for (const TCanvasRecord& Rec : FRecords) {
    // Line feeds stand between records only; there is none at the end, and no records give an
    // empty string.
    if (!Out.empty()) Out += '\n';
    Out += Rec.ToString();
  }
  return Out;
}

// The pointers lead into FRecords and are not copies, so use them before more drawing is recorded
// or the records are cleared.
std::vector<const TCanvasRecord*> TRecordingCanvas::Find(TCanvasOp Op) const {
  std::vector<const TCanvasRecord*> Found;
  for (const TCanvasRecord& Rec : FRecords)
    if (Rec.Op == Op) Found.push_back(&Rec);
  return Found;
}

int TRecordingCanvas::Count(TCanvasOp Op) const {
  int N = 0;
  for (const TCanvasRecord& Rec : FRecords)
    if (Rec.Op == Op) ++N;
  return N;
}

void TRecordingCanvas::SetTextExtent(const String& Text, int FontSize, TSize Extent) {
  // The key is the text together with the font size, so one text can have a different extent at
  // each size. A second call for the same pair replaces the first.
  FExtents[{Text, FontSize}] = Extent;
}

TCanvasRecord& TRecordingCanvas::Record(TCanvasOp Op) {
  // Value-initialised, so the fields an operation does not use do not hold leftovers.
  TCanvasRecord Rec{};
  Rec.Op = Op;
  Rec.BrushColor = Brush()->Color();
  Rec.BrushStyle = Brush()->Style();
  Rec.PenColor = Pen()->Color();
  Rec.PenWidth = Pen()->Width();
  Rec.PenStyle = Pen()->Style();
  Rec.FontName = Font()->Name();
  Rec.FontSize = Font()->Size();
  Rec.FontStyle = Font()->Style();
  Rec.FontColor = Font()->Color();
  FRecords.push_back(std::move(Rec));
  // The caller completes the record through this reference and has to do so before the next record
  // is added, which may move the stored ones.
  return FRecords.back();
}

void TRecordingCanvas::DoFillRect(const TRect& R) { Record(coFillRect).R = R; }

void TRecordingCanvas::DoRectangle(const TRect& R) { Record(coRectangle).R = R; }

void TRecordingCanvas::DoRoundRect(const TRect& R, int32_t EllipseWidth, int32_t EllipseHeight) {
  TCanvasRecord& Rec = Record(coRoundRect);
  Rec.R = R;
  Rec.Ellipse = TSize{EllipseWidth, EllipseHeight};
}

void TRecordingCanvas::DoLine(TPoint From, TPoint To) {
  TCanvasRecord& Rec = Record(coLine);
  Rec.From = From;
  Rec.To = To;
}

void TRecordingCanvas::DoTextOut(int32_t X, int32_t Y, const String& Text) {
  TCanvasRecord& Rec = Record(coTextOut);
  Rec.From = Point(X, Y);
  Rec.Text = Text;
}

namespace {

TSize RuleExtent(const String& Text, int Size) {
  // At size 9, five characters give 5 * 9 * 13 / 18 = 32.5, rounded to a width of 33, and a height
  // of 9 * 5 / 3 = 15. The width is computed in floating point, while the height drops its
  // fraction: size 8 gives 13.
  return TSize{static_cast<int32_t>(std::lround(CodePoints(Text) * Size * 13 / 18.0)),
               Size * 5 / 3};
}

}  // namespace

TSize TRecordingCanvas::DoTextExtent(const String& Text) {
  // Counts only measurements asked for through this method; those made while wrapping in
  // DoDrawText are not included.
  ++FMeasureCount;
  const int Size = Font()->Size();
  auto It = FExtents.find({Text, Size});
  return It != FExtents.end() ? It->second : RuleExtent(Text, Size);
}

// The same line breaking as the raster canvas in outline: paragraphs at line feeds, words
// wrapped greedily with DT_WORDBREAK, and no more lines than fit (at least one).
int32_t TRecordingCanvas::DoDrawText(const String& Text, const TRect& R, uint32_t Format) {
  TCanvasRecord& Rec = Record(coDrawText);
  Rec.R = R;
  Rec.Text = Text;
  Rec.Format = Format;

  const int Size = Font()->Size();
  auto Measure = [&](const String& S) {
    auto It = FExtents.find({S, Size});
    return It != FExtents.end() ? It->second : RuleExtent(S, Size);
  };
  // Taken from the extent of the whole text, so an entry in the table for that text sets the
  // height of every line.
  const int32_t LineHeight = Measure(Text).cy;
  // Line feeds, wrapping and the rectangle's height play no part for a single line.
  if (Format & DT_SINGLELINE) return LineHeight;

  int Lines = 0;
  std::istringstream Paragraphs(Text);
  String Para;
  while (std::getline(Paragraphs, Para)) {
    if (!Para.empty() && Para.back() == '\r') Para.pop_back();
    if (!(Format & DT_WORDBREAK)) {
      ++Lines;
      continue;
    }
    // Reading word by word drops leading blanks and treats a run of them as one space.
    std::istringstream Words(Para);
    String Word, Line;
    int ParaLines = 0;
    while (Words >> Word) {
      const String Longer = Line.empty() ? Word : Line + " " + Word;
      // A line is broken only when it already holds a word, so a word wider than the rectangle
      // stays whole on its own line. With size 9 and width 50, "aaa bbb" measures 46 and fits;
      // adding " ccc" makes 72 and starts a second line.
      if (!Line.empty() && Measure(Longer).cx > RectWidth(R)) {
        ++ParaLines;
        Line = Word;
      } else {
        Line = Longer;
      }
    }
    // Adds the line still being filled, which also gives an empty paragraph its one line.
    Lines += ParaLines + 1;
  }
  if (!Text.empty() && Text.back() == '\n') ++Lines;  // getline drops a last empty paragraph
  // With a line height of 15, a rectangle 40 high has room for two lines, so three lines of text
  // return 30. A rectangle lower than one line still counts as one, and the test for zero guards
  // the division.
  const int Fit = LineHeight > 0 ? Max(RectHeight(R) / LineHeight, 1) : 1;
  return Min(Lines, Fit) * LineHeight;
}

void TRecordingCanvas::DoDraw(int32_t X, int32_t Y, const TGraphic& Graphic) {
  TCanvasRecord& Rec = Record(coDraw);
  Rec.From = Point(X, Y);
  // Only the size is kept, so the graphic may be destroyed after the call.
  Rec.GraphicSize = TSize{Graphic.Width(), Graphic.Height()};
}

void TRecordingCanvas::DoStretchDraw(const TRect& R, const TGraphic& Graphic) {
  TCanvasRecord& Rec = Record(coStretchDraw);
  Rec.R = R;
  Rec.GraphicSize = TSize{Graphic.Width(), Graphic.Height()};
}

// The source canvas itself is not recorded, only the two rectangles.
void TRecordingCanvas::DoCopyRect(const TRect& Dest, TCanvas&, const TRect& SourceRect) {
  TCanvasRecord& Rec = Record(coCopyRect);
  Rec.R = Dest;
  Rec.SourceRect = SourceRect;
}

}  // namespace mw
