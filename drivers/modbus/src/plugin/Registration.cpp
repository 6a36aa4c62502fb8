// The two exports of the plug-in and the creators of its four communication types.
#include "Communication.h"

#include <manager/DriverContract.h>

namespace kc::Driver::Modbus {

// The four creators differ only in the variant they pass on, so one implementation class serves
// them all. Their addresses go to the registrar, so they must keep a common signature.
std::shared_ptr<kc::Core::CommunicationAbs> CreateTcpCommunication()
{
    return std::make_shared<CommunicationImpl>(Variant::Tcp);
}
std::shared_ptr<kc::Core::CommunicationAbs> CreateLyraCommunication()
{
    return std::make_shared<CommunicationImpl>(Variant::Lyra);
}
std::shared_ptr<kc::Core::CommunicationAbs> CreateRtuCommunication()
{
    return std::make_shared<CommunicationImpl>(Variant::Rtu);
}
std::shared_ptr<kc::Core::CommunicationAbs> CreateAsciiCommunication()
{
    return std::make_shared<CommunicationImpl>(Variant::Ascii);
}

} // namespace kc::Driver::Modbus

namespace {
// Keys under which the creators are registered. Unregister relies on the same constants, so a
// further type needs an id here and an entry in both exports.
constexpr unsigned int TcpId = 0x100301;
constexpr unsigned int LyraId = 0x100304;
constexpr unsigned int RtuId = 0x076E01;
constexpr unsigned int AsciiId = 0x076E0F;
} // namespace

KC_DRIVER_ENTRY bool Register(kc::Core::Registrar* registrar)
{
    // Without a registrar nothing is registered, yet the result is still true, so the return value
    // does not tell whether the creators were handed over.
    if (registrar != nullptr) {
        registrar->Register(TcpId, &kc::Driver::Modbus::CreateTcpCommunication);
        registrar->Register(LyraId, &kc::Driver::Modbus::CreateLyraCommunication);
        registrar->Register(RtuId, &kc::Driver::Modbus::CreateRtuCommunication);
        registrar->Register(AsciiId, &kc::Driver::Modbus::CreateAsciiCommunication);
    }
    return true;
}

KC_DRIVER_ENTRY bool Unregister(kc::Core::Registrar* registrar)
{
    if (registrar != nullptr) {
        registrar->Unregister(TcpId);
        registrar->Unregister(LyraId);
        registrar->Unregister(RtuId);
        registrar->Unregister(AsciiId);
    }
    return true;
}
