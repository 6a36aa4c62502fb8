/*
 * Installs and removes the drawing backend, either for an OpenGL window or as a null adaptor
 * without one, and saves the screen as a bitmap. Both models put an adaptor into the shared
 * GraphicsFacade before they create their RendererResources, and go back in reverse order, so the
 * resources are gone before the facade is exited.
 */
#include <render/RenderModel.h>

#include <render/GLBinding.h>
#include <render/GraphicsFacade.h>
#include <render/NullGraphicsAdaptor.h>
#include <render/OpenGLGraphicsAdaptor.h>

#include <platform/gui/RuntimeWindow.h>
#include <services/BitmapFile.h>
#include <services/SystemMessages.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace Rnd {

RendererModelPlatform::RendererModelPlatform(
    std::shared_ptr<Platform::Gui::RuntimeWindowAbs> window, const FrameSettings& frames,
    bool smoothFonts, bool simulator, int32_t mode)
{
    if (!window || !window->Surface())
        throw std::invalid_argument("RendererModelPlatform: the window has no OpenGL surface");
    Platform::GLSurfaceAbs& surface = *window->Surface();
    // Comes first because the resources below get their function lookup from it; the destructor
    // releases it last.
    m_pLibrary = std::make_unique<OpenGLLibrary>(surface, simulator);
    auto adaptor = std::make_shared<OpenGLGraphicsAdaptor>(window);
    adaptor->Wrapper().SetFrameStyles(frames);
    // A borrowed pointer into the adaptor, so it is cleared before each GraphicsFacade::Exit() in
    // this class.
    m_pWrapper = &adaptor->Wrapper();
    GraphicsFacade::Init(adaptor);
    try {
        // The swap function holds a reference to the surface, which therefore has to live as long
        // as that function may be called.
        m_pResources = std::make_unique<RendererResources>(
            mode, smoothFonts, m_pLibrary->Lookup(),
            [&surface](int interval) { return surface.SetSwapInterval(interval); });
    } catch (...) {
        // Not left half installed.
        m_pWrapper = nullptr;
        // The destructor does not run after a constructor throws, so the facade is exited here,
        // once the local share of the adaptor is gone. m_pLibrary is released by itself, as an
        // already constructed member.
        adaptor.reset();
        GraphicsFacade::Exit();
        throw;
    }
}

RendererModelPlatform::~RendererModelPlatform()
{
    m_pResources.reset();
    m_pWrapper = nullptr;
    GraphicsFacade::Exit();
    m_pLibrary.reset();
}

bool RendererModelPlatform::SaveScreenAsBitmap(const std::string& path, uint32_t displayWidth,
                                               uint32_t displayHeight)
{
    // At the limit the pixel copy takes 32768 * 32768 * 4 bytes, which is 4 GiB.
    if (!m_pWrapper || displayWidth == 0 || displayHeight == 0 || displayWidth > 32768 ||
        displayHeight > 32768)
        return false;
    // Running out of memory becomes a message and false; other exceptions pass through to the
    // caller.
    try {
        return WriteScreen(path, displayWidth, displayHeight);
    } catch (const std::bad_alloc&) {
        SystemMessage::PostOutOfMemory("SaveScreenAsBitmap");
        return false;
    }
}

bool RendererModelPlatform::WriteScreen(const std::string& path, uint32_t displayWidth,
                                        uint32_t displayHeight)
{
    const CGUIImageData frame = m_pWrapper->ReadFrame(
        CGUIRect(0, 0, static_cast<float>(displayWidth), static_cast<float>(displayHeight)));
    // Bottom row first, bytes blue, green, red, unused.
    std::vector<uint8_t> pixels(size_t{displayWidth} * displayHeight * 4, 0);
    // Only the overlap is copied and the rest stays zero. For a display of 800 x 600 and a frame
    // of 640 x 480, frame rows 0 to 479 land in output rows 599 down to 120, and output rows 0 to
    // 119 stay empty.
    const uint32_t rows = std::min(frame.height, displayHeight);
    const uint32_t columns = std::min(frame.width, displayWidth);
    for (uint32_t y = 0; y < rows; ++y) {
        const uint8_t* in = &frame.pixels[size_t{y} * frame.width * 4];
        uint8_t* out = &pixels[size_t{displayHeight - 1 - y} * displayWidth * 4];
        for (uint32_t x = 0; x < columns; ++x) {
            out[4 * x] = in[4 * x + 2];
            out[4 * x + 1] = in[4 * x + 1];
            out[4 * x + 2] = in[4 * x];
            out[4 * x + 3] = in[4 * x + 3];
        }
    }
    return SaveBitmapFile(displayWidth, static_cast<int32_t>(displayHeight), 32, pixels.data(),
                          pixels.size(), path);
}

RendererModelNull::RendererModelNull(bool smoothFonts)
{
    GraphicsFacade::Init(std::make_shared<NullGraphicsAdaptor>());
    try {
        m_pResources = std::make_unique<RendererResources>(1, smoothFonts);
    } catch (...) {
        // Takes the null adaptor out again, since the destructor will not run after the throw.
        GraphicsFacade::Exit();
        throw;
    }
}

RendererModelNull::~RendererModelNull()
{
    m_pResources.reset();
    GraphicsFacade::Exit();
}

} // namespace Rnd
