// Where the demo's start screen has its items (examples/demo/screens/start.json) and the server's
// registers and coils that they show and set, for the suites that look at it in a window or in a
// browser's canvas.
#pragma once

#include "ProgramOnDisplay.h"

#include <cstdint>

namespace Halyard::Test::DemoStart {

constexpr Area SetpointField{40, 200, 200, 50}; // holding register 5
constexpr Area BlinkLamp{320, 200, 240, 50};    // shown (red) while coil 0 is set
constexpr Area PumpButton{320, 40, 240, 90};    // sets coil 10 while held
constexpr Area TrendButton{250, 120, 60, 50};   // to the trend screen
constexpr Area CounterLabel{40, 22, 200, 18};   // the labels above the value fields
constexpr std::uint32_t ButtonBlue = 0x3060A0;  // the buttons in their released look
constexpr int SetpointRegister = 5;
constexpr int BlinkCoil = 0;
constexpr int PumpCoil = 10;

} // namespace Halyard::Test::DemoStart
