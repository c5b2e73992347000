// How the widget looks, checked pixel by pixel at known places: the navigation bar in the
// palette, a disabled widget drawn from the Disabled group, a paintCell override and marker
// dots, the locale's first day and week numbers. With MONTHWEAVE_SCREENSHOTS=DIR each scene is
// also written there as a PNG to look at (beside QCalendarWidget for the side-by-side ones).
#include <gtest/gtest.h>

#include <climits>

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

#include <monthweave/MonthweaveWidget.h>
#include <monthweave/qt/QtWindowHost.h>

#include "../platform/GuiApp.h"

using namespace mw;

namespace {

QPalette DarkPalette() {
  QPalette P;
  const QColor Window(45, 45, 48), Base(30, 30, 30), Text(235, 235, 235);
  for (const auto& [Role, C] : {std::pair{QPalette::Window, Window},
                                {QPalette::Base, Base},
                                {QPalette::AlternateBase, Window},
                                {QPalette::Button, Window},
                                {QPalette::WindowText, Text},
                                {QPalette::Text, Text},
                                {QPalette::ButtonText, Text},
                                {QPalette::Light, QColor(70, 70, 74)},
                                {QPalette::Mid, QColor(80, 80, 84)},
                                {QPalette::Dark, QColor(20, 20, 20)},
                                {QPalette::Highlight, QColor(38, 110, 190)},
                                {QPalette::HighlightedText, QColor(Qt::white)}})
    P.setColor(Role, C);
  P.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
  return P;
}

void Save(QWidget& W, const char* Name) {
  const QByteArray Dir = qgetenv("MONTHWEAVE_SCREENSHOTS");
  if (!Dir.isEmpty()) W.grab().save(QString::fromUtf8(Dir) + "/" + Name + ".png");
}

void Show(QWidget& W, QSize Size = QSize(460, 380)) {
  W.resize(Size);
  W.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&W));
  QCoreApplication::processEvents();
}

// The calendar's own pixels at a client point of the control.
QColor ControlPixel(MonthweaveWidget& W, QPoint Client) {
  QWidget* Grid = TQtWindowHost::WidgetOf(*W.control());
  const int B = W.control()->FrameWidth();
  return Grid->grab().toImage().pixelColor(Client + QPoint(B, B));
}

QPoint Centre(const TRect& R) { return QPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2); }

// Draws a frame of its own over the control's cell for one date and nothing but a fill for
// another.
class FramedCalendar : public MonthweaveWidget {
 protected:
  void paintCell(QPainter* P, const QRect& R, QDate Date) const override {
    if (Date == QDate(2024, 5, 20)) {
      P->fillRect(R.adjusted(1, 1, -1, -1), QColor(250, 230, 120));
      return;
    }
    MonthweaveWidget::paintCell(P, R, Date);
    if (Date == QDate(2024, 5, 10)) {
      P->setPen(QPen(QColor(200, 0, 0), 3));
      P->drawRect(R.adjusted(3, 3, -4, -4));
    }
  }
};

class WidgetLookTest : public ::testing::Test {
 protected:
  void SetUp() override { EnsureGuiApp(); }
};

}  // namespace

TEST_F(WidgetLookTest, TheNavigationBarFollowsThePaletteAndRespectsTheRange) {
  for (const bool Dark : {false, true}) {
    SCOPED_TRACE(Dark ? "dark" : "light");
    QWidget Pair;
    if (Dark) Pair.setPalette(DarkPalette());
    auto* L = new QHBoxLayout(&Pair);
    auto* Ours = new MonthweaveWidget;
    auto* Theirs = new QCalendarWidget;
    L->addWidget(Ours);
    L->addWidget(Theirs);
    for (auto* C : {static_cast<QWidget*>(Ours), static_cast<QWidget*>(Theirs)})
      C->setMinimumSize(420, 300);
    Ours->setSelectedDate(QDate(2024, 5, 14));
    Theirs->setSelectedDate(QDate(2024, 5, 14));
    Show(Pair, QSize(900, 340));
    auto* Bar = Ours->findChild<QWidget*>("monthweave_navigationbar");
    ASSERT_NE(Bar, nullptr);
    EXPECT_EQ(Bar->grab().toImage().pixelColor(Bar->width() / 3, 2),
              Pair.palette().color(QPalette::Highlight));
    EXPECT_EQ(
        ControlPixel(*Ours, Centre(Ours->control()->FindCell(EncodeDate(2024, 5, 8))->CellRect) +
                                QPoint(0, 12)),
        Pair.palette().color(QPalette::Base));
    // The week bar's edge comes from the palette too: no white line in a dark one.
    const TRect Bar2 = Ours->control()->WeekBarRect();
    const int Y = (Bar2.Top + Bar2.Bottom) / 2;
    EXPECT_EQ(ControlPixel(*Ours, QPoint(Bar2.Right - 3, Y)).rgb(),
              Pair.palette().color(QPalette::Light).rgb());
    EXPECT_EQ(ControlPixel(*Ours, QPoint(Bar2.Right - 1, Y)).rgb(),
              Pair.palette().color(QPalette::Mid).rgb());
    // And the sunken edge round the grid: its outer ring is Mid at the top left, Light at the
    // bottom right, from the widget's palette, not the application's.
    const QImage Frame = TQtWindowHost::WidgetOf(*Ours->control())->grab().toImage();
    EXPECT_EQ(Frame.pixelColor(Frame.width() / 2, 0).rgb(),
              Pair.palette().color(QPalette::Mid).rgb());
    EXPECT_EQ(Frame.pixelColor(Frame.width() - 1, Frame.height() / 2).rgb(),
              Pair.palette().color(QPalette::Light).rgb());
    Save(Pair, Dark ? "widget-beside-qcalendar-dark" : "widget-beside-qcalendar-light");

    // At the end of the range the buttons that would leave it are disabled.
    Ours->setDateRange(QDate(2024, 1, 1), QDate(2024, 5, 31));
    EXPECT_FALSE(Ours->findChild<QWidget*>("monthweave_nextmonth")->isEnabled());
    EXPECT_TRUE(Ours->findChild<QWidget*>("monthweave_prevmonth")->isEnabled());
    for (const char* Name : {"monthweave_prevmonth", "monthweave_nextmonth",
                             "monthweave_monthbutton", "monthweave_today"})
      EXPECT_EQ(Ours->findChild<QWidget*>(Name)->focusPolicy(), Qt::NoFocus) << Name;
  }
}

TEST_F(WidgetLookTest, ADisabledWidgetIsDrawnFromTheDisabledGroup) {
  MonthweaveWidget W;
  QPalette P = W.palette();
  P.setColor(QPalette::Disabled, QPalette::Base, QColor(200, 210, 220));
  W.setPalette(P);
  W.setSelectedDate(QDate(2024, 5, 14));
  Show(W);
  const QPoint Empty =
      Centre(W.control()->FindCell(EncodeDate(2024, 5, 8))->CellRect) + QPoint(0, 12);
  EXPECT_EQ(ControlPixel(W, Empty), P.color(QPalette::Active, QPalette::Base));
  W.setEnabled(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(ControlPixel(W, Empty), QColor(200, 210, 220));
  Save(W, "widget-disabled");
  W.setEnabled(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(ControlPixel(W, Empty), P.color(QPalette::Active, QPalette::Base));
}

TEST_F(WidgetLookTest, PaintCellDrawsOverOrInsteadOfTheCellAndMarkersShow) {
  FramedCalendar W;
  const QList<QColor> Dots{QColor(230, 30, 30), QColor(30, 160, 30), QColor(30, 30, 230)};
  QList<QColor> Many;
  for (int I = 0; I < 30; ++I) Many.append(QColor(120, 40, 160));
  W.setDayDataProvider([&](QDate D, int Role) -> QVariant {
    if (Role == Qt::DecorationRole && D == QDate(2024, 5, 14)) return QVariant::fromValue(Dots);
    if (Role == Qt::DecorationRole && D == QDate(2024, 5, 15)) return QVariant::fromValue(Many);
    if (Role == Qt::DecorationRole && D == QDate(2024, 5, 16)) return QColor(10, 120, 120);
    if (Role == Qt::DisplayRole && D == QDate(2024, 5, 16)) return QStringLiteral("Review");
    return {};
  });
  W.setSelectedDate(QDate(2024, 5, 2));
  Show(W, QSize(520, 420));
  TMonthweave& C = *W.control();
  // Over the cell: the frame beside the control's drawing.
  const TRect Tenth = C.FindCell(EncodeDate(2024, 5, 10))->CellRect;
  EXPECT_EQ(ControlPixel(W, QPoint(Tenth.Left + 4, Centre(Tenth).y())), QColor(200, 0, 0));
  // Instead of it: the override's fill alone.
  EXPECT_EQ(ControlPixel(W, Centre(C.FindCell(EncodeDate(2024, 5, 20))->CellRect)),
            QColor(250, 230, 120));
  // The dots lie along the bottom of the cell, from its left.
  const TRect Fourteenth = C.FindCell(EncodeDate(2024, 5, 14))->CellRect;
  const int Size = std::clamp(RectHeight(Fourteenth) / 8, 4, 8), Gap = Size / 2 + 1;
  for (int I = 0; I < 3; ++I) {
    const QPoint Dot(Fourteenth.Left + 3 + I * (Size + Gap) + Size / 2,
                     Fourteenth.Bottom - 3 - Size / 2);
    EXPECT_EQ(ControlPixel(W, Dot), Dots[I]) << I;
  }
  Save(W, "widget-markers-paintcell");
}

TEST_F(WidgetLookTest, GermanStartsOnMondayWithIsoWeeks) {
  MonthweaveWidget W;
  W.setLocale(QLocale(QLocale::German, QLocale::Germany));
  W.setSelectedDate(QDate(2026, 12, 16));
  Show(W, QSize(520, 400));
  TMonthweave& C = *W.control();
  EXPECT_EQ(W.firstDayOfWeek(), Qt::Monday);
  EXPECT_EQ(C.HeaderText(1), "Mo.");
  EXPECT_EQ(DayOfTheWeek(C.StartDate()), 1);
  EXPECT_EQ(C.WeekNumber(0), 49);
  EXPECT_EQ(C.WeekNumber(C.RowCount() - 1), 53);
  Save(W, "widget-german-iso-dec-2026");
  W.showNextMonth();
  EXPECT_EQ(C.WeekNumber(0), 53) << "the row of 1 January 2027 is the last week of 2026";
  EXPECT_EQ(C.WeekNumber(1), 1);
  Save(W, "widget-german-iso-jan-2027");
}

TEST_F(WidgetLookTest, RightToLeftMirrorsTheBarAndTellsTheControl) {
  MonthweaveWidget W;
  W.setLocale(QLocale(QLocale::Arabic, QLocale::Egypt));
  W.setLayoutDirection(Qt::RightToLeft);
  W.setSelectedDate(QDate(2024, 5, 14));
  Show(W, QSize(520, 400));
  EXPECT_EQ(W.control()->BiDiMode(), bdRightToLeft);
  auto* Prev = W.findChild<QWidget*>("monthweave_prevmonth");
  auto* Next = W.findChild<QWidget*>("monthweave_nextmonth");
  EXPECT_GT(Prev->x(), Next->x()) << "the previous month is at the right";
  Save(W, "widget-rtl-arabic");
}

// Centred numbers by default, as QCalendarWidget's; the corner on request. The whole grid of
// lines, out to its edges, with gridVisible, in the palette's line colour.
TEST_F(WidgetLookTest, DayNumbersAreCentredAndTheGridIsClosedAllRound) {
  MonthweaveWidget W;
  W.setPalette(DarkPalette());
  W.setSelectedDate(QDate(2024, 5, 14));
  Show(W);
  TMonthweave& C = *W.control();
  EXPECT_EQ(W.dayNumberAlignment(), Qt::AlignCenter);
  EXPECT_EQ(C.DayNumberAlignment(), daCenter);
  const TRect Eighth = C.FindCell(EncodeDate(2024, 5, 8))->CellRect;
  const TRect Day = C.FindCell(EncodeDate(2024, 5, 8))->DayRect;
  EXPECT_EQ(Day.Left + Day.Right, Eighth.Left + Eighth.Right);
  EXPECT_NEAR(Day.Top + Day.Bottom, Eighth.Top + Eighth.Bottom, 1);

  EXPECT_TRUE(W.setProperty("dayNumberAlignment",
                            QVariant::fromValue(Qt::Alignment(Qt::AlignTop | Qt::AlignLeft))));
  EXPECT_EQ(C.DayNumberAlignment(), daTopLeft);
  EXPECT_EQ(W.property("dayNumberAlignment").value<Qt::Alignment>(), Qt::AlignTop | Qt::AlignLeft);
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression("setDayNumberAlignment: 0x22 is neither"));
  W.setDayNumberAlignment(Qt::AlignRight | Qt::AlignBottom);
  EXPECT_EQ(C.DayNumberAlignment(), daTopLeft);
  W.setDayNumberAlignment(Qt::AlignCenter);

  // The grid's outer edges: the first cell's left and top pixel, the last cell's right and
  // bottom one, in the palette's Mid (the control's line colour).
  const QColor Line = DarkPalette().color(QPalette::Mid),
               Base = DarkPalette().color(QPalette::Base);
  const TRect First = C.Cells(0)->CellRect, Last = C.Cells(C.CellCount() - 1)->CellRect;
  const std::vector<QPoint> Edges{
      QPoint(First.Left, Centre(First).y()), QPoint(Centre(First).x(), First.Top),
      QPoint(Last.Right - 1, Centre(Last).y()), QPoint(Centre(Last).x(), Last.Bottom - 1)};
  for (const QPoint P : Edges) EXPECT_NE(ControlPixel(W, P), Line) << P.x() << "," << P.y();
  W.setGridVisible(true);
  EXPECT_TRUE(C.Options().Contains(moGridLines));
  EXPECT_FALSE(C.Options().Contains(moLines));
  QCoreApplication::processEvents();
  for (const QPoint P : Edges) EXPECT_EQ(ControlPixel(W, P), Line) << P.x() << "," << P.y();
  EXPECT_EQ(ControlPixel(W, Centre(Eighth) + QPoint(0, 12)), Base);
  Save(W, "widget-grid-dark");
}

// At the minimum size no two header names touch, in any header format or language: each name,
// measured in the header's font, fits inside its column with a pixel to spare on either side.
TEST_F(WidgetLookTest, TheMinimumSizeKeepsTheHeaderNamesApart) {
  using H = MonthweaveWidget;
  for (const QLocale::Language Language :
       {QLocale::English, QLocale::German, QLocale::Russian, QLocale::Portuguese}) {
    for (const H::HorizontalHeaderFormat Format :
         {H::SingleLetterDayNames, H::ShortDayNames, H::LongDayNames}) {
      const QLocale Locale(Language);
      SCOPED_TRACE(Locale.name().toStdString() + " format " + std::to_string(int(Format)));
      MonthweaveWidget W;
      W.setLocale(Locale);
      W.setHorizontalHeaderFormat(Format);
      W.setMinimumSize(W.minimumSizeHint());
      Show(W, W.minimumSizeHint());
      TMonthweave& C = *W.control();
      ASSERT_EQ(W.size(), W.minimumSizeHint());
      QFont Font = W.font();
      Font.setBold(C.Header()->Bold());
      const QFontMetrics Metrics(Font);
      int PreviousRight = INT_MIN;
      for (int Column = 0; Column < 7; ++Column) {
        const TRect R = C.HeaderColumnRect(Column);
        const QString Name =
            QString::fromStdString(C.HeaderText(TWeek((C.FirstDayOfWeek() - 1 + Column) % 7 + 1)));
        const int Width =
            std::max(Metrics.horizontalAdvance(Name), Metrics.boundingRect(Name).width());
        const int Left = R.Left + (RectWidth(R) - Width) / 2;
        EXPECT_GT(Left, PreviousRight) << Name.toStdString();
        EXPECT_GT(Left, R.Left) << Name.toStdString();
        EXPECT_LT(Left + Width, R.Right) << Name.toStdString();
        PreviousRight = Left + Width;
      }
    }
  }
}
