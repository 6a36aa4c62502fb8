// The keyboards' short warning tone.
#pragma once

#include <functional>

namespace Platform {

using BeepFunction = std::function<void(unsigned frequencyHz, unsigned durationMs)>;

// A tone through the audio device where one can be opened; nothing otherwise. GUI thread.
void Beep(unsigned frequencyHz, unsigned durationMs);
// Puts another tone in place (tests); an empty function restores the audio one. Returns the
// function that was installed before.
BeepFunction SetBeepFunction(BeepFunction beep);

} // namespace Platform
