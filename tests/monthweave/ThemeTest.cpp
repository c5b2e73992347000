// Themes and language: system colours from the application's palette only when switched on,
// the calendar's palette colours with their contrast figures in a dark and a light palette, a
// palette change reaching a shown calendar, and the day names and long dates of the locale.
#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QPalette>
#include <QWidget>
#include <cstdio>
#include <string>

#include "../platform/GuiApp.h"
#include "MonthweaveFixture.h"
#include <monthweave/Backend.h>
#include <monthweave/Forms.h>
#include <monthweave/qt/QtWindowHost.h>

using namespace mw;

namespace {

// The colour tests compare against these numbers: clWindow must come out as Base (35) and not as
// Window (53), clHighlight as 42, 130, 218 and clGrayText as the disabled Text (110). Changing one
// here means changing the matching expectation.
QPalette DarkPalette() {
  QPalette P;
  const QColor Window(53, 53, 53), Base(35, 35, 35), Text(230, 230, 230);
  P.setColor(QPalette::Window, Window);
  P.setColor(QPalette::WindowText, Text);
  P.setColor(QPalette::Base, Base);
  P.setColor(QPalette::AlternateBase, Window);
  P.setColor(QPalette::Text, Text);
  P.setColor(QPalette::Button, Window);
  P.setColor(QPalette::ButtonText, Text);
  P.setColor(QPalette::Highlight, QColor(42, 130, 218));
  P.setColor(QPalette::HighlightedText, Qt::white);
  // Set after the plain Text colour, because setColor without a group writes that role in all
  // groups and would overwrite this grey with 230.
  P.setColor(QPalette::Disabled, QPalette::Text, QColor(110, 110, 110));
  P.setColor(QPalette::Mid, QColor(80, 80, 80));
  return P;
}

// Sets the application's palette for a test's scope and puts the system colours back after.
class TPaletteScope {
 public:
  // The old palette is read in the initialiser, before the body replaces it.
  explicit TPaletteScope(const QPalette& P) : FOld(QApplication::palette()) {
    QApplication::setPalette(P);
  }
  // Switches the system colours off whatever they were before, so a test may turn them on inside
  // the scope and need not undo it.
  ~TPaletteScope() {
    QApplication::setPalette(FOld);
    SetSystemColorsFromPalette(false);
  }

 private:
  QPalette FOld;
};

class TLocaleScope {
 public:
  explicit TLocaleScope(const QLocale& L) { QLocale::setDefault(L); }
  ~TLocaleScope() { QLocale::setDefault(FOld); }

 private:
  // A default-constructed QLocale copies the current default, and members are built before the
  // constructor's body runs, so this holds the locale from before setDefault(L).
  QLocale FOld;
};

}  // namespace

class ThemeTest : public MonthweaveTest {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    MonthweaveTest::SetUp();
  }
};

TEST_F(ThemeTest, SystemColorsComeFromThePaletteOnlyWhenSwitchedOn) {
  // The dark palette is in force before the first checks, so a white clWindow shows that the
  // palette alone changes nothing until the switch is on.
  TPaletteScope Dark(DarkPalette());
  EXPECT_FALSE(SystemColorsFromPalette());
  EXPECT_EQ(ColorToRGB(clWindow), clWhite) << "the fixed table by default";
  EXPECT_EQ(ColorToRGB(clBtnFace), static_cast<TColor>(0xF0F0F0));

  SetSystemColorsFromPalette(true);
  EXPECT_TRUE(SystemColorsFromPalette());
  EXPECT_EQ(ColorToRGB(clWindow), RGB(35, 35, 35));
  EXPECT_EQ(ColorToRGB(clWindowText), RGB(230, 230, 230));
  EXPECT_EQ(ColorToRGB(clHighlight), RGB(42, 130, 218));
  EXPECT_EQ(ColorToRGB(clGrayText), RGB(110, 110, 110));

  SetSystemColorsFromPalette(false);
  EXPECT_EQ(ColorToRGB(clWindow), clWhite);
}

TEST(ContrastTest, RatiosOfKnownPairs) {
  // The ratio is (lighter + 0.05) / (darker + 0.05) on relative luminance: white on black gives
  // 1.05 / 0.05 = 21. The grey 0x77 has a luminance of about 0.184, hence 1.05 / 0.234 = 4.48,
  // just short of 4.5.
  EXPECT_DOUBLE_EQ(ContrastRatio(clBlack, clWhite), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(clRed, clRed), 1.0);
  EXPECT_NEAR(ContrastRatio(RGB(0x77, 0x77, 0x77), clWhite), 4.48, 0.01);
  // Already readable colours stay; others move just far enough.
  EXPECT_EQ(ReadableColor(clBlack, clWhite), clBlack);
  const TColor Moved = ReadableColor(clYellow, clSkyBlue);
  EXPECT_GE(ContrastRatio(Moved, clSkyBlue), 4.5);
  EXPECT_NE(Moved, clBlack);
}

// The contrast of every text the calendar draws on a day against that day's background, in a
// dark palette and in the fixed light table; printed as the figures of the record.
TEST_F(ThemeTest, PaletteColorsKeepTextsReadableInADarkAndALightPalette) {
  struct Pair {
    const char* Name;
    TMonthweaveColor* Set;
  };
  TMonthweaveColors* C = MW->Colors();
  // These pointers are taken once and read in both passes, so the test relies on the colour sets
  // staying in place while their values change.
  const Pair Pairs[] = {{"day", C->Day()},
                        {"today", C->Today()},
                        {"Sunday", C->Sunday()},
                        {"Saturday", C->Saturday()},
                        {"trailing day", C->TrailingDay()},
                        {"selected day", C->Selectday()},
                        {"header", MW->Header()->Color()},
                        {"week bar", MW->WeekBar()->Color()}};
  for (const bool Dark : {true, false}) {
    SCOPED_TRACE(Dark ? "dark palette" : "fixed table");
    // The light pass sets the current palette again, which changes no colour, but its scope still
    // switches the system colours off at the end.
    TPaletteScope Scope(Dark ? DarkPalette() : QApplication::palette());
    SetSystemColorsFromPalette(Dark);
    // Switched off and on again so that the colours are derived from the palette now in force; on
    // the second pass the setting is still on from the first.
    MW->SetPaletteColors(false);
    MW->SetPaletteColors(true);
    if (Dark) {
      // Guards against measuring a light calendar in the dark pass: a grey of 35 has a luminance
      // of about 0.017, while white has 1.
      EXPECT_LT(RelativeLuminance(MW->Colors()->Day()->BackgroundColor()), 0.05);
    }
    for (const Pair& P : Pairs) {
      const TColor Back = P.Set->BackgroundColor();
      const double Number = ContrastRatio(P.Set->ForegroundColor(), Back);
      const double Info = ContrastRatio(P.Set->InfoColor(), Back);
      std::printf("contrast %-12s %-13s number %5.2f:1  info %5.2f:1\n", Dark ? "dark" : "light",
                  P.Name, Number, Info);
      EXPECT_GE(Number, 4.5) << P.Name;
      EXPECT_GE(Info, 4.5) << P.Name;
    }
  }
  MW->SetPaletteColors(false);
  EXPECT_EQ(MW->Color(), clWhite);
  EXPECT_EQ(MW->Colors()->Selectday()->ForegroundColor(), clYellow) << "the defaults come back";
  EXPECT_EQ(MW->Colors()->TrailingDay()->ForegroundColor(), clBtnFace);
}

TEST_F(ThemeTest, APaletteChangeReachesAShownCalendar) {
  TWindowHost* Previous = WindowHost();
  {
    // Locals are destroyed in reverse order: the dark palette goes first, then the calendar, the
    // form and last the host. The check after the block therefore sees whether the earlier host is
    // back.
    TQtWindowHost Qt;
    TForm Form(nullptr);
    TMonthweave Calendar(nullptr);
    Calendar.SetParent(&Form);
    Calendar.SetPaletteColors(true);
    Form.Show();
    QWidget* Widget = TQtWindowHost::WidgetOf(Calendar);
    // Grabbing renders the widget, so the count taken next already includes a first painting and a
    // later rise means a repaint.
    Widget->grab();
    const int Painted = TQtWindowHost::PaintCountOf(Calendar);
    // Switched on before the palette changes, so that the change finds the calendar already
    // following the palette.
    SetSystemColorsFromPalette(true);
    TPaletteScope Dark(DarkPalette());
    QElapsedTimer Timer;
    Timer.start();
    // The change arrives through the event loop, so events are pumped until both the new colour
    // and a repaint are seen. After 5 seconds the loop gives up and the expectations below report
    // what is lacking.
    while (
        (Calendar.Color() != RGB(35, 35, 35) || TQtWindowHost::PaintCountOf(Calendar) == Painted) &&
        Timer.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GT(TQtWindowHost::PaintCountOf(Calendar), Painted) << "repainted";
    EXPECT_EQ(Calendar.Color(), RGB(35, 35, 35));
    // The highlight has only about 3.96:1 against white, under the 4.5 asked for elsewhere, so the
    // adjusted colour is expected and not the plain one.
    EXPECT_EQ(Calendar.Colors()->Selectday()->BackgroundColor(),
              ReadableColor(RGB(42, 130, 218), clWhite));
  }
  EXPECT_EQ(WindowHost(), Previous);
}

TEST_F(ThemeTest, DayNamesAndLongDatesInTheUsersLanguage) {
  TLocaleScope German(QLocale(QLocale::German, QLocale::Germany));
  // Days count from Monday as 1, so 3 is Wednesday and 7 is Sunday.
  EXPECT_EQ(MW->HeaderText(3), "Wed") << "English by default";
  MW->SetLocaleDayNames(true);
  EXPECT_EQ(MW->HeaderText(3), "Mi.");
  EXPECT_EQ(MW->HeaderText(7), "So.");
  EXPECT_EQ(FormatDayName(3, true), "Mittwoch");
  EXPECT_EQ(FormatLongDate(2003, 8, 6), "Mittwoch, 6. August 2003");
  MW->SetOnGetHeaderText([](TCustomMonthweave*, TWeek, String& Text) { Text = "x"; });
  EXPECT_EQ(MW->HeaderText(3), "x") << "the application's text comes first";

  // Nested in the German scope: this one puts German back, then the outer one restores the
  // original default.
  TLocaleScope British(QLocale(QLocale::English, QLocale::UnitedKingdom));
  EXPECT_EQ(FormatLongDate(2003, 8, 6), "Wednesday, 6 August 2003");
  // Without a back end's formatter the same English text.
  const TLongDateFormatter Qt = SetLongDateFormatter(nullptr);
  const TDayNameFormatter QtNames = SetDayNameFormatter(nullptr);
  EXPECT_EQ(FormatLongDate(2003, 8, 6), "Wednesday, 6 August 2003");
  EXPECT_EQ(FormatLongDate(1, 1, 1), "Monday, 1 January 1");
  EXPECT_EQ(FormatDayName(7, false), "Sun");
  SetLongDateFormatter(Qt);
  SetDayNameFormatter(QtNames);
}
