#include <plc/ControlStatusServices.h>
#include <plc/HandshakeServices.h>

namespace Tag::CS {

namespace detail {

WordAreaPair::WordAreaPair(unsigned statusWords, unsigned controlWords)
    : m_Control(controlWords), m_Status(statusWords),
      m_DateTime(std::make_unique<PlcDateTime::None>())
{}

WordAreaPair::~WordAreaPair()
{
    Detach();
    m_Modifier.reset();
    m_DateTime.reset();
}

void WordAreaPair::Detach()
{
    if (!m_Modifier) {
        return;
    }
    for (unsigned i = 0; i < m_Control.GetWordCount(); ++i) {
        m_Control.GetWord(i).GetObservedData().RemoveObserver(m_Modifier.get());
    }
}

void WordAreaPair::SetModifier(std::shared_ptr<ControlModifier> modifier)
{
    Detach();
    m_Modifier = std::move(modifier);
    if (!m_Modifier) {
        return;
    }
    // The pair keeps the modifier; the words only borrow it until it is detached.
    for (unsigned i = 0; i < m_Control.GetWordCount(); ++i) {
        m_Control.GetWord(i).GetObservedData().AddObserver(
            Tag::OwnedPtr<Tag::DataObserverAbs>::Borrow(m_Modifier.get()));
    }
}

std::unique_ptr<WordAreaPair> FactoryHalyard::Create(unsigned statusWords, unsigned controlWords,
                                                     const kc::CommunicationProxy& proxy)
{
    auto pair = std::make_unique<WordAreaPair>(statusWords, controlWords);
    pair->SetModifier(std::make_shared<ControlModifierHalyard>(
        pair->GetControl(), pair->GetStatus(), pair->GetPlcDateTime(), proxy, m_Touch, m_Services,
        m_Queue));
    return pair;
}

std::unique_ptr<WordAreaPair> FactoryHWS::Create(unsigned statusWords, unsigned controlWords,
                                                 const kc::CommunicationProxy&)
{
    auto pair = std::make_unique<WordAreaPair>(statusWords, controlWords);
    pair->SetModifier(std::make_shared<ControlModifierHWS>(pair->GetControl(), m_Touch, m_Queue));
    return pair;
}

ServiceState::~ServiceState()
{
    m_Table.clear();
    for (auto& pair : m_Pairs) {
        pair.reset();
    }
    m_Pairs.clear();
    m_Factory.reset();
}

void ServiceState::AddWordAreas(std::uint8_t index, unsigned statusWords, unsigned controlWords,
                                const kc::CommunicationProxy& proxy)
{
    std::unique_ptr<WordAreaPair> pair = m_Factory->Create(statusWords, controlWords, proxy);
    if (!pair) {
        return;
    }
    m_Pairs.push_back(std::move(pair));
    if (m_Table.size() < std::size_t{index} + 1) {
        m_Table.resize(std::size_t{index} + 1, -1);
    }
    m_Table[index] = static_cast<std::int32_t>(m_Pairs.size() - 1);
}

WordAreaPair* ServiceState::FindAreaOrNull(std::uint8_t index) const
{
    if (index >= m_Table.size() || m_Table[index] < 0) {
        return nullptr;
    }
    return m_Pairs.at(static_cast<std::size_t>(m_Table[index])).get();
}

WordAreaPair& ServiceState::FindArea(std::uint8_t index) const
{
    WordAreaPair* pair = FindAreaOrNull(index);
    if (pair == nullptr) {
        throw InvalidSlotIndex();
    }
    return *pair;
}

void ServiceBase::AddWordAreas(std::uint8_t index, unsigned statusWords, unsigned controlWords,
                               const kc::CommunicationProxy& proxy)
{
    m_State.AddWordAreas(index, statusWords, controlWords, proxy);
}

Control& ServiceBase::GetControl(std::uint8_t index)
{
    return m_State.FindArea(index).GetControl();
}

const Control& ServiceBase::GetControl(std::uint8_t index) const
{
    return m_State.FindArea(index).GetControl();
}

Status& ServiceBase::GetStatus(std::uint8_t index)
{
    return m_State.FindArea(index).GetStatus();
}

const Status& ServiceBase::GetStatus(std::uint8_t index) const
{
    return m_State.FindArea(index).GetStatus();
}

std::unique_ptr<PlcDateTime::Value>& ServiceBase::GetPlcDateTime(std::uint8_t index)
{
    return m_State.FindArea(index).GetPlcDateTime();
}

const std::unique_ptr<PlcDateTime::Value>& ServiceBase::GetPlcDateTime(std::uint8_t index) const
{
    return m_State.FindArea(index).GetPlcDateTime();
}

void ServiceBase::ReleaseCommunications()
{
    for (const auto& pair : m_State.GetPairs()) {
        if (ControlModifier* modifier = pair->GetModifier()) {
            modifier->SetProxy(kc::CommunicationProxy());
        }
    }
}

} // namespace detail

ServiceHalyard::ServiceHalyard(detail::TouchSource touch, Tiller::Utility::TaskQueueAbs* queue,
                               std::shared_ptr<detail::HandshakeServicesAbs> services)
    : ServiceHalyard(
          std::move(touch), queue, services,
          services ? nullptr
                   : std::make_shared<detail::ProcessHandshakeServices>(nullptr, nullptr, queue))
{}

ServiceHalyard::ServiceHalyard(detail::TouchSource touch, Tiller::Utility::TaskQueueAbs* queue,
                               std::shared_ptr<detail::HandshakeServicesAbs> services,
                               std::shared_ptr<detail::ProcessHandshakeServices> own)
    : ServiceBase(std::make_shared<detail::FactoryHalyard>(std::move(touch),
                                                           own ? own : std::move(services), queue)),
      m_OwnServices(std::move(own))
{}

void ServiceHalyard::SetFunctions(std::shared_ptr<SF::SpecialFunctions> functions)
{
    if (m_OwnServices)
        m_OwnServices->SetFunctions(std::move(functions));
}

void ServiceHalyard::SetRecipeBusy(bool on)
{
    m_State.ForEachStatus([on](detail::WordAreaPair& pair) {
        if (detail::ControlModifier* modifier = pair.GetModifier()) {
            modifier->SetRecipeBusy(on);
        }
    });
}

void ServiceHalyard::SetCurrentScreen(std::uint16_t screen)
{
    m_State.ForEachStatus(
        [screen](detail::WordAreaPair& pair) { pair.GetStatus().SetCurrentScreen(screen); });
}

void ServiceHalyard::SetWord0Bit2(bool on)
{
    m_State.ForEachStatus([on](detail::WordAreaPair& pair) { pair.GetStatus().SetWord0Bit2(on); });
}

void ServiceHalyard::SetWord0Bit1(bool on)
{
    m_State.ForEachStatus([on](detail::WordAreaPair& pair) { pair.GetStatus().SetWord0Bit1(on); });
}

void ServiceHalyard::SetWord0Bit4(bool on)
{
    m_State.ForEachStatus([on](detail::WordAreaPair& pair) { pair.GetStatus().SetWord0Bit4(on); });
}

void ServiceHalyard::SetTouchLocked(bool on)
{
    m_State.ForEachStatus(
        [on](detail::WordAreaPair& pair) { pair.GetStatus().SetTouchLocked(on); });
}

void ServiceHalyard::SetPrinting(bool on)
{
    m_State.ForEachStatus([on](detail::WordAreaPair& pair) { pair.GetStatus().SetPrinting(on); });
}

void ServiceHalyard::SetLogging(bool on)
{
    m_State.ForEachStatus([on](detail::WordAreaPair& pair) { pair.GetStatus().SetLogging(on); });
}

void ServiceHalyard::SetWord2Bit5(bool on)
{
    m_State.ForEachStatus([on](detail::WordAreaPair& pair) { pair.GetStatus().SetWord2Bit5(on); });
}

void ServiceHalyard::SetUserBit(std::uint8_t bit, bool on)
{
    m_State.ForEachStatus(
        [bit, on](detail::WordAreaPair& pair) { pair.GetStatus().SetUserBit(bit, on); });
}

bool ServiceHalyard::ReadPlcDateTime(std::uint8_t index)
{
    detail::WordAreaPair* pair = m_State.FindAreaOrNull(index);
    return pair != nullptr && pair->GetModifier() != nullptr &&
           pair->GetModifier()->ReadPlcDateTime();
}

bool ServiceHalyard::WritePlcDateTime(std::uint8_t index)
{
    detail::WordAreaPair* pair = m_State.FindAreaOrNull(index);
    return pair != nullptr && pair->GetModifier() != nullptr &&
           pair->GetModifier()->WritePlcDateTime();
}

void ServiceHalyard::RunOperations()
{
    for (const auto& pair : m_State.GetPairs()) {
        if (detail::ControlModifier* modifier = pair->GetModifier()) {
            modifier->RunOperations();
        }
    }
}

ServiceHWS::ServiceHWS(detail::TouchSource touch, Tiller::Utility::TaskQueueAbs* queue)
    : ServiceBase(std::make_shared<detail::FactoryHWS>(std::move(touch), queue))
{}

} // namespace Tag::CS
