/*
 * Keeps, per communication index, the creator and the proxy that set-up produced, plus a record
 * pairing each proxy with its manager number. The containers are sized from the count given at
 * construction, and the setters here fill existing slots without growing them. Access through at()
 * throws std::out_of_range for a bad index, while the two getters of CreatedCommunications answer
 * it with a neutral value.
 */
#include <plc/CommunicationSet.h>

#include <app/Runtime.h>
#include <manager/Manager.h>

#include <stdexcept>

namespace Plc {

void CreatedCommunications::Record(std::uint8_t index, int managerNumber,
                                   kc::CommunicationProxy proxy)
{
    Entry& entry = m_Entries.at(index);
    entry.number = managerNumber;
    entry.proxy = std::move(proxy);
}

int CreatedCommunications::GetManagerNumber(std::uint8_t index) const
{
    // The range test has to come first, as operator[] does not check. A negative stored number
    // also reads as NoCommunication.
    if (index >= m_Entries.size() || m_Entries[index].number < 0) {
        return kc::detail::Manager::NoCommunication;
    }
    return m_Entries[index].number;
}

kc::CommunicationProxy CreatedCommunications::GetCommunication(std::uint8_t index) const
{
    return index < m_Entries.size() ? m_Entries[index].proxy : kc::CommunicationProxy();
}

CommunicationSet::CommunicationSet(Runtime& runtime, CommBuilderAbs& builder, std::uint8_t count)
    : m_Runtime(runtime), m_Builder(builder), m_Count(count), m_Creators(count), m_Proxies(count),
      m_Record(std::make_shared<CreatedCommunications>(count))
{}

kc::CommunicationProxy CommunicationSet::GetCommunication(std::uint8_t index) const
{
    return m_Proxies.at(index);
}

const std::shared_ptr<KCJ::CreatorAbs>& CommunicationSet::GetCreator(std::uint8_t index) const
{
    return m_Creators.at(index);
}

bool CommunicationSet::UsesNumericAddresses(std::uint8_t index) const
{
    const std::shared_ptr<KCJ::CreatorAbs>& creator = m_Creators.at(index);
    // A slot without a creator counts as numeric, so address checks still get an answer for it.
    return !creator || creator->IsNumericAddressing();
}

const std::string& CommunicationSet::GetProjectString(std::uint32_t id) const
{
    return m_Runtime.GetText(id);
}

void CommunicationSet::SetCreator(std::uint32_t index, std::shared_ptr<KCJ::CreatorAbs> creator)
{
    m_Creators.at(index) = std::move(creator);
}

void CommunicationSet::SetCommunication(std::uint32_t index, int managerNumber,
                                        kc::CommunicationProxy proxy)
{
    // at() has to run before the cast below: the count fits in 8 bits, so an index of 256 throws
    // here instead of being narrowed to 0 and recorded over the first entry.
    m_Proxies.at(index) = proxy;
    m_Record->Record(static_cast<std::uint8_t>(index), managerNumber, std::move(proxy));
}

} // namespace Plc
