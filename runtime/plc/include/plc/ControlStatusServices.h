// The control/status service of each run mode: one word-area pair per communication, the status
// reports into every pair, and the PLC clock behind each communication.
#pragma once

#include <plc/ControlModifiers.h>
#include <plc/ControlStatusAreas.h>
#include <plc/PlcDateTime.h>

#include <tags/ControlStatusService.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace SF {
class SpecialFunctions;
}

namespace Tag::CS {

namespace detail {

class ProcessHandshakeServices;

// The areas of one communication, its PLC date/time object and the observer of its control
// words.
class WordAreaPair
{
public:
    WordAreaPair(unsigned statusWords, unsigned controlWords);
    ~WordAreaPair();
    WordAreaPair(const WordAreaPair&) = delete;
    WordAreaPair& operator=(const WordAreaPair&) = delete;

    Control& GetControl() { return m_Control; }
    Status& GetStatus() { return m_Status; }
    std::unique_ptr<PlcDateTime::Value>& GetPlcDateTime() { return m_DateTime; }
    ControlModifier* GetModifier() const { return m_Modifier.get(); }
    // Detaches the previous modifier from every control word and attaches the new one.
    void SetModifier(std::shared_ptr<ControlModifier> modifier);

private:
    void Detach();

    Control m_Control;
    Status m_Status;
    std::unique_ptr<PlcDateTime::Value> m_DateTime;
    std::shared_ptr<ControlModifier> m_Modifier;
};

class FactoryAbs
{
public:
    virtual ~FactoryAbs() = default;
    virtual std::unique_ptr<WordAreaPair> Create(unsigned statusWords, unsigned controlWords,
                                                 const kc::CommunicationProxy& proxy) = 0;
};

class FactoryHalyard final : public FactoryAbs
{
public:
    FactoryHalyard(TouchSource touch, std::shared_ptr<HandshakeServicesAbs> services,
                   Tiller::Utility::TaskQueueAbs* queue = nullptr)
        : m_Touch(std::move(touch)), m_Services(std::move(services)), m_Queue(queue)
    {}
    std::unique_ptr<WordAreaPair> Create(unsigned statusWords, unsigned controlWords,
                                         const kc::CommunicationProxy& proxy) override;

private:
    TouchSource m_Touch;
    std::shared_ptr<HandshakeServicesAbs> m_Services;
    Tiller::Utility::TaskQueueAbs* m_Queue;
};

class FactoryHWS final : public FactoryAbs
{
public:
    explicit FactoryHWS(TouchSource touch, Tiller::Utility::TaskQueueAbs* queue = nullptr)
        : m_Touch(std::move(touch)), m_Queue(queue)
    {}
    std::unique_ptr<WordAreaPair> Create(unsigned statusWords, unsigned controlWords,
                                         const kc::CommunicationProxy& proxy) override;

private:
    TouchSource m_Touch;
    Tiller::Utility::TaskQueueAbs* m_Queue;
};

// Built on the loading thread and only read afterwards: no lock.
class ServiceState
{
public:
    explicit ServiceState(std::shared_ptr<FactoryAbs> factory) : m_Factory(std::move(factory)) {}
    ~ServiceState();

    void AddWordAreas(std::uint8_t index, unsigned statusWords, unsigned controlWords,
                      const kc::CommunicationProxy& proxy);
    // InvalidSlotIndex for an index without pair.
    WordAreaPair& FindArea(std::uint8_t index) const;
    WordAreaPair* FindAreaOrNull(std::uint8_t index) const;
    const std::vector<std::unique_ptr<WordAreaPair>>& GetPairs() const { return m_Pairs; }
    const std::vector<std::int32_t>& GetTable() const { return m_Table; }

    // Runs the status operation on every pair in creation order; the first pair that lacks the
    // word ends the walk.
    template <typename Operation> void ForEachStatus(Operation operation) const
    {
        try {
            for (const auto& pair : m_Pairs) {
                operation(*pair);
            }
        } catch (const InvalidWordIndex&) {
        }
    }

private:
    std::shared_ptr<FactoryAbs> m_Factory;
    std::vector<std::unique_ptr<WordAreaPair>> m_Pairs;
    std::vector<std::int32_t> m_Table;
};

// The operations both variants share: the areas and their lookup.
class ServiceBase : public ServiceAbs
{
public:
    void AddWordAreas(std::uint8_t index, unsigned statusWords, unsigned controlWords,
                      const kc::CommunicationProxy& proxy) override;
    Control& GetControl(std::uint8_t index) override;
    const Control& GetControl(std::uint8_t index) const override;
    Status& GetStatus(std::uint8_t index) override;
    const Status& GetStatus(std::uint8_t index) const override;
    std::unique_ptr<PlcDateTime::Value>& GetPlcDateTime(std::uint8_t index) override;
    const std::unique_ptr<PlcDateTime::Value>& GetPlcDateTime(std::uint8_t index) const override;
    void ReleaseCommunications() override;

    const ServiceState& GetState() const { return m_State; }

protected:
    explicit ServiceBase(std::shared_ptr<FactoryAbs> factory) : m_State(std::move(factory)) {}

    ServiceState m_State;
};

} // namespace detail

// The runtime and the web daemons: every operation.
class ServiceHalyard final : public detail::ServiceBase
{
public:
    // touch: where the control words' touch lock finds the touch manager. services: what the
    // handshakes reach (the process's own pieces, without runtime and functions, when null).
    // queue: where the modifiers run (the process's task queue when null).
    explicit ServiceHalyard(detail::TouchSource touch,
                            Tiller::Utility::TaskQueueAbs* queue = nullptr,
                            std::shared_ptr<detail::HandshakeServicesAbs> services = nullptr);

    void SetRecipeBusy(bool on) override;
    void SetCurrentScreen(std::uint16_t screen) override;
    void SetWord0Bit2(bool on) override;
    void SetWord0Bit1(bool on) override;
    void SetWord0Bit4(bool on) override;
    void SetTouchLocked(bool on) override;
    void SetPrinting(bool on) override;
    void SetLogging(bool on) override;
    void SetWord2Bit5(bool on) override;
    void SetUserBit(std::uint8_t bit, bool on) override;
    bool ReadPlcDateTime(std::uint8_t index) override;
    bool WritePlcDateTime(std::uint8_t index) override;
    void RunOperations() override;

    // The special functions that the PLC's function executions run, for the process's own
    // handshake services (the services given to the constructor are left alone); null withdraws
    // them.
    void SetFunctions(std::shared_ptr<SF::SpecialFunctions> functions);

private:
    ServiceHalyard(detail::TouchSource touch, Tiller::Utility::TaskQueueAbs* queue,
                   std::shared_ptr<detail::HandshakeServicesAbs> services,
                   std::shared_ptr<detail::ProcessHandshakeServices> own);

    std::shared_ptr<detail::ProcessHandshakeServices> m_OwnServices;
};

// The web-server process: the control words drive only the touch lock, every status report is
// ignored and the PLC clock is not reached.
class ServiceHWS final : public detail::ServiceBase
{
public:
    explicit ServiceHWS(detail::TouchSource touch, Tiller::Utility::TaskQueueAbs* queue = nullptr);

    void SetRecipeBusy(bool) override {}
    void SetCurrentScreen(std::uint16_t) override {}
    void SetWord0Bit2(bool) override {}
    void SetWord0Bit1(bool) override {}
    void SetWord0Bit4(bool) override {}
    void SetTouchLocked(bool) override {}
    void SetPrinting(bool) override {}
    void SetLogging(bool) override {}
    void SetWord2Bit5(bool) override {}
    void SetUserBit(std::uint8_t, bool) override {}
    bool ReadPlcDateTime(std::uint8_t) override { return false; }
    bool WritePlcDateTime(std::uint8_t) override { return false; }
    void RunOperations() override {}
};

} // namespace Tag::CS
