// The fake driver's entry points and creators.
#include "FakeCommunication.h"
#include "FakeProbe.h"

#include <manager/DriverContract.h>

#include <atomic>
#include <stdexcept>

namespace {

using Halyard::Test::FakeCommunication;
namespace FakeDriver = Halyard::Test::FakeDriver;

std::atomic<int> g_RegisterCalls{0};
std::atomic<int> g_UnregisterCalls{0};

std::shared_ptr<kc::Core::CommunicationAbs> CreateFake()
{
    return std::make_shared<FakeCommunication>();
}

std::shared_ptr<kc::Core::CommunicationAbs> CreateThrowing()
{
    throw std::runtime_error("creator refuses");
}

std::shared_ptr<kc::Core::CommunicationAbs> CreateNothing()
{
    return {};
}

} // namespace

KC_DRIVER_ENTRY bool Register(kc::Core::Registrar* registrar)
{
    ++g_RegisterCalls;
    registrar->Register(FakeDriver::FakeTypeId, &CreateFake);
    registrar->Register(FakeDriver::ThrowingCreatorTypeId, &CreateThrowing);
    registrar->Register(FakeDriver::EmptyCreatorTypeId, &CreateNothing);
    return true;
}

KC_DRIVER_ENTRY bool Unregister(kc::Core::Registrar* registrar)
{
    ++g_UnregisterCalls;
    registrar->Unregister(FakeDriver::FakeTypeId);
    registrar->Unregister(FakeDriver::ThrowingCreatorTypeId);
    registrar->Unregister(FakeDriver::EmptyCreatorTypeId);
    return true;
}

KC_DRIVER_ENTRY int FakeDriverRegisterCalls()
{
    return g_RegisterCalls;
}

KC_DRIVER_ENTRY int FakeDriverUnregisterCalls()
{
    return g_UnregisterCalls;
}
