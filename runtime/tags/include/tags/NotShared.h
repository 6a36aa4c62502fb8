// A web-server process writes only the PLC tags that its daemon shares with it: a write into any
// other is refused before anything changes, whichever way it came (an entry, a slider, a button,
// a script).
#pragma once

#include <cstdint>
#include <string>

namespace Tag {

// "tags: tag <id> is not shared with the web daemon".
std::string NotSharedText(std::uint32_t tagId);

// Tells of a refused write into tagId: shown as a system message the first time for each tag,
// logged on channel "tag" every time. Any thread.
void ReportNotShared(std::uint32_t tagId);

// For tests: every tag is shown again.
void ForgetNotSharedShown();

} // namespace Tag
