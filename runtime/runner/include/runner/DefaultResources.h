// The default kit resources compiled into the program: the default font and the standard
// button, slider, image-error and graph-menu pictures, registered under the kit's reserved ids.
#pragma once

#include <kit/GfxWrap.h>

#include <array>
#include <cstddef>
#include <utility>

namespace DefaultResources {

// The pack as generated at build time.
const unsigned char* PackData();
size_t PackSize();

// Name under which the default font lies in the pack and is known to the kit (font id -1).
inline constexpr const char* FontName = "Arial.ttf";
inline constexpr uint32_t FontSize = 14;

// Reserved kit image id and pack name of every default picture, in registration order.
inline constexpr std::array<std::pair<ImageResource_t, const char*>, 18> Images{{
    {-61, "ButtonStandard.png"},
    {-64, "ButtonPressed.png"},
    {-65, "ButtonFocussed.png"},
    {-63, "ButtonHighlighted.png"},
    {-62, "ButtonGrayedout.png"},
    {-22, "SliderHighlightedKnob.png"},
    {-24, "SliderNormalBG.png"},
    {-23, "SliderNormalKnob.png"},
    {-21, "SliderPressedKnob.png"},
    {IMG_ERROR_MEMORY, "ImageLoadErrorMemory.png"},
    {IMG_ERROR_COLORDEPTH, "ImageLoadErrorColorDepth.png"},
    {-71, "GraphStopped.png"},
    {-72, "GraphRunning.png"},
    {-73, "GraphFile.png"},
    {-74, "GraphClear.png"},
    {-75, "GraphToStart.png"},
    {-76, "GraphToEnd.png"},
    {-77, "GraphAutoScale.png"},
}};

// The system images that have a default picture in the pack: the graph menu's buttons.
inline constexpr uint32_t FirstGraphMenuImage = 14;
inline constexpr uint32_t LastGraphMenuImage = 20;

// The kit image of the pack's picture for system image n when the project gives none; 0 for a
// system image without a default.
constexpr ImageResource_t SystemImageDefault(uint32_t n)
{
    return n >= FirstGraphMenuImage && n <= LastGraphMenuImage
               ? -71 - static_cast<ImageResource_t>(n - FirstGraphMenuImage)
               : 0;
}

} // namespace DefaultResources

// The runner GUI's default-resources object: its construction hands the pack to the kit and
// registers and requests the font and pictures; its destruction frees them again.
class DefaultKitResources
{
public:
    DefaultKitResources();
    ~DefaultKitResources();
    DefaultKitResources(const DefaultKitResources&) = delete;
    DefaultKitResources& operator=(const DefaultKitResources&) = delete;
};
