// What Qt does with a glyph above its glyph cache's size, with QPainter alone (no code of ours):
// the outline it fills moves with the hinting the face ran last, and an outline so moved is not
// filled alike at every whole-pixel offset. For DejaVu Serif's italic "6" at 80 pixels it prints
// the outline's left edge and, filled on an Alpha8 image at a device offset and at that offset
// less its box's corner (where a kept coverage used to be filled), how many pixels differ, after
// each of a few small texts of the same face; and whether filling twice at one place ever
// differs (never). docs/RELIABILITY.md records its output. Run: glyph_fill_probe (offscreen).
#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// S laid out on one line, its glyph runs with the baseline at y = 0.
QList<QGlyphRun> Shape(const QString& S, const QFont& Font) {
  QTextLayout Layout(S, Font);
  Layout.setCacheEnabled(true);
  Layout.beginLayout();
  QTextLine Line = Layout.createLine();
  Line.setLineWidth(1e6);
  Layout.endLayout();
  QList<QGlyphRun> Runs = Line.glyphRuns();
  for (QGlyphRun& Run : Runs) {
    QList<QPointF> Positions = Run.positions();
    for (QPointF& P : Positions) P.ry() -= Line.ascent();
    Run.setPositions(Positions);
  }
  return Runs;
}

// The coverage of Runs at Baseline through a painter translated by Offset, on an image of Size.
QImage Fill(const QList<QGlyphRun>& Runs, QPointF Baseline, QPoint Offset, QSize Size) {
  QImage Image(Size, QImage::Format_Alpha8);
  Image.fill(0);
  QPainter P(&Image);
  P.translate(Offset);
  P.setPen(Qt::white);
  for (const QGlyphRun& Run : Runs) P.drawGlyphRun(Baseline, Run);
  return Image;
}

// How many pixels of Part differ from Whole's at Part's place At in it.
int Differing(const QImage& Part, const QImage& Whole, QPoint At) {
  int Count = 0;
  for (int Y = 0; Y < Part.height(); ++Y)
    for (int X = 0; X < Part.width(); ++X)
      Count += Part.constScanLine(Y)[X] != Whole.constScanLine(Y + At.y())[X + At.x()];
  return Count;
}

// The largest difference of coverage between two images of one size.
int Largest(const QImage& A, const QImage& B) {
  int Most = 0;
  for (int Y = 0; Y < A.height(); ++Y)
    for (int X = 0; X < A.width(); ++X)
      Most = std::max(Most, std::abs(int(A.constScanLine(Y)[X]) - int(B.constScanLine(Y)[X])));
  return Most;
}

}  // namespace

int main(int Argc, char** Argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication App(Argc, Argv);
  QFont Large("DejaVu Serif");
  Large.setPixelSize(80);
  Large.setItalic(true);
  const QList<QGlyphRun> Six = Shape("6", Large);
  const QRawFont Raw = Six[0].rawFont();
  const quint32 Glyph = Six[0].glyphIndexes()[0];
  const QPointF Baseline(4, 71);
  const QPoint Offset(9, 2);
  const QSize Device(118, 110);
  // The glyph's box on the device, with a pixel of room (as the canvas takes it).
  const QRect Box = Raw.boundingRect(Glyph)
                        .translated(Six[0].positions()[0] + Baseline + QPointF(Offset))
                        .toAlignedRect()
                        .adjusted(-2, -2, 2, 2);
  // As a canvas would keep it: filled before any other text of the face.
  const QImage First = Fill(Six, Baseline, Offset, Device);
  bool SamePlaceDiffered = false;
  for (const char* Text : {"", "Wednesday", "31 Wednesday", "InfoText 7", "W"}) {
    for (int Pixels : {11, 12, 20, 40}) {
      QFont Small("DejaVu Serif");
      Small.setPixelSize(Pixels);
      Small.setItalic(true);
      QImage Scratch(200, 60, QImage::Format_RGB32);
      Scratch.fill(Qt::white);
      {
        QPainter P(&Scratch);
        P.setFont(Small);
        P.drawText(QPointF(1, 40), QString::fromUtf8(Text));
      }
      const QImage AtDevice = Fill(Six, Baseline, Offset, Device);
      const QImage AtBox = Fill(Six, Baseline, Offset - Box.topLeft(), Box.size());
      SamePlaceDiffered =
          SamePlaceDiffered || Differing(Fill(Six, Baseline, Offset, Device), AtDevice, {}) != 0;
      std::printf(
          "after \"%s\" at %d px: outline's left edge %.5f; at the box's offset %d pixels "
          "differ from the device's; at the device, up to %d levels from the first fill\n",
          Text, Pixels, Raw.pathForGlyph(Glyph).controlPointRect().left(),
          Differing(AtBox, AtDevice, Box.topLeft()), Largest(AtDevice, First));
    }
  }
  std::printf("filled twice at the same place: %s\n", SamePlaceDiffered ? "differed" : "alike");
  return SamePlaceDiffered ? 1 : 0;
}
