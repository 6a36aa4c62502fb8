// What the GUI shutdown stops and shows, over the runtime's splash and touch manager.
#pragma once

#include <controls/ControlServices.h>

#include <functional>

namespace Tiller::Touch {
class Manager;
}

namespace Controls {

class RuntimeShutdownServices final : public ShutdownServicesAbs
{
public:
    RuntimeShutdownServices(Tiller::Touch::Manager* touch, std::function<void()> stopServices)
        : m_Touch(touch), m_StopServices(std::move(stopServices))
    {}
    // Releases the counted locks and takes the touch symbols down.
    void ReleaseTouchLocks() override;
    void StopServices() override;
    // The shutdown look of the splash, over the active window, with the status line.
    void ShowSplash(const char* status) override;

private:
    Tiller::Touch::Manager* m_Touch;
    std::function<void()> m_StopServices;
};

} // namespace Controls
