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

class Value;

// A tag that the project puts on a PLC but does not share: the daemon neither reads nor writes it
// for its web-server processes, whose entries into it are refused. Marked while the project
// loads; any thread reads.
void MarkPlcTagNotShared(const Value* value);
bool IsPlcTagNotShared(const Value* value);
void ForgetPlcTagsNotShared();

} // namespace Tag
