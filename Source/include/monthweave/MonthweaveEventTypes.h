// The control's event types as form resources know them. A form binds each of its handlers as
// one of these (TFormReader::BindMethod), and an event of the control takes only a handler bound
// for its own type, although several types share one C++ signature.
#pragma once

#include <monthweave/FormReader.h>
#include <monthweave/Monthweave.h>

namespace mw {

// One for each event, named as its handler type is.
// @{
inline constexpr TEventType<TMWInitializeDayEvent> MWInitializeDayEventType{
    "TMWInitializeDayEvent"};
inline constexpr TEventType<TMWFreeDayEvent> MWFreeDayEventType{"TMWFreeDayEvent"};
inline constexpr TEventType<TMWGetHeaderTextEvent> MWGetHeaderTextEventType{
    "TMWGetHeaderTextEvent"};
inline constexpr TEventType<TMWGetTextEvent> MWGetTextEventType{"TMWGetTextEvent"};
inline constexpr TEventType<TMWGetHintTextEvent> MWGetHintTextEventType{"TMWGetHintTextEvent"};
inline constexpr TEventType<TMWGetHeaderColorEvent> MWGetHeaderColorEventType{
    "TMWGetHeaderColorEvent"};
inline constexpr TEventType<TMWGetWeekbarColorEvent> MWGetWeekbarColorEventType{
    "TMWGetWeekbarColorEvent"};
inline constexpr TEventType<TMWGetColorEvent> MWGetColorEventType{"TMWGetColorEvent"};
inline constexpr TEventType<TMWPaintHeaderEvent> MWPaintHeaderEventType{"TMWPaintHeaderEvent"};
inline constexpr TEventType<TMWPaintWeekBarEvent> MWPaintWeekBarEventType{"TMWPaintWeekBarEvent"};
inline constexpr TEventType<TMWPaintTextEvent> MWPaintTextEventType{"TMWPaintTextEvent"};
inline constexpr TEventType<TMWSelectDayEvent> MWSelectDayEventType{"TMWSelectDayEvent"};
inline constexpr TEventType<TMWGetWeekNumberEvent> MWGetWeekNumberEventType{
    "TMWGetWeekNumberEvent"};
inline constexpr TEventType<TMWGetDayEnabledEvent> MWGetDayEnabledEventType{
    "TMWGetDayEnabledEvent"};
inline constexpr TEventType<TMWSelectionChangeEvent> MWSelectionChangeEventType{
    "TMWSelectionChangeEvent"};
inline constexpr TEventType<TMWActivateDayEvent> MWActivateDayEventType{"TMWActivateDayEvent"};
inline constexpr TEventType<TMWTodayChangeEvent> MWTodayChangeEventType{"TMWTodayChangeEvent"};
// @}

}  // namespace mw
