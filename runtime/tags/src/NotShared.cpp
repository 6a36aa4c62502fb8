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
std::atomic<bool> g_Refusing{false};

} // namespace

std::string NotSharedText(std::uint32_t tagId)
{
    return "tags: tag " + std::to_string(tagId) + " is not shared with the web daemon";
}

void ReportNotShared(std::uint32_t tagId)
{
    const std::string text = NotSharedText(tagId);
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(g_Lock);
        first = g_Shown.insert(tagId).second;
    }
    HALYARD_LOG(kc::Logger::Log::Warning, "tag") << text << std::endl;
    if (first) {
        SystemMessage::PostError(text);
    }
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
