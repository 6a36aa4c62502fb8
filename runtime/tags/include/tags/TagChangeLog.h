// The log server's side of tag-change reporting, and the process-wide holder of the installed one.
#pragma once

#include <string>

namespace Tag {

class Value;

class TagChangeLogAbs
{
public:
    virtual ~TagChangeLogAbs() = default;
    // True while tag-change logging runs (logger exists and runs, logging started, mode allows it).
    virtual bool IsLogging() const = 0;
    // value holds the new content, old a detached clone that holds the old content. Both are
    // formatted in the tag's display format by the log server.
    virtual void LogTagChange(const Value& value, const Value& old) = 0;
    virtual void LogTagEvent(const Value& value, const std::string& oldText,
                             const std::string& newText) = 0;
};

namespace TagChangeLog {

// Null when no log server exists. The log server installs itself and clears itself at its end.
TagChangeLogAbs* Instance();
void Install(TagChangeLogAbs* log);
// False for a null log or when the value's changes are not logged (LogChanges clear, Internal
// set, a system value).
bool IsTagChangeLogged(const TagChangeLogAbs* log, const Value& value);

} // namespace TagChangeLog

} // namespace Tag
