// The renderer's draw filter as the controls see it: whether a kit object needs drawing in this
// pass. The root visualization installs its test; the controls library cannot link it, so the
// test arrives as a function pointer. Without one installed everything is drawn. GUI thread.
#pragma once

class CGUIObject;

namespace Controls {

using DrawFilterFunction = bool (*)(const CGUIObject& object);

// Null removes the installed test.
void InstallDrawFilter(DrawFilterFunction filter);
DrawFilterFunction GetDrawFilter();

// False: the object lies beneath a popup or outside the area being drawn, so nothing of it shows.
bool NeedsDrawing(const CGUIObject& object);

} // namespace Controls
