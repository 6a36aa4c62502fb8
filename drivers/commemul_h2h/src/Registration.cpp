// The two exports of the plug-in.
#include "Communication.h"

#include <manager/DriverContract.h>

KC_DRIVER_ENTRY bool Register(kc::Core::Registrar* registrar)
{
    if (registrar != nullptr) {
        registrar->Register(CommEmulH2H::Driver::CommunicationTypeId,
                            &CommEmulH2H::Driver::CreateCommunication);
    }
    return true;
}

KC_DRIVER_ENTRY bool Unregister(kc::Core::Registrar* registrar)
{
    if (registrar != nullptr) {
        registrar->Unregister(CommEmulH2H::Driver::CommunicationTypeId);
    }
    return true;
}
