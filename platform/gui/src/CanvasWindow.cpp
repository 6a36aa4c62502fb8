/*
 * Gives callers a plain pixel buffer shown in an SDL window. They write ARGB pixels into the
 * memory behind Pixels, and nothing reaches the screen until Present converts the buffer to the
 * window surface's format and updates the window. CreateCanvasWindow sets SDL's hints, starts
 * video if needed, and hands the new window to an object that destroys it at its end; the video
 * system itself stays up.
 */
#include <platform/gui/CanvasWindow.h>

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace Platform::Gui {
namespace {

class SdlCanvasWindow final : public CanvasWindowAbs
{
public:
    // Takes ownership of the window. The buffer starts opaque white and keeps this size for life,
    // so the pointer from Pixels stays valid as long as the object.
    SdlCanvasWindow(SDL_Window* window, int width, int height)
        : m_Window(window), m_Width(width), m_Height(height),
          m_Pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0xFFFFFFFF)
    {}
    ~SdlCanvasWindow() override { SDL_DestroyWindow(m_Window); }

    int Width() const override { return m_Width; }
    int Height() const override { return m_Height; }
    uint32_t* Pixels() override { return m_Pixels.data(); }
    void Present() override
    {
        // Asked for at each call, since SDL invalidates the surface when the window changes size.
        SDL_Surface* surface = SDL_GetWindowSurface(m_Window);
        if (surface == nullptr)
            return;
        // The surface can differ in size from the canvas; copying only the common part keeps both
        // reads and writes inside their buffers.
        const int width = std::min(m_Width, surface->w);
        const int height = std::min(m_Height, surface->h);
        if (SDL_MUSTLOCK(surface))
            SDL_LockSurface(surface);
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, m_Pixels.data(), m_Width * 4,
                          surface->format->format, surface->pixels, surface->pitch);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(m_Window);
    }

private:
    SDL_Window* m_Window;
    int m_Width;
    int m_Height;
    std::vector<uint32_t> m_Pixels;
};

} // namespace

std::unique_ptr<CanvasWindowAbs> CreateCanvasWindow(const CanvasOptions& options,
                                                    std::string& error)
{
    if (options.width <= 0 || options.height <= 0) {
        error = "Empty window size";
        return nullptr;
    }
    // The signal hint must be set before SDL starts, or SDL would turn SIGINT and SIGTERM into
    // quit events. The next one stops the closing of the last window from raising SDL_QUIT.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A plain pixel copy: no renderer (and no OpenGL driver loaded and dropped again) behind the
    // window's surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("Cannot start the video system: ") + SDL_GetError();
        return nullptr;
    }
    const Uint32 flags =
        SDL_WINDOW_SHOWN |
        (options.borderless ? SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP : 0);
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), options.x, options.y,
                                          options.width, options.height, flags);
    if (window == nullptr) {
        error = std::string("Cannot create the window: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SdlCanvasWindow>(window, options.width, options.height);
}

} // namespace Platform::Gui
