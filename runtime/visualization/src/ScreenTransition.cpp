/*
 * Computes the geometry of a screen change without moving anything: the plan names what moves,
 * from where to where, and where screens are placed. Kinds 1 to 4 move the new screen in, 5 to 8
 * the old one out, 9 to 12 a wrapper holding both. The duration is chosen independently of the
 * plan.
 */
#include <visualization/ScreenTransition.h>

#include <algorithm>

namespace ScreenTransition {

namespace {

Plan Move(Mover mover, Point start, Point end)
{
    Plan plan;
    plan.mover = mover;
    plan.start = start;
    plan.end = end;
    return plan;
}

} // namespace

Plan Compute(int32_t kind, Size display, Size next, Size old, float x0, float newX, float oldX,
             PanelOffsets panel)
{
    const float W = display.width;
    const float H = display.height;
    const float nw = next.width;
    const float nh = next.height;
    const float ow = old.width;
    const float oh = old.height;
    // The kind-11 and kind-12 offsets only enter the vertical kinds that start at the edge of that
    // panel.
    const float ph11 = panel.ph < 0 ? panel.ph : 0;
    // At most one of the two is nonzero: a ph of -20 gives ph11 = -20 and ph12 = 0.
    const float ph12 = panel.ph > 0 ? panel.ph : 0;
    Plan plan;
    switch (kind) {
    case 1:
        plan = Move(Mover::New, {-nw, 0}, {0, 0});
        break;
    case 2:
        plan = Move(Mover::New, {W, 0}, {W - nw, 0});
        break;
    case 3:
        plan = Move(Mover::New, {0, -nh}, {0, 0});
        break;
    case 4:
        plan = Move(Mover::New, {0, H}, {0, H - nh});
        break;
    case 5:
        plan = Move(Mover::Old, {x0, -panel.p}, {-ow, -panel.p});
        plan.placeNew = true;
        plan.newAt = {W - nw, 0};
        break;
    case 6:
        plan = Move(Mover::Old, {W - ow + panel.pw, -panel.p}, {nw, -panel.p});
        break;
    case 7:
        // The larger height carries the old screen fully past the top edge even when the new one
        // is shorter.
        plan = Move(Mover::Old, {x0, ph11}, {x0, -std::max(nh, oh)});
        plan.placeNew = true;
        plan.newAt = {newX, H - nh};
        break;
    case 8:
        plan = Move(Mover::Old, {x0, H - oh + ph12}, {x0, nh});
        break;
    case 9:
        // With W = 800, nw = 300 and ow = 200 the wrapper ends at x = 300; the new screen, 200
        // inside it, lands at 500, which is W - nw.
        plan = Move(Mover::Wrapper, {x0, -panel.p}, {W - (nw + ow), -panel.p});
        plan.wrapper = {nw + ow, std::max(nh, oh)};
        plan.placeOld = plan.placeNew = true;
        plan.oldAt = {0, 0};
        // Cancels the wrapper's -panel.p, so the new screen ends at y = 0.
        plan.newAt = {ow, panel.p};
        break;
    case 10:
        plan = Move(Mover::Wrapper, {W - (nw + ow) + panel.pw, -panel.p}, {0, -panel.p});
        plan.wrapper = {nw + ow, std::max(nh, oh)};
        plan.placeOld = plan.placeNew = true;
        plan.newAt = {0, panel.p};
        plan.oldAt = {nw, 0};
        break;
    case 11:
        plan = Move(Mover::Wrapper, {0, ph11}, {0, H - (nh + oh)});
        plan.wrapper = {std::max(nw, ow), nh + oh};
        plan.placeOld = plan.placeNew = true;
        plan.oldAt = {oldX, 0};
        plan.newAt = {newX, oh};
        break;
    case 12:
        plan = Move(Mover::Wrapper, {0, H - (nh + oh) + ph12}, {0, 0});
        plan.wrapper = {std::max(nw, ow), nh + oh};
        plan.placeOld = plan.placeNew = true;
        plan.newAt = {newX, 0};
        plan.oldAt = {oldX, nh};
        break;
    // Another kind yields the plan as default-constructed.
    default:
        break;
    }
    return plan;
}

uint32_t Duration(int32_t requested, uint32_t projectValue)
{
    // Zero counts as a request; only a negative value falls back to the project's, and to 650 when
    // that is zero.
    if (requested >= 0) {
        return static_cast<uint32_t>(requested);
    }
    return projectValue != 0 ? projectValue : 650;
}

} // namespace ScreenTransition
