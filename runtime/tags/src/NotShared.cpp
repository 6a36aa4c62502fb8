#include <tags/NotShared.h>

#include <services/LogSetup.h>
#include <services/SystemMessages.h>

#include <mutex>
#include <set>

namespace Tag {

namespace {

std::mutex g_Lock;
std::set<std::uint32_t> g_Shown;
std::set<const Value*> g_PlcTagsNotShared;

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

void MarkPlcTagNotShared(const Value* value)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_PlcTagsNotShared.insert(value);
}

bool IsPlcTagNotShared(const Value* value)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    return g_PlcTagsNotShared.count(value) != 0;
}

void ForgetPlcTagsNotShared()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_PlcTagsNotShared.clear();
}

} // namespace Tag
