/*
 * Keeps a set of data pointers behind one process-wide instance. Add, Contains and Clear share the
 * instance's lock, while a second lock guards its creation and removal.
 */
#include <scripts/ScriptInputTags.h>

#include <tags/Value.h>

#include <memory>

namespace Scripting {

namespace {

std::mutex g_InstanceLock;
std::unique_ptr<ScriptInputTags> g_Instance;

} // namespace

ScriptInputTags& ScriptInputTags::Instance()
{
    std::lock_guard<std::mutex> lock(g_InstanceLock);
    if (!g_Instance) {
        g_Instance = std::make_unique<ScriptInputTags>();
    }
    // The reference outlives this lock, so it must not be used after Destroy.
    return *g_Instance;
}

void ScriptInputTags::Destroy()
{
    std::lock_guard<std::mutex> lock(g_InstanceLock);
    g_Instance.reset();
}

void ScriptInputTags::Add(const DataModel::DataAbs* data)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Repeated changes of one object leave one entry.
    m_Data.insert(data);
}

bool ScriptInputTags::Contains(const Tag::Value& value) const
{
    const DataModel::DataAbs* data = value.GetData();
    if (!data) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Data.count(data) != 0;
}

void ScriptInputTags::Clear()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Data.clear();
}

} // namespace Scripting
