// Per-thread timing of a driver's communication cycles and single operations, written to the
// log ("Comm", level Debug). Everything is a no-operation until Activate.
#pragma once

#include <core/export.h>

#include <memory>

namespace kc::Core {

namespace detail {
class Measurement;
}

class KC_CORE_EXPORT EfficiencyLogger
{
public:
    // Switches the logger on for the rest of the process; entries (at least 1) is the number of
    // cycles per statistics line. A thread's ring keeps the size it was made with.
    static void Activate(unsigned int entries);
    static bool IsActive();

    // Ends the current cycle of this thread and starts the next; after the last record of the
    // ring one statistics line is written. Not while a measurement is open on this thread.
    static void StartNewCycle();
    static void MarkStartPoll();
    static void MarkStopPoll();
    static void MarkStartCyclicWrite();
    static void MarkStopCyclicWrite();
    static void MarkStartRW();
    static void MarkStopRW(unsigned int numTagsRead);

    // Scoped measurements: construction starts, destruction writes one line. While one is open,
    // the phase marks of its thread go to it, not to the ring. They nest; the name must outlive
    // the measurement.
    class KC_CORE_EXPORT ScopeMeasurement
    {
    public:
        explicit ScopeMeasurement(const char* name);
        ~ScopeMeasurement();
        ScopeMeasurement(const ScopeMeasurement&) = delete;
        ScopeMeasurement& operator=(const ScopeMeasurement&) = delete;

    private:
        std::unique_ptr<detail::Measurement> m_Impl;
    };

    class KC_CORE_EXPORT IOMeasurement
    {
    public:
        IOMeasurement(const char* name, unsigned int size);
        ~IOMeasurement();
        IOMeasurement(const IOMeasurement&) = delete;
        IOMeasurement& operator=(const IOMeasurement&) = delete;

    private:
        std::unique_ptr<detail::Measurement> m_Impl;
    };

    class KC_CORE_EXPORT ReadMeasurement
    {
    public:
        explicit ReadMeasurement(unsigned int size);
        ~ReadMeasurement();
        ReadMeasurement(const ReadMeasurement&) = delete;
        ReadMeasurement& operator=(const ReadMeasurement&) = delete;

    private:
        std::unique_ptr<detail::Measurement> m_Impl;
    };
};

} // namespace kc::Core
