// What a driver library exports: the C functions Register and Unregister over the registrar.
#pragma once

#include <manager/CommunicationAbs.h>
#include <manager/FactoryBase.h>

namespace kc::Core {

using Registrar = kc::Utility::FactoryBase<CommunicationAbs>;

// Register adds the library's creators, one per communication type, and returns whether the
// library is usable; the manager calls it each time a connection names the library. Unregister
// removes them again; the manager never calls it.
using RegisterFunction = bool (*)(Registrar* registrar);
using UnregisterFunction = bool (*)(Registrar* registrar);

} // namespace kc::Core

// Declares one of the two entry points with C linkage and default visibility:
//   KC_DRIVER_ENTRY bool Register(kc::Core::Registrar* registrar) { ... }
#define KC_DRIVER_ENTRY extern "C" __attribute__((visibility("default")))
