// What the daemon client needs of the process around it: the GUI kit's graphics wrapper, the
// project's display, images and fonts, and the GUI's shut-down. GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace WebInterface {

class DaemonClientHostAbs
{
public:
    struct FontNames
    {
        std::string fileName;
        std::string familyName;
    };

    virtual ~DaemonClientHostAbs() = default;

    // The graphics adaptor's current clip rectangle: x1, y1, x2, y2.
    virtual std::array<float, 4> GetClipRect() = 0;
    virtual uint32_t GetScreenWidth() = 0;
    virtual uint32_t GetScreenHeight() = 0;
    // The project's display size, which every draw packet carries.
    virtual uint32_t GetDisplayWidth() = 0;
    virtual uint32_t GetDisplayHeight() = 0;
    virtual void Invalidate(float x1, float y1, float x2, float y2) = 0;
    // The bytes of the image the browser asks for by its kit image id; empty when there are
    // none (no such image, an empty or unreadable file, a file above the size limit).
    virtual std::optional<std::vector<uint8_t>> GetImage(uint32_t imageId) = 0;
    // The font's file and family names; "Arial.ttf" and "Arial" for an unknown id.
    virtual FontNames GetFont(uint32_t fontId) = 0;
    // The kit finishes its drawing and the configuration stores changed application state,
    // before the frame's packet is built.
    virtual void BeforeFlush() = 0;
    // The link is lost: the process ends its GUI.
    virtual void ShutDownGui() = 0;
};

} // namespace WebInterface
