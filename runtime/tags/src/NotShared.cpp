/*
 * Decides which tags are refused to the web server and reports refused changes once per tag id.
 * MayChangeNotShared lets everything pass until refusing is switched on; after that it turns down
 * each call without testing the value's flags, so callers pick the values they ask about. The ids
 * already shown and the notice share one mutex, while the switch is a separate atomic.
 */
#include <tags/NotShared.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <services/LogSetup.h>
#include <services/SystemMessages.h>

#include <atomic>
#include <mutex>
#include <set>

namespace Tag {

namespace {

std::mutex g_Lock;
std::set<std::uint32_t> g_Shown;
std::function<void(std::uint32_t)> g_Notice;
std::atomic<bool> g_Refusing{false};

} // namespace

std::string NotSharedText(std::uint32_t tagId)
{
    return "tags: tag " + std::to_string(tagId) + " is not shared with the web daemon";
}

void ReportNotShared(std::uint32_t tagId)
{
    std::function<void(std::uint32_t)> notice;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        // The insert tests and records in one step. Values without an id come in as NoTag and so
        // share a single report.
        if (!g_Shown.insert(tagId).second) {
            return;
        }
        // Copied so that it runs after the lock is released: a notice that calls back into
        // SetNotSharedNotice would otherwise lock g_Lock twice.
        notice = g_Notice;
    }
    const std::string text = NotSharedText(tagId);
    HALYARD_LOG(kc::Logger::Log::Warning, "tag") << text << std::endl;
    SystemMessage::PostError(text);
    if (notice && tagId != ValueManager::NoTag) {
        notice(tagId);
    }
}

void SetNotSharedNotice(std::function<void(std::uint32_t tagId)> notice)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Notice = std::move(notice);
}

void ForgetNotSharedShown()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_Shown.clear();
}

void MarkPlcTagNotShared(Value& value)
{
    value.SetFlag(Value::NotShared, true);
}

bool IsPlcTagNotShared(const Value& value)
{
    return value.HasFlag(Value::NotShared);
}

bool IsRefusedToWebServer(const Value& value)
{
    return !value.HasFlag(Value::SyncWrite) &&
           (IsPlcTagNotShared(value) || value.GetCommunicationMask() != 0);
}

void RefuseWritesNotShared(bool on)
{
    g_Refusing.store(on);
}

bool MayChangeNotShared(const Value& value)
{
    if (!g_Refusing.load()) {
        return true;
    }
    std::uint32_t id = ValueManager::NoTag;
    if (const ValueManager* manager = ValueManager::Instance()) {
        const auto [found, tagId] = manager->GetTagId(value.GetData());
        id = found ? tagId : ValueManager::NoTag;
    }
    ReportNotShared(id);
    return false;
}

} // namespace Tag
