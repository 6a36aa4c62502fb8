#include "logger/OutputPolicy.h"

#include "ConsoleOutput.h"
#include "DebuggerOutput.h"
#include "FileOutput.h"
#include "NetworkOutput.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string_view>

namespace kc::Logger::OutputPolicy {

namespace {

constexpr std::string_view NetworkPrefix = "tcp://";

std::unique_ptr<OutputAbs> CreateOutput(const std::string& specification)
{
    if (specification == "<stderr>") {
        return std::make_unique<ConsoleOutput>(stderr);
    }
    if (specification == "<stdout>") {
        return std::make_unique<ConsoleOutput>(stdout);
    }
    if (specification == "<VSDebugOutput>") {
        return std::make_unique<DebuggerOutput>();
    }
    if (specification.starts_with(NetworkPrefix)) {
        return MakeNetworkOutput(specification.substr(NetworkPrefix.size()));
    }
    return std::make_unique<FileOutput>(specification);
}

} // namespace

Tiller::Utility::Mutex Dynamic::m_mutex;
std::unique_ptr<OutputAbs> Dynamic::m_output;
constinit std::atomic<bool> Dynamic::m_open{false};
constinit std::atomic<std::int64_t> Dynamic::m_networkDrainMs{10000};
constinit std::atomic<Dynamic::RoomHandler> Dynamic::m_roomHandler{nullptr};

void Dynamic::SetRoomHandler(RoomHandler handler)
{
    m_roomHandler.store(handler);
}

Dynamic::RoomHandler Dynamic::GetRoomHandler()
{
    return m_roomHandler.load();
}

void Dynamic::SetNetworkDrainTimeout(std::chrono::milliseconds timeout)
{
    m_networkDrainMs.store(std::max<std::int64_t>(timeout.count(), 0));
}

std::chrono::milliseconds Dynamic::GetNetworkDrainTimeout()
{
    return std::chrono::milliseconds(m_networkDrainMs.load());
}

bool Dynamic::Set(const std::string& specification, std::string* error)
{
    Tiller::Utility::ScopedCriticalSection lock(m_mutex);
    std::unique_ptr<OutputAbs> output;
    try {
        output = CreateOutput(specification);
    } catch (const std::exception& failure) {
        if (error != nullptr) {
            *error = failure.what();
        }
        return false;
    }
    // The new target is in place before the old one goes, so no line falls between them.
    std::unique_ptr<OutputAbs> previous = std::move(m_output);
    m_output = std::move(output);
    m_open.store(m_output->IsOpen(), std::memory_order_relaxed);
    previous.reset();
    return true;
}

void Dynamic::Output(const std::string& line)
{
    Tiller::Utility::ScopedCriticalSection lock(m_mutex);
    if (m_output != nullptr) {
        m_output->Output(line);
    }
}

void Dynamic::Close()
{
    Tiller::Utility::ScopedCriticalSection lock(m_mutex);
    if (m_output == nullptr) {
        return;
    }
    m_open.store(false, std::memory_order_relaxed);
    m_output->Close();
    m_output.reset();
}

} // namespace kc::Logger::OutputPolicy
