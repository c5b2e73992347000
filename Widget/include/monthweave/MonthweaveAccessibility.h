// The accessible table for every calendar of a Qt application. A MonthweaveWidget's calendar is
// an accessible table for screen readers (through Qt's accessibility framework, and so AT-SPI)
// on its own; a TMonthweave on a form is one only once the application asks for it here. Off
// by default: without the call a form's calendar is the plain window it always was.
#pragma once

namespace mw {

// Makes the window of every calendar an accessible table, also of calendars on forms (those
// made before the call too): seven column headers named by the day names, one cell per day
// named by its full date in the user's language, with its texts, its states and a press action.
// From then on the focused day, the selection and the month shown reach assistive technology
// as events whenever the calendar shows a change. Call it once the application object exists:
// after TApplication::Initialize, or after creating the QApplication of a Qt program. Calling
// it again does nothing more; the switch lasts as long as the process. True once it is on;
// without a QApplication it does nothing, says so with a qWarning and gives false.
bool EnableMonthweaveAccessibility();

}  // namespace mw
