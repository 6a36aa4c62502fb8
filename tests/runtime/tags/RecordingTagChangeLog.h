// A log-server fake that records every tag change it is handed, installed for one test's scope.
#pragma once

#include <tags/TagChangeLog.h>
#include <tags/Value.h>

#include <string>
#include <vector>

namespace Tag::Testing {

class RecordingTagChangeLog : public TagChangeLogAbs
{
public:
    // The texts are copied at the time of the call, as the value may change afterwards. The
    // pointer only tells which value it was and doesn't keep it alive.
    struct Entry
    {
        const Value* value;
        std::string oldText;
        std::string newText;
        bool oldIsInternalClone;
    };

    // There is one slot for the installed log, and the destructor empties it, so two of these must
    // not overlap.
    RecordingTagChangeLog() { TagChangeLog::Install(this); }
    ~RecordingTagChangeLog() override { TagChangeLog::Install(nullptr); }

    bool IsLogging() const override { return m_Logging; }
    void LogTagChange(const Value& value, const Value& old) override
    {
        // The flag is true only if the old value is marked Internal and is a different object from
        // the new one.
        m_Entries.push_back(
            {&value, old.ToText(), value.ToText(), old.HasFlag(Value::Internal) && &old != &value});
    }
    void LogTagEvent(const Value& value, const std::string& oldText,
                     const std::string& newText) override
    {
        // An event brings only texts, with no old value to examine, hence false.
        m_Entries.push_back({&value, oldText, newText, false});
    }

    void SetLogging(bool on) { m_Logging = on; }
    const std::vector<Entry>& Entries() const { return m_Entries; }

private:
    bool m_Logging = true;
    std::vector<Entry> m_Entries;
};

} // namespace Tag::Testing
