// The PNG writer must write exactly the file QImage::save writes: every test compares the two
// files byte for byte, over pictures that make each row filter win somewhere, sizes that end a
// row inside a vector, and the images it leaves to Qt.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QColorSpace>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "GuiApp.h"
#include <monthweave/qt/PngWriter.h>

using namespace mw;

namespace {

QByteArray ReadAll(const QString& Path) {
  QFile F(Path);
  return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

QImage Noise(int W, int H, uint32_t Seed) {
  QImage I(W, H, QImage::Format_RGB32);
  std::mt19937 Random(Seed);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X) I.setPixel(X, Y, 0xFF000000u | (Random() & 0xFFFFFFu));
  return I;
}

// Flat areas, gradients both ways, noise, lines and text: a row of each kind that a different
// filter compresses best, in one picture.
QImage Mixed(int W, int H) {
  QImage I(W, H, QImage::Format_RGB32);
  I.fill(Qt::white);
  for (int Y = 0; Y < H / 4; ++Y)
    for (int X = 0; X < W; ++X) I.setPixel(X, Y, qRgb(X * 255 / W, Y * 7 % 256, 90));
  for (int Y = H / 4; Y < H / 2; ++Y)
    for (int X = 0; X < W; ++X) I.setPixel(X, Y, qRgb(40, (Y * 255) / H, (X + Y) % 256));
  std::mt19937 Random(7);
  for (int Y = H / 2; Y < H / 2 + H / 8; ++Y)
    for (int X = 0; X < W; X += 1 + int(Random() % 5)) I.setPixel(X, Y, Random() | 0xFF000000u);
  QPainter P(&I);
  P.setPen(QColor(0, 0, 128));
  for (int X = 0; X < W; X += 13) P.drawLine(X, H / 2, X + 20, H);
  P.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
  P.drawText(QRect(0, H * 3 / 4, W, H / 4), Qt::AlignCenter | Qt::TextWordWrap,
             QStringLiteral("InfoText 123 The quick brown fox jumps over the lazy dog"));
  return I;
}

class PngWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ASSERT_TRUE(Dir.isValid());
  }

  // Writes Image both ways and expects the same bytes.
  void ExpectSameFile(const QImage& Image, int Quality, const std::string& What) {
    const QString Ours = Dir.filePath(QStringLiteral("ours.png"));
    const QString Qt = Dir.filePath(QStringLiteral("qt.png"));
    ASSERT_TRUE(Image.save(Qt, "PNG", Quality)) << What;
    ASSERT_TRUE(SavePng(Image, Ours, Quality)) << What;
    const QByteArray Expected = ReadAll(Qt), Written = ReadAll(Ours);
    ASSERT_FALSE(Expected.isEmpty()) << What;
    EXPECT_TRUE(Expected == Written)
        << What << ": " << Written.size() << " bytes against Qt's " << Expected.size();
  }

  QTemporaryDir Dir;
};

TEST_F(PngWriterTest, WritesQtsBytesForOpaqueImages) {
  struct TCase {
    const char* Name;
    std::function<QImage()> Make;
  };
  const TCase Cases[] = {
      {"noise 301x200 (a row ends inside a vector)", [] { return Noise(301, 200, 1); }},
      {"noise 64x40 (small: Qt's)", [] { return Noise(64, 40, 2); }},
      {"noise 2x2", [] { return Noise(2, 2, 3); }},
      {"mixed 507x462", [] { return Mixed(507, 462); }},
      {"mixed 333x101", [] { return Mixed(333, 101); }},
      {"flat",
       [] {
         QImage I(190, 130, QImage::Format_RGB32);
         I.fill(QColor(212, 208, 200));
         return I;
       }},
      {"at 300 dpi",
       [] {
         QImage I = Mixed(120, 80);
         I.setDotsPerMeterX(11811);
         I.setDotsPerMeterY(11811);
         return I;
       }},
  };
  for (const TCase& C : Cases) {
    const QImage Image = C.Make();
    for (int Quality : {80, -1, 0, 100}) ExpectSameFile(Image, Quality, C.Name);
  }
}

TEST_F(PngWriterTest, LeavesOtherImagesToQt) {
  QImage Alpha(30, 20, QImage::Format_ARGB32);
  Alpha.fill(QColor(10, 20, 30, 128));
  ExpectSameFile(Alpha, 80, "translucent");
  ExpectSameFile(Noise(1, 30, 4), 80, "one pixel wide");
  ExpectSameFile(Noise(30, 1, 5), 80, "one pixel high");
  QImage Text = Noise(20, 20, 6);
  Text.setText(QStringLiteral("Title"), QStringLiteral("A calendar"));
  ExpectSameFile(Text, 80, "with text");
  QImage Space = Noise(20, 20, 7);
  Space.setColorSpace(QColorSpace::SRgb);
  ExpectSameFile(Space, 80, "with a colour space");
}

TEST_F(PngWriterTest, ReportsAFileItCannotWrite) {
  EXPECT_FALSE(SavePng(Noise(8, 8, 8), Dir.filePath(QStringLiteral("missing/dir/x.png")), 80));
}

// Rows of grey pixels (three equal bytes each) that one filter encodes best; on a tie the
// earlier filter wins, as in libpng.
std::vector<uint8_t> Grey(std::initializer_list<int> Values) {
  std::vector<uint8_t> Bytes;
  for (int V : Values) Bytes.insert(Bytes.end(), 3, uint8_t(V));
  return Bytes;
}

TEST(PngFilterChoice, PicksTheSmallestSumEarliestOnATie) {
  struct TCase {
    const char* Name;
    std::vector<uint8_t> Row, Prev;
    int Filter;
  };
  const TCase Cases[] = {
      {"all zero: every sum 0, none first", Grey({0, 0, 0, 0}), Grey({0, 0, 0, 0}), 0},
      {"a ramp: sub (Paeth ties, later)", Grey({0, 10, 20, 30, 40}), Grey({0, 0, 0, 0, 0}), 1},
      {"the row above again: up (Paeth ties, later)", Grey({9, 80, 3, 200}), Grey({9, 80, 3, 200}),
       2},
      {"each pixel the mean of its left and upper ones: average",
       Grey({64, 32, 80, 40, 84, 42, 85, 42}), Grey({128, 0, 128, 0, 128, 0, 128, 0}), 3},
      {"flat under flat, then stripes going on from above: Paeth",
       Grey({40, 40, 40, 40, 200, 0, 200, 0}), Grey({0, 0, 0, 0, 200, 0, 200, 0}), 4},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(ChoosePngFilter(C.Row.data(), C.Prev.data(), C.Row.size(), 3), C.Filter) << C.Name;
  // Past sixteen bytes the sums are taken sixteen at a time: the same rows, repeated.
  for (const TCase& C : Cases) {
    std::vector<uint8_t> Row = C.Row, Prev = C.Prev;
    for (int Copy = 0; Copy < 6; ++Copy) {
      Row.insert(Row.end(), C.Row.begin(), C.Row.end());
      Prev.insert(Prev.end(), C.Prev.begin(), C.Prev.end());
    }
    EXPECT_EQ(ChoosePngFilter(Row.data(), Prev.data(), Row.size(), 3), C.Filter) << C.Name;
  }
}

}  // namespace
