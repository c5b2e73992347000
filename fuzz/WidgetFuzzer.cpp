// Bytes read as a sequence of operations on a shown MonthweaveWidget: its slots and setters with
// dates of any value (invalid, out of range, the ends of the years), selection modes, ranges,
// locales, directions, text formats, clicks, double-clicks and keys through Qt's events, the
// navigation bar's buttons, paints, resizes, hiding, disabling and reparenting, and accessibility
// queries and actions interleaved. Handlers of its signals and its day-data provider may delete
// the widget (plain delete from a signal; deleteLater from the provider, which is asked during a
// paint), hide or reparent it, or call back into it. After every operation the
// widget's invariants are checked (the selection inside the range, in date order, a valid page);
// a deleted widget is made again for the operations that follow. A crash, a sanitizer report or
// a broken invariant is a finding.
//
// Input format: one opcode byte, then that operation's arguments; reads past the end give zeros.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <QWidget>

#include "FuzzSupport.h"
#include <monthweave/MonthweaveWidget.h>
#include <monthweave/SysUtils.h>
#include <monthweave/qt/QtWindowHost.h>

using namespace mw;

namespace {

// With MONTHWEAVE_FUZZ_TRACE set, each operation and reaction is written to standard error.
const bool Trace = std::getenv("MONTHWEAVE_FUZZ_TRACE") != nullptr;

class TReader {
 public:
  TReader(const uint8_t* Data, size_t Size) : FData(Data), FSize(Size) {}
  bool More() const { return FPos < FSize; }
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  uint16_t U16() {
    const uint16_t Low = Byte();
    return static_cast<uint16_t>(Low | (Byte() << 8));
  }

 private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

QDate DateArg(TReader& In) {
  static const QDate Edges[] = {QDate(),
                                QDate(1, 1, 1),
                                QDate(1, 2, 1),
                                QDate(9999, 12, 31),
                                QDate(9999, 11, 30),
                                QDate(10000, 1, 1),
                                QDate(-1, 6, 1),
                                QDate(1899, 12, 30),
                                QDate(2024, 2, 29),
                                QDate(2026, 12, 31)};
  const uint8_t Kind = In.Byte();
  if (Kind < 64) return Edges[Kind % std::size(Edges)];
  // Around 2024, where the months of the other operations are.
  return QDate(2024, 1, 1).addDays(static_cast<int16_t>(In.U16()) % 800);
}

// What a handler of a signal or the provider does when its turn comes.
enum TReaction : uint8_t { rNothing, rDelete, rHide, rReparent, rReenter, rReactionCount };

class TSession {
 public:
  TSession() {
    FWindow = std::make_unique<QWidget>();
    FOther = std::make_unique<QWidget>();
    new QVBoxLayout(FWindow.get());
    FWindow->resize(520, 420);
    FWindow->show();
    FOther->resize(300, 300);
    Make();
  }
  ~TSession() {
    delete FCalendar.data();
    FWindow.reset();
    FOther.reset();
  }

  void Run(TReader& In) {
    for (int Ops = 0; In.More() && Ops < 200; ++Ops) {
      if (!FCalendar) Make();
      Step(In);
      QCoreApplication::processEvents();
      if (FCalendar) Check();
    }
  }

 private:
  void Make() {
    auto* C = new MonthweaveWidget;
    FWindow->layout()->addWidget(C);
    FCalendar = C;
    FReaction = rNothing;
    FProviderReaction = rNothing;
    const auto React = [this] { ReactNow(FReaction); };
    QObject::connect(C, &MonthweaveWidget::selectionChanged, React);
    QObject::connect(C, &MonthweaveWidget::clicked, React);
    QObject::connect(C, &MonthweaveWidget::activated, React);
    QObject::connect(C, &MonthweaveWidget::currentPageChanged, React);
    QObject::connect(C, &MonthweaveWidget::daySelected, React);
    C->setDayDataProvider([this](QDate D, int Role) -> QVariant {
      if (FProviderReaction != rNothing && ++FProviderCalls % 17 == 0) {
        const TReaction R = FProviderReaction;
        FProviderReaction = rNothing;  // once: a reaction at every paint would never end
        // Asked during a paint: Qt's own paint of the window's other widgets still holds the
        // widget, so it goes by deleteLater, as any widget from a paint event.
        if (R == rDelete && FCalendar)
          FCalendar->deleteLater();
        else
          ReactNow(R);
      }
      switch (Role) {
        case Qt::DisplayRole: return D.day() % 3 ? QVariant() : QVariant(QStringLiteral("Note"));
        case Qt::DecorationRole:
          return D.day() % 4 ? QVariant() : QVariant::fromValue(QList<QColor>(D.day(), Qt::red));
        case Qt::BackgroundRole: return D.day() % 5 ? QVariant() : QVariant(QColor(Qt::yellow));
        default: return {};
      }
    });
  }

  // Runs a reaction once; a reaction set to run again arms itself anew.
  void ReactNow(TReaction R) {
    if (FReacting || !FCalendar) return;
    if (Trace && R != rNothing) std::fprintf(stderr, "react %d\n", int(R));
    FReacting = true;
    FReaction = rNothing;
    switch (R) {
      case rDelete: delete FCalendar.data(); break;
      case rHide: FCalendar->hide(); break;
      case rReparent:
        FCalendar->setParent(FCalendar->window() == FWindow.get() ? FOther.get() : FWindow.get());
        FCalendar->show();
        break;
      case rReenter:
        FCalendar->showNextMonth();
        if (FCalendar) FCalendar->setSelectedDate(QDate(2024, 7, 4));
        if (FCalendar) FCalendar->updateCells();
        break;
      default: break;
    }
    FReacting = false;
  }

  QWidget* Grid() const { return TQtWindowHost::WidgetOf(*FCalendar->control()); }

  void Press(TReader& In, bool Double) {
    QWidget* G = Grid();
    if (!G) return;
    const QPoint At(In.Byte() % std::max(1, G->width()), In.Byte() % std::max(1, G->height()));
    const Qt::KeyboardModifiers Mods = Qt::KeyboardModifiers(
        (In.Byte() & 3) * Qt::ShiftModifier);  // none, Shift, Ctrl, Shift+Ctrl
    const QPointer<QWidget> Alive(G);
    const QPointF Global = G->mapToGlobal(QPointF(At));
    for (const QEvent::Type T :
         {QEvent::MouseButtonPress, Double ? QEvent::MouseButtonDblClick : QEvent::MouseMove,
          QEvent::MouseButtonRelease}) {
      if (!Alive) return;
      const Qt::MouseButtons Held =
          T == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
      QMouseEvent E(T, QPointF(At), Global, T == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    Held, Mods);
      QApplication::sendEvent(G, &E);
    }
  }

  void Key(TReader& In) {
    static const int Keys[] = {Qt::Key_Left,  Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,
                               Qt::Key_Home,  Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
                               Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter,  Qt::Key_Escape,
                               Qt::Key_1,     Qt::Key_9,      Qt::Key_Tab};
    const int K = Keys[In.Byte() % std::size(Keys)];
    const Qt::KeyboardModifiers Mods = Qt::KeyboardModifiers((In.Byte() & 3) * Qt::ShiftModifier);
    FCalendar->setFocus();
    const QPointer<QWidget> Target(QApplication::focusWidget() ? QApplication::focusWidget()
                                                               : FCalendar.data());
    const QString Text = K == Qt::Key_1 ? "1" : K == Qt::Key_9 ? "9" : QString();
    QKeyEvent Down(QEvent::KeyPress, K, Mods, Text);
    QApplication::sendEvent(Target, &Down);
    if (!Target) return;
    QKeyEvent Up(QEvent::KeyRelease, K, Mods, Text);
    QApplication::sendEvent(Target, &Up);
  }

  void Accessibility(TReader& In) {
    QWidget* G = Grid();
    if (!G) return;
    QAccessibleInterface* Table = QAccessible::queryAccessibleInterface(G);
    if (!Table || !Table->isValid()) return;
    const int Count = Table->childCount();
    if (Count <= 0) return;
    QAccessibleInterface* Cell = Table->child(In.Byte() % Count);
    if (!Cell) return;
    (void)Cell->text(QAccessible::Name);
    (void)Cell->text(QAccessible::Description);
    (void)Cell->state();
    (void)Cell->rect();
    if (In.Byte() & 1)
      if (QAccessibleActionInterface* A = Cell->actionInterface())
        A->doAction(QAccessibleActionInterface::pressAction());
  }

  void Step(TReader& In) {
    MonthweaveWidget& C = *FCalendar;
    const int Op = In.Byte() % 22;
    if (Trace) std::fprintf(stderr, "op %d\n", Op);
    switch (Op) {
      case 0: C.setSelectedDate(DateArg(In)); break;
      case 1: {
        const QDate Min = DateArg(In);
        C.setDateRange(Min, DateArg(In));
        break;
      }
      case 2: {
        const int Year = static_cast<int16_t>(In.U16());
        C.setCurrentPage(Year, static_cast<int8_t>(In.Byte()));
        break;
      }
      case 3:
        switch (In.Byte() % 6) {
          case 0: C.showNextMonth(); break;
          case 1: C.showPreviousMonth(); break;
          case 2: C.showNextYear(); break;
          case 3: C.showPreviousYear(); break;
          case 4: C.showToday(); break;
          default: C.showSelectedDate(); break;
        }
        break;
      case 4: C.setSelectionMode(MonthweaveWidget::SelectionMode(In.Byte() % 6)); break;
      // 0 is no day; Qt's enum holds no value past 7.
      case 5: C.setFirstDayOfWeek(Qt::DayOfWeek(In.Byte() % 8)); break;
      case 6:
        C.setHorizontalHeaderFormat(MonthweaveWidget::HorizontalHeaderFormat(In.Byte() % 5));
        if (!FCalendar) break;
        C.setVerticalHeaderFormat(MonthweaveWidget::VerticalHeaderFormat(In.Byte() % 6));
        break;
      case 7: {
        QList<QDate> Dates;
        for (int N = In.Byte() % 6; N > 0; --N) Dates.append(DateArg(In));
        C.setSelectedDates(Dates);
        break;
      }
      case 8: Press(In, false); break;
      case 9: Press(In, true); break;
      case 10: Key(In); break;
      case 11:
        if (QWidget* G = Grid()) G->repaint();
        break;
      case 12: {
        static const QLocale::Language Languages[] = {QLocale::English,  QLocale::German,
                                                      QLocale::Arabic,   QLocale::Hebrew,
                                                      QLocale::Japanese, QLocale::C};
        C.setLocale(QLocale(Languages[In.Byte() % std::size(Languages)]));
        if (!FCalendar) break;  // a handler of what the new locale changed deleted it
        C.setLayoutDirection(In.Byte() & 1 ? Qt::RightToLeft : Qt::LeftToRight);
        break;
      }
      case 13: C.setEnabled(!C.isEnabled()); break;
      case 14: C.setVisible(!C.isVisible()); break;
      case 15: FReaction = TReaction(In.Byte() % rReactionCount); break;
      case 16: FProviderReaction = TReaction(In.Byte() % rReactionCount); break;
      case 17: Accessibility(In); break;
      case 18: {
        static const char* Buttons[] = {"monthweave_prevmonth", "monthweave_nextmonth",
                                        "monthweave_today"};
        if (auto* B = C.findChild<QWidget*>(Buttons[In.Byte() % std::size(Buttons)])) {
          const QPointer<QWidget> Alive(B);
          for (const QEvent::Type T : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            if (!Alive) break;
            const QPointF At = QRectF(B->rect()).center();
            QMouseEvent E(T, At, B->mapToGlobal(At), Qt::LeftButton,
                          T == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
            QApplication::sendEvent(B, &E);
          }
        }
        break;
      }
      case 19: C.resize(In.Byte() * 3, In.Byte() * 3); break;
      case 20: {
        QTextCharFormat F;
        if (In.Byte() & 1) F.setForeground(QColor(In.Byte(), In.Byte(), In.Byte()));
        if (In.Byte() & 1) F.setFontWeight(QFont::Bold);
        C.setDateTextFormat(DateArg(In), F);
        if (!FCalendar) break;
        C.setWeekdayTextFormat(Qt::DayOfWeek(1 + In.Byte() % 7), F);
        break;
      }
      default: C.updateCell(DateArg(In)); break;
    }
  }

  void Check() {
    const MonthweaveWidget& C = *FCalendar;
    if (C.minimumDate() > C.maximumDate()) Finding("the minimum date is past the maximum");
    const QDate S = C.selectedDate();
    if (!S.isValid() || S < C.minimumDate() || S > C.maximumDate())
      Finding("the selected date is outside the range", qPrintable(S.toString(Qt::ISODate)));
    if (C.monthShown() < 1 || C.monthShown() > 12) Finding("no month is shown");
    const QList<QDate> Dates = C.selectedDates();
    for (qsizetype I = 1; I < Dates.size(); ++I)
      if (!(Dates[I - 1] < Dates[I])) Finding("the selected dates are not in date order");
  }

  std::unique_ptr<QWidget> FWindow, FOther;
  QPointer<MonthweaveWidget> FCalendar;
  TReaction FReaction = rNothing, FProviderReaction = rNothing;
  int FProviderCalls = 0;
  bool FReacting = false;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzApplication(/*Widgets=*/true);
  SetApplicationExceptionHandler([](const std::exception&) {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TReader In(Data, Size);
  TSession Session;
  Session.Run(In);
  return 0;
}
