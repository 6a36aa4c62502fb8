// The communication-state special tag: whether the last request of a communication succeeded.
#pragma once

#include <core/export.h>

#include <datamodel/Data.h>

#include <functional>

namespace kc::Core::Tag::Special {

class KC_CORE_EXPORT CommunicationState
{
public:
    using LostCallback = std::function<void()>;

    // The value lives in the runtime's data object; the tag does not own it.
    explicit CommunicationState(DataModel::Data<bool>& value, LostCallback onLost = {});

    // Writes the state; going from true to false calls the lost callback on this thread.
    void Set(bool connected);
    bool Get() const { return m_Value.GetValue(); }
    DataModel::Data<bool>& Value() const { return m_Value; }

private:
    DataModel::Data<bool>& m_Value;
    LostCallback m_OnLost;
};

} // namespace kc::Core::Tag::Special
