/*
 * Keeps one process-wide draw filter; with none installed NeedsDrawing lets every object draw,
 * otherwise the filter decides.
 */
#include <controls/DrawFilter.h>

namespace Controls {

namespace {

DrawFilterFunction g_DrawFilter = nullptr;

} // namespace

void InstallDrawFilter(DrawFilterFunction filter)
{
    g_DrawFilter = filter;
}

DrawFilterFunction GetDrawFilter()
{
    return g_DrawFilter;
}

bool NeedsDrawing(const CGUIObject& object)
{
    return g_DrawFilter == nullptr || g_DrawFilter(object);
}

} // namespace Controls
