#include "core/CommunicationState.h"

namespace kc::Core::Tag::Special {

CommunicationState::CommunicationState(DataModel::Data<bool>& value, LostCallback onLost)
    : m_Value(value), m_OnLost(std::move(onLost))
{}

void CommunicationState::Set(bool connected)
{
    const bool was = m_Value.GetValue();
    m_Value.SetValue(connected);
    if (was && !connected && m_OnLost) {
        m_OnLost();
    }
}

} // namespace kc::Core::Tag::Special
