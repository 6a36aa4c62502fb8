// The log front end compiled into every deliverable: the level gate, the line format and the
// KC_LOG macros. A suppressed line costs three cheap tests and no formatting.
#pragma once

#include <logger/Filter.h>
#include <logger/Level.h>
#include <logger/OutputPolicy.h>
#include <logger/TimeFormatPolicy.h>
#include <logger/export.h>

#include <atomic>
#include <ostream>
#include <sstream>
#include <string>

namespace kc::Logger {

// One object per line, on the logging thread's stack. Get writes the prefix
// "[ms] Level[channel]: "; the caller streams the text and its line end; destruction hands the
// whole line to the output policy in one call.
template <class OutputPolicyT, class TimeFormatPolicyT> class Logger
{
public:
    Logger() = default;
    ~Logger()
    {
        try {
            OutputPolicyT::Output(m_Stream.str());
        } catch (...) {
            // A line that cannot be built or written is lost; logging never throws.
        }
    }
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    std::ostream& Get(Log::Level_t level, const std::string& channel)
    {
        m_Level = level;
        m_Stream << TimeFormatPolicyT::Text() << LevelToString(level) << '[' << channel << "]: ";
        return m_Stream;
    }

    // Lines of a level above this one are not written. Atomic, so the gate takes no lock.
    static Log::Level_t ReportingLevel()
    {
        return m_ReportingLevel.load(std::memory_order_relaxed);
    }
    static void SetReportingLevel(Log::Level_t level)
    {
        m_ReportingLevel.store(level, std::memory_order_relaxed);
    }

    // Process-wide, owned by KC.Logger; Info at load.
    static std::atomic<Log::Level_t> m_ReportingLevel;

private:
    std::ostringstream m_Stream;
    Log::Level_t m_Level = Log::Error;
};

using LineLogger = Logger<OutputPolicy::Dynamic, TimeFormatPolicy::HighResTicks>;

template <> KC_LOGGER_EXPORT std::atomic<Log::Level_t> LineLogger::m_ReportingLevel;

namespace detail {

inline const char* ChannelText(const char* channel)
{
    return channel;
}
inline const char* ChannelText(const std::string& channel)
{
    return channel.c_str();
}

// The level test and the channel test of a log site, in this order.
template <class ChannelT> inline bool Passes(Log::Level_t level, const ChannelT& channel)
{
    return LineLogger::ReportingLevel() >= level &&
           Filter::HasWhiteListFilter(ChannelText(channel));
}

} // namespace detail

} // namespace kc::Logger

// Streams one line when the precondition holds, the reporting level reaches the level and the
// channel passes the white list; otherwise nothing after the macro is evaluated:
//     KC_LOG(kc::Logger::Log::Debug1, "Comm") << "Socket error: " << code << std::endl;
// The line ends where the statement ends. level and channel are evaluated more than once.
#define KC_LOG_IF(precondition, level, channel)                                                    \
    for (bool kcLoggerOnce_ = (precondition) && ::kc::Logger::detail::Passes((level), (channel));  \
         kcLoggerOnce_; kcLoggerOnce_ = false)                                                     \
    ::kc::Logger::LineLogger().Get((level), (channel))

// The gate of the communication libraries: an output must be open.
#define KC_LOG(level, channel)                                                                     \
    KC_LOG_IF(::kc::Logger::OutputPolicy::Dynamic::IsOpen(), level, channel)
