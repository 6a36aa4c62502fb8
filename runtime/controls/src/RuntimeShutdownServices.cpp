/*
 * Runs shutdown steps as separate calls: touch symbols are hidden before touch is unlocked, an
 * optional stop callback runs, and the splash screen is recreated before its status is set.
 */
#include <controls/RuntimeShutdownServices.h>

#include <app/Splash.h>
#include <app/TouchManagerImpl.h>

namespace Controls {

void RuntimeShutdownServices::ReleaseTouchLocks()
{
    if (!m_Touch)
        return;
    m_Touch->HideSymbols();
    m_Touch->UnlockAll();
}

void RuntimeShutdownServices::StopServices()
{
    if (m_StopServices)
        m_StopServices();
}

void RuntimeShutdownServices::ShowSplash(const char* status)
{
    Splash::Recreate(true, true);
    Splash::SetStatus(status ? status : "");
}

} // namespace Controls
