#include "services/LogSetup.h"

#include "services/SystemMessages.h"
#include "services/TaskQueue.h"

#include <util/Text.h>

#include <logger/Filter.h>
#include <logger/Level.h>
#include <logger/OutputPolicy.h>
#include <logger/TimeFormatPolicy.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace {

// Written at start-up and at the end of the application, read by every log site.
std::atomic<bool> g_LoggingEnabled{false};

std::string& Specification()
{
    static std::string specification;
    return specification;
}

} // namespace

bool IsLoggingEnabled()
{
    return g_LoggingEnabled.load(std::memory_order_relaxed) &&
           kc::Logger::OutputPolicy::Dynamic::IsOpen();
}

kc::Logger::Log::Level_t ToKCLogLevel(int level)
{
    if (level < kc::Logger::Log::Error || level > kc::Logger::Log::Debug4) {
        throw std::runtime_error("ToKCLogLevel");
    }
    return static_cast<kc::Logger::Log::Level_t>(level);
}

void SetLogLevel(int level)
{
    kc::Logger::LineLogger::SetReportingLevel(ToKCLogLevel(level));
}

void ReportLogRoom(const std::string& file, bool full)
{
    if (!full) {
        std::fprintf(stderr, "The log %s goes on: there is room on its disk again\n", file.c_str());
        return;
    }
    std::fprintf(stderr,
                 "The log %s ends here: its disk is full; it goes on when there is room again\n",
                 file.c_str());
    // The operator is told once. The message logs, and the caller holds a log's lock: it is
    // posted from the task queue.
    static std::atomic<bool> told{false};
    if (!told.exchange(true)) {
        Tiller::Utility::TaskQueue::Instance().Post(
            [] { SystemMessage::PostError("log disk full"); });
    }
}

void OpenLogOutput(const std::string& specification)
{
    kc::Logger::OutputPolicy::Dynamic::SetRoomHandler(&ReportLogRoom);
    Specification() = specification;
    if (specification.empty()) {
        return;
    }
    std::string error;
    if (!kc::Logger::OutputPolicy::Dynamic::Set(specification, &error)) {
        std::fprintf(stderr, "Cannot open the log output '%s': %s\n", specification.c_str(),
                     error.c_str());
    }
    kc::Logger::LineLogger::SetReportingLevel(kc::Logger::Log::Debug1);
    g_LoggingEnabled = true;
    LogVersionBanner();
}

void CloseLogOutput()
{
    kc::Logger::OutputPolicy::Dynamic::Close();
    g_LoggingEnabled = false;
}

void SetUpLogFilter(const std::string& list)
{
    std::size_t begin = 0;
    while (begin <= list.size()) {
        std::size_t end = list.find(',', begin);
        if (end == std::string::npos) {
            end = list.size();
        }
        if (end > begin) {
            std::string channel = list.substr(begin, end - begin);
            Tiller::Utility::Text::TrimSpaces(channel);
            kc::Logger::Filter::AddWhiteListFilter(channel.c_str());
        }
        begin = end + 1;
    }
}

void LogVersionBanner()
{
    kc::Logger::OutputPolicy::Dynamic::Output(kc::Logger::TimeFormatPolicy::HighResTicks::Text() +
                                              kc::Logger::LevelToString(kc::Logger::Log::Info) +
                                              ": Halyard version: 10.4.0 (29090) \n");
}

const std::string& LogOutputSpecification()
{
    return Specification();
}
