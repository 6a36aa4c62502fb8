// A library that loads but offers no Register.
#include <manager/DriverContract.h>

KC_DRIVER_ENTRY bool Unregister(kc::Core::Registrar*)
{
    return true;
}
