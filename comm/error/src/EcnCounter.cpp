#include "error/detail/EcnCounter.h"

namespace kc::Error::detail {

int EcnCounter::Next()
{
    Tiller::Utility::ScopedCriticalSection lock(m_Mutex);
    // NoECN stands for "no message" and is never handed out; 0 would read as success.
    if (m_Last == NoECN || m_Last == NoECN - 1 || m_Last < 1) {
        m_Last = 1;
    } else {
        ++m_Last;
    }
    return m_Last;
}

} // namespace kc::Error::detail
