// A web-server process writes only the PLC tags that its daemon shares with it: a write into any
// other is refused before anything changes, whichever way it came (an entry, a slider, a button,
// a script).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Tag {

// "tags: tag <id> is not shared with the web daemon".
std::string NotSharedText(std::uint32_t tagId);

// Tells of a refused write into tagId the first time for each tag: an error system message, a
// Warning on channel "tag" and, where one is set, the notice to the daemon. Later refusals of the
// same tag say nothing: a slider dragged through a refused tag would write a line per step. Any
// thread.
void ReportNotShared(std::uint32_t tagId);

// A web-server process tells its daemon of each tag's first refusal through this, so that the
// daemon's window shows the text too; empty (the default, and always in a daemon) tells no one.
// Called on the refusing thread, outside any lock.
void SetNotSharedNotice(std::function<void(std::uint32_t tagId)> notice);

// For tests: every tag is shown again.
void ForgetNotSharedShown();

class Value;

// A tag that the project puts on a PLC but does not share: the daemon neither reads nor writes it
// for its web-server processes. Marked (Value::NotShared) while the project loads, before other
// threads run.
void MarkPlcTagNotShared(Value& value);
bool IsPlcTagNotShared(const Value& value);
// Whether a web-server process refuses writes into the tag: a PLC tag (marked, or on a
// communication) without SyncWrite. A daemon checks a process's notice against it.
bool IsRefusedToWebServer(const Value& value);

// On in a web-server process (its tag module switches it): every setter of a marked tag refuses
// and reports the write, so that a slider, a button, an entry or anything else the browser drives
// never shows a value that no PLC holds. Off, marked tags are written as any other.
void RefuseWritesNotShared(bool on);

} // namespace Tag
