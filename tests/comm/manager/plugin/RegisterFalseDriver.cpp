// A driver whose Register reports it unusable.
#include <manager/DriverContract.h>

KC_DRIVER_ENTRY bool Register(kc::Core::Registrar*)
{
    return false;
}

KC_DRIVER_ENTRY bool Unregister(kc::Core::Registrar*)
{
    return true;
}
