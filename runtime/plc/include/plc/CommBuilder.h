// The communication builders of a load: what the binding asks per communication index, answered
// from Comm.ini by the set-up library, or, in the web-server process, redirected to the
// runtime-to-runtime emulation driver.
#pragma once

#include <plc/H2HIo.h>

#include <linkpatchbay/CreatorAbs.h>
#include <linkpatchbay/DateTimeCreatorRow.h>
#include <linkpatchbay/VuzeZavoved.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Plc {

// Every operation lets the set-up library's exceptions through; an index beyond the configured
// communications throws.
class CommBuilderAbs
{
public:
    virtual ~CommBuilderAbs() = default;

    // Reads the communication configuration file.
    virtual void Open(const std::string& path) = 0;
    // Throws KCJ::CannotFindCreator when no creator is registered for the type.
    virtual std::shared_ptr<KCJ::CreatorAbs> GetCreator(std::uint32_t index) = 0;
    // Throws the table's NotFound when the type has none.
    virtual const KCJ::DateTimeCreatorRow& GetDateTimeCreator(std::uint32_t index) = 0;
    virtual const KCJ::ConfigFile::CommParameters& GetParameters(std::uint32_t index) = 0;
    virtual std::uint32_t GetCommTypeID(std::uint32_t index) = 0;
    // False where the communications' state tags are never set, so that a state of false says
    // nothing about their PLCs.
    virtual bool ReportsConnectionState() const { return true; }
};

// Modes 0 to 2: every question goes to the set-up library unchanged.
class VuzeZavovedKCJWrapper : public CommBuilderAbs
{
public:
    void Open(const std::string& path) override { m_Builder.Open(path); }
    std::shared_ptr<KCJ::CreatorAbs> GetCreator(std::uint32_t index) override
    {
        return m_Builder.GetCreator(index);
    }
    const KCJ::DateTimeCreatorRow& GetDateTimeCreator(std::uint32_t index) override
    {
        return m_Builder.GetDateTimeCreator(index);
    }
    const KCJ::ConfigFile::CommParameters& GetParameters(std::uint32_t index) override
    {
        return m_Builder.GetParameters(index);
    }
    std::uint32_t GetCommTypeID(std::uint32_t index) override
    {
        return m_Builder.GetCommTypeID(index);
    }

private:
    KCJ::VuzeZavoved m_Builder;
};

// Mode 3 (the web-server process): the communications keep the tag addresses of their real PLC
// type, but connect through the emulation driver and the process's one link object.
class VuzeZavovedCommEmulH2H final : public VuzeZavovedKCJWrapper
{
public:
    static constexpr const char* LibraryPath = "CommEmulH2HDriver.dll";
    static constexpr std::uint32_t CommunicationID = 0x0E0403;

    explicit VuzeZavovedCommEmulH2H(std::shared_ptr<CommEmulH2H::Rpc::IOAbs> io)
        : m_Io(std::move(io))
    {}

    // A new wrapper around the creator of the Comm.ini type; CannotFindCreator passes through.
    std::shared_ptr<KCJ::CreatorAbs> GetCreator(std::uint32_t index) override;
    // The daemon's communications connect to the PLCs, not these: their state tags stay false.
    bool ReportsConnectionState() const override { return false; }

private:
    std::shared_ptr<CommEmulH2H::Rpc::IOAbs> m_Io;
};

// Connection properties of the emulation driver; everything about tag addresses from the wrapped
// creator. The serial override, build count and storage path do not apply to the link.
class CreatorWrapper final : public KCJ::CreatorAbs
{
public:
    CreatorWrapper(std::shared_ptr<KCJ::CreatorAbs> wrapped,
                   std::shared_ptr<CommEmulH2H::Rpc::IOAbs> io)
        : m_Wrapped(std::move(wrapped)), m_Io(std::move(io))
    {}

    // Exactly "LibraryPath" (const char*), "CommunicationID" (unsigned 32-bit) and "Io" (the
    // shared link object); the parameters are not read.
    std::shared_ptr<KCJ::ConnectionProperties>
    CreateConnectionProperties(const KCJ::ConfigFile::CommParameters& parameters) override;
    std::shared_ptr<KCJ::TagAddressProperties>
    CreateSymbolicTagAddress(const KCJ::GfxPlcAddressSymbolic& address) const override
    {
        return m_Wrapped->CreateSymbolicTagAddress(address);
    }
    std::shared_ptr<KCJ::TagAddressProperties>
    CreateNumericTagAddress(const KCJ::NumericTagAddress& address) const override
    {
        return m_Wrapped->CreateNumericTagAddress(address);
    }
    bool IsNumericAddressing() const override { return m_Wrapped->IsNumericAddressing(); }
    bool IsSymbolicAddressing() const override { return m_Wrapped->IsSymbolicAddressing(); }
    std::uint8_t SetSerialInterfaceOverride(std::uint8_t) override { return 0; }
    void SetBuildCount(std::uint32_t) override {}
    void SetStoragePath(const char*) override {}

private:
    std::shared_ptr<KCJ::CreatorAbs> m_Wrapped;
    // A share of the builder's object, so that a creator outliving its builder stays sound.
    std::shared_ptr<CommEmulH2H::Rpc::IOAbs> m_Io;
};

} // namespace Plc
