// A driver whose Register throws instead of answering.
#include <manager/DriverContract.h>

#include <stdexcept>

KC_DRIVER_ENTRY bool Register(kc::Core::Registrar*)
{
    throw std::runtime_error("Register refuses");
}

KC_DRIVER_ENTRY bool Unregister(kc::Core::Registrar*)
{
    return true;
}
