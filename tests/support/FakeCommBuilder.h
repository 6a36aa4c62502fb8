// A communication builder, creators, a communication manager and an H2H link object that answer
// from the test's script and record what the binding asked of them.
#pragma once

#include <plc/CommBuilder.h>
#include <plc/CommunicationsCreator.h>

#include <support/FakeCommunication.h>

#include <error/MessageAbs.h>
#include <linkpatchbay/Exception.h>
#include <manager/Manager.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Halyard::Test {

class FakeH2HIo final : public CommEmulH2H::Rpc::IOAbs
{
public:
    bool PriorityReadSync(int, const kc::Core::DataList&) override { return false; }
    bool PriorityWriteSync(int, const kc::Core::DataList&) override { return false; }
    bool PriorityReadAsync(int, const kc::Core::DataList&, const kc::Core::Completion&) override
    {
        return false;
    }
    bool PriorityWriteAsync(int, const kc::Core::DataList&, const kc::Core::Completion&) override
    {
        return false;
    }
    bool Execute(int, const kc::Core::Command::Abs&) override { return false; }
};

class FakeCreator final : public KCJ::CreatorAbs
{
public:
    // The bag CreateConnectionProperties hands out; null: it throws BadConversion.
    std::shared_ptr<KCJ::ConnectionProperties> bag = std::make_shared<KCJ::ConnectionProperties>();
    bool numeric = true;
    bool overrideThrows = false;
    std::vector<std::string> calls;

    // The manager fake reads this entry to decide about refusal. All creators start with the same
    // library, so refusing "Fake.dll" refuses each bag whose path the test has not changed.
    FakeCreator() { bag->Set("LibraryPath", "Fake.dll"); }

    std::shared_ptr<KCJ::ConnectionProperties>
    CreateConnectionProperties(const KCJ::ConfigFile::CommParameters& parameters) override
    {
        // Logged before the null check, so a conversion that throws still shows up in calls.
        calls.push_back("properties " + parameters.Description);
        if (!bag) {
            throw KCJ::BadConversion("Conversion of 'x' to numeric type failed");
        }
        // The same bag goes out on each call, so entries a caller adds stay visible to the test
        // and to the next caller.
        return bag;
    }
    bool IsNumericAddressing() const override { return numeric; }
    std::uint8_t SetSerialInterfaceOverride(std::uint8_t n) override
    {
        // The attempt is logged even when the override then throws.
        calls.push_back("serial " + std::to_string(n));
        if (overrideThrows) {
            throw std::runtime_error("no such port");
        }
        // The result differs from the request so that a test can tell which one was used: 3 gives
        // 2. A request of 0 wraps to 255.
        return static_cast<std::uint8_t>(n - 1);
    }
    void SetBuildCount(std::uint32_t count) override
    {
        calls.push_back("build count " + std::to_string(count));
    }
    void SetStoragePath(const char* path) override
    {
        // The path is appended as text, so it must not be null.
        calls.push_back(std::string("storage ") + path);
    }
};

// Communication i has parameters[i] and creators[i]; a null creator throws CannotFindCreator.
class FakeCommBuilder final : public Plc::CommBuilderAbs
{
public:
    std::vector<KCJ::ConfigFile::CommParameters> parameters;
    std::vector<std::shared_ptr<FakeCreator>> creators;
    std::vector<std::string> calls;
    // The date/time creator row of communication i; none (an exception) when unset.
    std::vector<std::optional<KCJ::DateTimeCreatorRow>> dateTimeRows;
    // Thrown by the next GetParameters.
    bool parametersThrow = false;

    // n communications described "PLC_<i>", each with its own creator.
    explicit FakeCommBuilder(std::size_t n = 0)
    {
        // Both vectors grow together, which keeps index i pointing at matching entries: a count of
        // 2 gives PLC_0 and PLC_1 with creators 0 and 1. The date/time rows stay empty until the
        // test fills them.
        for (std::size_t i = 0; i < n; ++i) {
            KCJ::ConfigFile::CommParameters entry;
            entry.Description = "PLC_" + std::to_string(i);
            entry.LifeTimeCycle = "10";
            parameters.push_back(entry);
            creators.push_back(std::make_shared<FakeCreator>());
        }
    }

    void Open(const std::string& path) override { calls.push_back("open " + path); }
    std::shared_ptr<KCJ::CreatorAbs> GetCreator(std::uint32_t index) override
    {
        calls.push_back("creator " + std::to_string(index));
        // Two different failures: an index past the end makes at throw std::out_of_range, while a
        // slot the test set to null throws CannotFindCreator. Both are logged first.
        if (!creators.at(index)) {
            throw KCJ::CannotFindCreator(0x123456);
        }
        return creators[index];
    }
    const KCJ::DateTimeCreatorRow& GetDateTimeCreator(std::uint32_t index) override
    {
        // The rows may be fewer than the communications, so a missing row and an empty one are
        // treated alike. This request is not logged.
        if (index >= dateTimeRows.size() || !dateTimeRows[index]) {
            throw std::logic_error("no date/time creator in this fake");
        }
        return *dateTimeRows[index];
    }
    const KCJ::ConfigFile::CommParameters& GetParameters(std::uint32_t index) override
    {
        // The flag is not cleared here, so calls keep throwing until the test sets it back to
        // false.
        if (parametersThrow) {
            throw KCJ::ConfigFile::ConfigFileIndexInvalid(index, parameters.size());
        }
        return KCJ::ConfigFile::At(parameters, index);
    }
    std::uint32_t GetCommTypeID(std::uint32_t) override { return 0x100301; }
    bool ReportsConnectionState() const override { return reportsState; }

    bool reportsState = true;
};

class FakeManagerMessage final : public kc::Error::MessageAbs
{
public:
    explicit FakeManagerMessage(const std::string& text)
        : kc::Error::MessageAbs(static_cast<kc::Error::ECL>(2), kc::Error::NoECN)
    {
        AddMessage(kc::Error::Language::Default, text);
    }
};

// Hands out fake communications numbered in creation order; the bags whose "LibraryPath" is in
// refused fail with the message "cannot load <library>".
class FakeCommunicationManager final : public Plc::CommunicationManagerAbs
{
public:
    std::vector<std::string> refused;
    std::vector<std::shared_ptr<FakeCommunication>> created;
    std::vector<std::string> libraries; // of every bag, in order
    std::shared_ptr<kc::Error::MessageAbs> lastError;
    // Runs on every new communication before it is handed out.
    std::function<void(FakeCommunication&)> prepare;

    int CreateCommunication(const kc::Core::ConnectionProperties& properties) override
    {
        // A bag without the entry counts as having an empty library name, which can itself be
        // listed in refused.
        const char* const* library = properties.Get<const char*>("LibraryPath");
        const std::string name = library != nullptr ? *library : "";
        // Recorded before the refusal check, so libraries can be longer than created.
        libraries.push_back(name);
        for (const std::string& bad : refused) {
            if (bad == name) {
                // The message stays until it is taken; a later successful creation does not clear
                // it.
                lastError = std::make_shared<FakeManagerMessage>("cannot load " + name);
                return kc::detail::Manager::NoCommunication;
            }
        }
        created.push_back(std::make_shared<FakeCommunication>());
        // The new fake is already in created at this point, so the hook can work out its number as
        // created.size() - 1.
        if (prepare) {
            prepare(*created.back());
        }
        // Refused bags use up no number: after one success and one refusal, the next success is
        // number 1.
        return static_cast<int>(created.size() - 1);
    }
    kc::CommunicationProxy GetCommunication(int number) override
    {
        // A negative number turns into a huge index, so at throws std::out_of_range for it as for
        // any unknown number.
        return kc::CommunicationProxy(created.at(static_cast<std::size_t>(number)));
    }
    std::shared_ptr<kc::Error::MessageAbs> TakeLastErrorMessage() override
    {
        // Taking empties the slot, so a second call in a row returns null.
        return std::exchange(lastError, nullptr);
    }
};

} // namespace Halyard::Test
