/*
 * Keeps one set of services and one of appearance settings for the whole process. The setters copy
 * into these objects, so a reference obtained earlier from a getter shows the new values.
 */
#include <controls/ControlServices.h>

namespace Controls {

namespace {

Services g_Services;
AppearanceSettings g_Appearance = DefaultAppearanceSettings();

} // namespace

const Services& GetServices()
{
    return g_Services;
}

void SetServices(const Services& services)
{
    g_Services = services;
}

// Also supplies the starting value of g_Appearance, so the settings are usable before
// SetAppearanceSettings is called.
AppearanceSettings DefaultAppearanceSettings()
{
    AppearanceSettings settings;
    settings.frameColour = 0xFF000000u;
    settings.frameWidth = 1;
    settings.pressedFrameColour = 0xFFFFFFFFu;
    settings.pressedFrameWidth = 3;
    settings.separatorColourA = 0xFF808080u;
    settings.separatorColourB = 0xFFFFFFFFu;
    settings.highlightColour = 0xFF00FF00u;
    settings.highlightWidth = 3;
    return settings;
}

const AppearanceSettings& GetAppearanceSettings()
{
    return g_Appearance;
}

void SetAppearanceSettings(const AppearanceSettings& settings)
{
    g_Appearance = settings;
}

} // namespace Controls
