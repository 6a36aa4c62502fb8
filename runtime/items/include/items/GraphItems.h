// The trend graph among the item readers: its creator, the runtime it reaches, and the command
// buttons that show its times or switch its autoscroll.
#pragma once

#include <cstdint>

class Runtime;

namespace Controls {
class Button;
}

namespace Items {

class ControlFactory;

// The runtime the graphs reach; null uninstalls. Without one, graphs stand in.
void InstallGraphRuntime(Runtime* runtime);
void RegisterGraphCreator(ControlFactory& factory);
// Codes 3072-3074 show the graph's start, end or ruler time in the format the parameter names
// (a project text id); 3090 switches its autoscroll when released.
void BindGraphButton(Controls::Button& button, uint16_t code, uint32_t graphItemId,
                     uint32_t parameter);
// Code 3099: the button shows whether the graph block of that id samples (state 1) or not; no
// binding when there is no such block.
void BindGraphBlockButton(Controls::Button& button, uint16_t blockId);
// Every screen change, before the new screen is built.
void ClearGraphRegistries();

} // namespace Items
