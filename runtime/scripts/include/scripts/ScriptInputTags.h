// The data objects whose changes reached the GUI thread since the last complete pass of the
// cyclic scripts. Filled by the value-change delivery, read by the scripts' tag test, emptied
// after each pass; the one lock of the script subsystem guards it.
#pragma once

#include <mutex>
#include <set>

namespace DataModel {
class DataAbs;
}
namespace Tag {
class Value;
}

namespace Scripting {

class ScriptInputTags
{
public:
    // Created on first use; Destroy drops it (the next Instance makes a fresh one).
    static ScriptInputTags& Instance();
    static void Destroy();

    void Add(const DataModel::DataAbs* data);
    // False for a value without a data object.
    bool Contains(const Tag::Value& value) const;
    void Clear();

private:
    mutable std::mutex m_Lock;
    std::set<const DataModel::DataAbs*> m_Data;
};

} // namespace Scripting
