// Turns every configured communication of a load into a live communication of the communication
// manager, reporting each problem under the communication's index.
#pragma once

#include <linkpatchbay/CreatorAbs.h>
#include <manager/CommunicationProxy.h>
#include <manager/CoreTypes.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kc::Error {
class MessageAbs;
}
namespace Tiller::Utility {
class SerialConfiguration;
}

namespace Plc {

class CommunicationSet;

// "Communication <i>: <message>[: <detail>]" as error system message 1, continue action.
void ReportCommunicationError(std::uint32_t index, const std::string& message,
                              const std::optional<std::string>& detail = std::nullopt);

// The communication manager as the creation uses it; by default the process-wide one.
class CommunicationManagerAbs
{
public:
    virtual ~CommunicationManagerAbs() = default;
    // kc::detail::Manager::NoCommunication when the creation failed.
    virtual int CreateCommunication(const kc::Core::ConnectionProperties& properties) = 0;
    virtual kc::CommunicationProxy GetCommunication(int number) = 0;
    // The newest error message, taken off the store; empty when none.
    virtual std::shared_ptr<kc::Error::MessageAbs> TakeLastErrorMessage() = 0;
};

class ProcessCommunicationManager final : public CommunicationManagerAbs
{
public:
    int CreateCommunication(const kc::Core::ConnectionProperties& properties) override;
    kc::CommunicationProxy GetCommunication(int number) override;
    std::shared_ptr<kc::Error::MessageAbs> TakeLastErrorMessage() override;
};

class CommunicationsCreator
{
public:
    // Null manager: the process-wide one.
    explicit CommunicationsCreator(CommunicationSet& set,
                                   std::shared_ptr<CommunicationManagerAbs> manager = nullptr);
    ~CommunicationsCreator();

    // Every communication in index order; true only when none failed. A failure leaves that
    // communication out and the next ones are still created.
    bool CreateAll();
    // False for a missing creator, a bag that cannot be made or a refused state tag; a
    // communication the manager refused is reported and does not count as a failure.
    bool CreateCommunication(std::uint32_t i);

    std::shared_ptr<KCJ::CreatorAbs> GetCreator(std::uint32_t i);
    void ConfigureCreator(KCJ::CreatorAbs& creator, std::uint32_t i);
    void ApplySerialOverride(KCJ::CreatorAbs& creator, std::uint32_t i);
    std::shared_ptr<KCJ::ConnectionProperties> InitProperties(KCJ::CreatorAbs& creator,
                                                              std::uint32_t i);
    kc::CommunicationProxy CreateCommunicationFromProperties(std::uint32_t i,
                                                             const KCJ::ConnectionProperties& bag);
    bool RegisterStateTag(std::uint8_t index, const kc::CommunicationProxy& proxy);

private:
    CommunicationSet& m_Set;
    std::shared_ptr<CommunicationManagerAbs> m_Manager;
    std::unique_ptr<Tiller::Utility::SerialConfiguration> m_SerialMapping;
};

} // namespace Plc
