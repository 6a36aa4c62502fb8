// The open screens as the control functions ask them for a control by its number.
#pragma once

#include <cstdint>

namespace Controls {
class ListBox;
class SubScreenContainer;
class TableControl;
} // namespace Controls

namespace SF {

// GUI thread only. Null when the screen or the control is missing.
class ControlFinderAbs
{
public:
    virtual ~ControlFinderAbs() = default;
    // The front screen: the top pop-up, else the current screen.
    virtual bool HasFrontScreen() = 0;
    virtual Controls::ListBox* FindListBox(std::uint32_t number) = 0;
    // The parameter table of that id, on the front screen.
    virtual Controls::TableControl* FindParameterList(std::uint32_t id) = 0;
    // On the current screen.
    virtual Controls::SubScreenContainer* FindSubScreenContainer(std::uint32_t number) = 0;
};

// The runtime's root visualization's screens.
ControlFinderAbs& RootControlFinder();

} // namespace SF
