// What the date/time values need of their neighbours: the controls that show the live clock, the
// tag model's system values and the event log's record of clock changes.
#pragma once

#include <cstdint>
#include <functional>

namespace Tiller::Utility {

class DateTime;

// A date/time control as the live clock sees it; called on the GUI thread.
class DateTimeControlAbs
{
public:
    virtual ~DateTimeControlAbs() = default;
    virtual void SetValue(uint16_t value) = 0;
    virtual void SetMinimum(uint16_t value) = 0;
    virtual void SetMaximum(uint16_t value) = 0;
    // The clock changed; the control redraws.
    virtual void OnDateTimeChanged() = 0;
};

// The tag model's system values (summer time, 12-hour clock).
class SystemValuesAbs
{
public:
    using ChangeHandler = std::function<void(bool changed)>;

    virtual ~SystemValuesAbs() = default;
    // False when the value does not exist.
    virtual bool Read(uint32_t id, int& value) = 0;
    virtual bool Write(uint32_t id, int value) = 0;
    // A token for RemoveObserver; 0 when the value does not exist.
    virtual uintptr_t AddObserver(uint32_t id, ChangeHandler handler) = 0;
    virtual void RemoveObserver(uint32_t id, uintptr_t token) = 0;
};

// The event log's side of a clock change.
class ClockChangeLogAbs
{
public:
    virtual ~ClockChangeLogAbs() = default;
    virtual int TimeChangeSuppression() = 0;
    virtual void SetTimeChangeSuppression(int value) = 0;
    // Logs the change when the two times differ and the suppression allows it.
    virtual void LogChangeSystemTime(const DateTime& before, const DateTime& after) = 0;
};

// Installed by the tag model and the event log when they exist (nullptr: none). The caller keeps
// the object alive while it is installed.
void SetSystemValues(SystemValuesAbs* values);
SystemValuesAbs* SystemValues();
void SetClockChangeLog(ClockChangeLogAbs* log);
ClockChangeLogAbs* ClockChangeLog();

} // namespace Tiller::Utility
