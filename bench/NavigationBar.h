// A widget's navigation bar on or off, where the widget has one (QCalendarWidget has; our
// widget may not yet): the benchmarks compare the calendars with the same parts shown.
#pragma once

template <typename TWidget>
void SetNavigationBar(TWidget& Widget, bool Visible) {
  if constexpr (requires { Widget.setNavigationBarVisible(Visible); })
    Widget.setNavigationBarVisible(Visible);
}
