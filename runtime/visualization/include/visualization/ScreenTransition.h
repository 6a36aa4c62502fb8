// Where the objects of a screen transition start and end. Kinds: 0 none; 1 to 4 the new screen
// slides in from the left, right, top, bottom; 5 to 8 the old screen slides out to the left,
// right, top, bottom; 9 to 12 both screens are pushed together inside a wrapper.
#pragma once

#include <cstdint>

namespace ScreenTransition {

enum class Mover
{
    None,
    New,
    Old,
    Wrapper,
};

struct Point
{
    float x = 0;
    float y = 0;
    bool operator==(const Point&) const = default;
};

struct Size
{
    float width = 0;
    float height = 0;
};

// The open pushing slide-in panel that enters the positions: p is the height of a kind-11 panel,
// pw the width of a kind-10 panel, ph minus the height of a kind-11 or the height of a kind-12
// panel; all 0 without one.
struct PanelOffsets
{
    float p = 0;
    float pw = 0;
    float ph = 0;
};

struct Plan
{
    Mover mover = Mover::None;
    Point start;
    Point end;
    // Where the new and the old screen are put (relative to the root, or to the wrapper for kinds
    // 9 to 12) before the move starts; unset ones stay where they are.
    bool placeNew = false;
    Point newAt;
    bool placeOld = false;
    Point oldAt;
    Size wrapper;
};

// display: W x H; next and old: the sizes of the new and the old screen; x0: the smaller of their
// x positions; newX and oldX their own x positions.
Plan Compute(int32_t kind, Size display, Size next, Size old, float x0, float newX, float oldX,
             PanelOffsets panel = {});

// 650 ms when the project stores 0.
uint32_t Duration(int32_t requested, uint32_t projectValue);

} // namespace ScreenTransition
