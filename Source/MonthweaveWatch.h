// What the control holds across an event: a handler may free the control, or build another
// month so that the cells in hand now hold other days. Code that fires an event keeps a watch
// and asks it before it touches the control again.
#pragma once

#include <utility>

#include <monthweave/Classes.h>
#include <monthweave/Monthweave.h>

#include "MonthweavePrivate.h"

namespace mw {

class TMonthweaveWatch {
 public:
  explicit TMonthweaveWatch(TCustomMonthweave* Control)
      : FSelf(Control), FBuilds(Control->FPrivate->BuildCount) {}

  // The control is gone: touch none of it.
  bool Freed() const { return !FSelf; }
  // Freed, or another month was built since the watch began.
  bool Interrupted() const { return !FSelf || FSelf->FPrivate->BuildCount != FBuilds; }

 private:
  TObjectGuard<TCustomMonthweave> FSelf;
  uint32_t FBuilds;
};

// Sets a field of the control for a scope and puts the old value back on leaving, by an
// exception too, unless a handler freed the control meanwhile.
template <typename T>
class TGuardedValue {
 public:
  TGuardedValue(TCustomMonthweave* Control, T& Field, T Value)
      : FSelf(Control), FField(Field), FOld(std::exchange(Field, std::move(Value))) {}
  ~TGuardedValue() {
    if (FSelf) FField = std::move(FOld);
  }
  TGuardedValue(const TGuardedValue&) = delete;
  TGuardedValue& operator=(const TGuardedValue&) = delete;

 private:
  TObjectGuard<TCustomMonthweave> FSelf;
  T& FField;
  T FOld;
};

// One user action or call that may change the selection. The outermost one remembers the
// selected dates; Done fires OnSelectionChange when they differ. Nested actions fire nothing, and
// an action left by an exception fires nothing either.
class TSelectionAction {
 public:
  explicit TSelectionAction(TCustomMonthweave* Control)
      : FSelf(Control), FOutermost(Control->FSelectionActions++ == 0) {
    if (FOutermost) Control->CollectSelectedDates(Control->FSelectionBefore);
  }
  ~TSelectionAction() {
    if (FSelf && !FDone) --FSelf->FSelectionActions;
  }
  TSelectionAction(const TSelectionAction&) = delete;
  TSelectionAction& operator=(const TSelectionAction&) = delete;

  void Done() {
    if (!FSelf || FDone) return;
    FDone = true;
    --FSelf->FSelectionActions;
    if (!FOutermost) return;
    FSelf->CollectSelectedDates(FSelf->FSelectionAfter);
    if (FSelf->FSelectionAfter != FSelf->FSelectionBefore) FSelf->DoSelectionChange();
  }

 private:
  TObjectGuard<TCustomMonthweave> FSelf;
  bool FOutermost;
  bool FDone = false;
};

}  // namespace mw
