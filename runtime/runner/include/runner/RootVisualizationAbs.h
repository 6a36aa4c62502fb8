// What the runner GUI uses of the root visualization below it.
#pragma once

class RootVisualizationAbs
{
public:
    virtual ~RootVisualizationAbs() = default;

    virtual void CloseAllPopups() = 0;
    virtual void CloseKeyboard() = 0;
    // Closes the resource manager's keyboard and drops its prefetch requests and loaded screen
    // (before a language change).
    virtual void ClearResources() = 0;
    // A control of the current screen shows the frame time (cleared at every screen change).
    virtual bool IsFrameTimeShown() const = 0;
    // Set by screen controls to leave the current frame out of the frame time; reading clears it.
    virtual bool TakeFrameSkip() = 0;
};
