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
// for its web-server processes. Marked (Value::NotShared) while the project loads, before other
// threads run.
void MarkPlcTagNotShared(Value& value);
bool IsPlcTagNotShared(const Value& value);

// On in a web-server process (its tag module switches it): every setter of a marked tag refuses
// and reports the write, so that a slider, a button, an entry or anything else the browser drives
// never shows a value that no PLC holds. Off, marked tags are written as any other.
void RefuseWritesNotShared(bool on);

} // namespace Tag
