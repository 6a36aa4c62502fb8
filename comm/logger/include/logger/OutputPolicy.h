// The process's one log output slot and the output specification that fills it.
#pragma once

#include <logger/OutputAbs.h>
#include <logger/export.h>

#include <util/Mutex.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace kc::Logger::OutputPolicy {

// Set, Output, IsOpen and Close exclude each other; each line reaches the target whole, in the
// order in which the Output calls took the mutex.
class KC_LOGGER_EXPORT Dynamic
{
public:
    // Replaces the target by the one the output text names: "<stderr>", "<stdout>",
    // "<VSDebugOutput>" (syslog, debug priority), "tcp://host[:port]" (host numeric IPv4, or IPv6
    // in brackets; port 34223 by default) or name[:mode[:buffer size]] for a file. False when no
    // target could be made; the previous one then stays, and error (when given) gets the reason.
    static bool Set(const std::string& specification, std::string* error = nullptr);
    // False when the slot is empty, else the target's IsOpen. Inline and without a lock: it is
    // the first test of every log call site.
    static bool IsOpen() { return m_open.load(std::memory_order_relaxed); }
    // Hands the line to the target; with an empty slot the line is dropped.
    static void Output(const std::string& line);
    // Closes and destroys the target and empties the slot; nothing happens with an empty slot.
    static void Close();
    // How long closing a "tcp://" target waits for its queued lines to leave (10 s unless set);
    // what is still queued after it is dropped, counted and reported.
    static void SetNetworkDrainTimeout(std::chrono::milliseconds timeout);
    static std::chrono::milliseconds GetNetworkDrainTimeout();
    // Told when a file target's write fails for lack of room (full true; once, until a write
    // succeeds again) and when a write succeeds after that (full false). Called on the logging
    // thread while the slot's mutex is held: it must not log. Null: nobody is told.
    using RoomHandler = void (*)(const std::string& file, bool full);
    static void SetRoomHandler(RoomHandler handler);
    static RoomHandler GetRoomHandler();

private:
    static Tiller::Utility::Mutex m_mutex;
    static std::unique_ptr<OutputAbs> m_output;
    // The answer of IsOpen, kept in step under m_mutex whenever the slot changes.
    static std::atomic<bool> m_open;
    static std::atomic<std::int64_t> m_networkDrainMs;
    static std::atomic<RoomHandler> m_roomHandler;
};

} // namespace kc::Logger::OutputPolicy
