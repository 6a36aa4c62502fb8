// The creators that more than one registration uses: the command item's (whose keyboard
// variant 1172 is the scroll-navigation list) and the sub-screen container's.
#pragma once

#include <items/ControlFactory.h>

namespace Items {

inline constexpr uint16_t ScrollNavigationCode = 1172;

using NavigationRows = std::function<std::unique_ptr<Controls::ScrollNavigationRowsAbs>()>;

// Without rows the list starts empty.
Controls::ControlBase* CreateScrollNavigation(const ItemSettings& settings,
                                              const BuildContext& context,
                                              const NavigationRows& rows);
ControlCreator CommandItemCreator(NavigationRows rows);
ControlCreator SubScreenCreator(Controls::SubScreenPositionsAbs* positions);

} // namespace Items
