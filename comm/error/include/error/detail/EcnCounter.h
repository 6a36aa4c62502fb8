// The source of message numbers: 1 up to 2147483646, then 1 again.
#pragma once

#include <error/Types.h>
#include <error/export.h>

#include <util/Mutex.h>

namespace kc::Error::detail {

class KC_ERROR_EXPORT EcnCounter
{
public:
    explicit EcnCounter(int last = NoECN) : m_Last(last) {}
    // Thread-safe; never returns NoECN or 0.
    int Next();

private:
    Tiller::Utility::Mutex m_Mutex;
    int m_Last;
};

} // namespace kc::Error::detail
