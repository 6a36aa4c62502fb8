// The link object of the runtime-to-runtime emulation driver, shared by every communication of the
// web-server process; the builder only hands it on in the connection properties.
#pragma once

#include <commemul_h2h/IOAbs.h>
