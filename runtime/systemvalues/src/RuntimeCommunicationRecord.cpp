/*
 * Looks up a communication's number in the runtime and maps a negative result to the manager's
 * NoCommunication constant.
 */
#include <tags/RuntimeCommunicationRecord.h>

#include <app/Runtime.h>
#include <manager/Manager.h>

namespace Tag {

int RuntimeCommunicationRecord::GetManagerNumber(std::uint8_t index) const
{
    const int number = m_Runtime.GetCommunicationIndex(index);
    return number < 0 ? kc::detail::Manager::NoCommunication : number;
}

} // namespace Tag
