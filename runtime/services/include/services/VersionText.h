// The runtime's version as the operator sees it on the splash, the boot error log and the About
// box.
#pragma once

namespace Tiller::Utility {

inline constexpr const char* RuntimeVersion = "10.4.0 (29090) ";

} // namespace Tiller::Utility
