// TPopupMenu: the menu a control names as its PopupMenu. The platform shows no menus; the
// component exists so that forms can hold one and controls refer to it.
#pragma once

#include <monthweave/Classes.h>

namespace mw {

// A popup menu component: kept for forms and for the controls that name it, never shown.
class TPopupMenu : public TComponent {
 public:
  using TComponent::TComponent;
};

}  // namespace mw
