// The scheduler's log lines about its tags, all on channel "Comm" from the scheduler thread.
#pragma once

#include <core/tag/TagPrint.h>

#include <error/Manager.h>
#include <error/MessageAbs.h>
#include <logger/Logger.h>
#include <logger/OutputPolicy.h>

#include <sstream>
#include <string>
#include <vector>

namespace kc::Scheduler::Diagnostics {

inline constexpr const char* Channel = "Comm";

// The gate of every line: nothing is built when it would not be written.
inline bool IsLogged(kc::Logger::Log::Level_t level)
{
    return kc::Logger::OutputPolicy::Dynamic::IsOpen() &&
           kc::Logger::detail::Passes(level, Channel);
}

template <class TagRecord> void LogRegisteredTag(const std::string& name, const TagRecord& tag)
{
    if (!IsLogged(kc::Logger::Log::Debug1)) {
        return;
    }
    std::ostringstream text;
    text << "Register Tag [" << name << "]: ";
    kc::Core::Print::Tag(text, tag) << "\n";
    KC_LOG(kc::Logger::Log::Debug1, Channel) << text.str();
}

template <class TagRecord> void LogSubscribedTags(const std::vector<TagRecord>& tags)
{
    if (!IsLogged(kc::Logger::Log::Debug1)) {
        return;
    }
    std::ostringstream text;
    text << "Scheduler: subscribed tags: \n";
    for (const auto& tag : tags) {
        kc::Core::Print::Tag(text, tag) << "\n";
    }
    KC_LOG(kc::Logger::Log::Debug1, Channel) << text.str();
}

// The error's text (looked up by its handle) and the offending data objects.
inline void LogRegistryError(int handle, const kc::Core::DataList& objects)
{
    if (!IsLogged(kc::Logger::Log::Error)) {
        return;
    }
    const auto message = kc::Error::Manager::Instance().GetErrorMessage(handle);
    KC_LOG(kc::Logger::Log::Error, Channel)
        << (message ? message->GetMessageW() : std::string())
        << ": following a list of data model object pointers which caused the problem: "
        << kc::Core::Print::Pointers(objects, true) << "\n";
}

inline void LogUnregisteredWrite(const kc::Core::DataList& objects)
{
    if (!IsLogged(kc::Logger::Log::Debug)) {
        return;
    }
    KC_LOG(kc::Logger::Log::Debug, Channel)
        << "Tried to write non registered tags. "
        << "Will print now the data model objects pointers of the tags which are not registered: "
        << kc::Core::Print::Pointers(objects, false) << "\n";
}

} // namespace kc::Scheduler::Diagnostics
