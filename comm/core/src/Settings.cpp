#include "core/Settings.h"

#include <stdexcept>

namespace kc::Core::Alignment {

int GetInByte(Size size)
{
    switch (size) {
    case None:
        return 0;
    case Byte:
        return 1;
    case Word:
        return 2;
    case DWord:
        return 4;
    case Siemens:
        break;
    }
    throw std::runtime_error("GetInByte: alignment value unknown");
}

} // namespace kc::Core::Alignment
