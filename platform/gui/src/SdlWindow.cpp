#include "SdlInput.h"

#include <platform/gui/RuntimeWindow.h>

#include <SDL.h>

#include <atomic>
#include <string_view>

namespace Platform::Gui {
namespace {

// Input is gathered this often while the GUI thread blocks in the queue. Posts from other threads
// and timers end the wait at once regardless; only window-system input waits for the next look.
constexpr uint32_t kPollIntervalMs = 10;

std::atomic<bool> g_WindowExists{false};
// Only the thread that holds the window gets here.
bool g_OpenGLHeld = false;

class SdlWindow final : public RuntimeWindowAbs, public GLSurfaceAbs, public MessageSourceAbs
{
public:
    SdlWindow(MessageQueue& queue, const WindowOptions& options) : m_Queue(queue)
    {
        m_Width = options.width;
        m_Height = options.height;
        m_FrameVisible = options.frameVisible;
        m_Input.SetSize(m_Width, m_Height);
    }

    ~SdlWindow() override
    {
        m_Queue.SetSource(nullptr);
        if (m_Context != nullptr) {
            SDL_GL_DeleteContext(m_Context);
        }
        if (m_Window != nullptr) {
            SDL_DestroyWindow(m_Window);
        }
        g_WindowExists = false;
    }

    bool Create(const WindowOptions& options, std::string& error)
    {
        // The process's termination handling owns SIGTERM and SIGINT; and the last window's close
        // must arrive as the window's close, not as a second, separate quit.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        // A touch panel's first tap into an inactive window must still press what it hits.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        // Started once and kept for the process, and so is the OpenGL driver: unloading it does not
        // give back everything it took, and a window made later would load it again.
        // The library's own reference keeps the driver when the window goes.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = std::string("Cannot start the video system: ") + SDL_GetError();
            return false;
        }
        if (!g_OpenGLHeld) {
            if (SDL_GL_LoadLibrary(nullptr) != 0) {
                error = std::string("Cannot load OpenGL: ") + SDL_GetError();
                return false;
            }
            g_OpenGLHeld = true;
        }

        Uint32 flags = SDL_WINDOW_OPENGL | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
        if (!options.frameVisible) {
            flags |= SDL_WINDOW_BORDERLESS;
        }
        // Nothing draws with depth, and only the polygon fill of a driver without framebuffer
        // objects with a stencil: a window without either lets a software driver draw faster.
        for (int stencil : {options.stencil ? 8 : 0, 8}) {
            CreateWithContext(options, flags, stencil);
            if (m_Context == nullptr || stencil != 0 ||
                SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object") == SDL_TRUE ||
                SDL_GL_ExtensionSupported("GL_EXT_framebuffer_object") == SDL_TRUE) {
                break;
            }
            SDL_GL_DeleteContext(m_Context);
            m_Context = nullptr;
            SDL_DestroyWindow(m_Window);
            m_Window = nullptr;
        }
        if (m_Window == nullptr || m_Context == nullptr) {
            error = std::string("Cannot create the window: ") + SDL_GetError();
            return false;
        }
        // The offscreen driver draws into a single pixel buffer that a swap leaves as it is.
        const char* driver = SDL_GetCurrentVideoDriver();
        m_BackBufferAge = driver != nullptr && std::string_view(driver) == "offscreen" ? 1 : 0;
        int red = 0;
        int green = 0;
        int blue = 0;
        SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &red);
        SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &green);
        SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &blue);
        if (red < 8 || green < 8 || blue < 8) {
            error = "Please select a 32-bit screen!";
            return false;
        }
        m_Id = SDL_GetWindowID(m_Window);
        m_Queue.SetSource(this);
        return true;
    }

    void CreateWithContext(const WindowOptions& options, Uint32 flags, int stencil)
    {
        for (int alpha : {8, 0}) {
            SDL_GL_ResetAttributes();
            SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
            SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
            SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, alpha);
            SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
            SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil);
            SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
            m_Window =
                SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                 SDL_WINDOWPOS_UNDEFINED, options.width, options.height, flags);
            if (m_Window != nullptr) {
                m_Context = SDL_GL_CreateContext(m_Window);
                if (m_Context != nullptr) {
                    return;
                }
                // Some displays have no visual with alpha: the colour bits are what counts.
                SDL_DestroyWindow(m_Window);
                m_Window = nullptr;
            }
        }
    }

    // RuntimeWindowAbs
    WindowHandle Handle() const override { return m_Id; }
    MessageQueue& Queue() override { return m_Queue; }
    GLSurfaceAbs* Surface() override { return this; }
    int GetWidth() const override { return m_Width; }
    int GetHeight() const override { return m_Height; }
    int GetRefreshRate() const override
    {
        SDL_DisplayMode mode{};
        if (m_Window == nullptr || SDL_GetWindowDisplayMode(m_Window, &mode) != 0)
            return 0;
        return mode.refresh_rate;
    }
    void SetTitle(std::string_view title) override
    {
        SDL_SetWindowTitle(m_Window, std::string(title).c_str());
    }
    void Show() override
    {
        SDL_ShowWindow(m_Window);
        SDL_RaiseWindow(m_Window);
    }
    void BringToTop() override
    {
        SDL_ShowWindow(m_Window);
        SDL_RaiseWindow(m_Window);
    }
    void MoveTo(int x, int y) override { SDL_SetWindowPosition(m_Window, x, y); }
    void GetPosition(int& x, int& y) const override { SDL_GetWindowPosition(m_Window, &x, &y); }

    void SetFrameVisible(bool visible) override
    {
        if (visible == m_FrameVisible) {
            return;
        }
        if (!visible) {
            SDL_GetWindowPosition(m_Window, &m_SavedX, &m_SavedY);
            SDL_SetWindowBordered(m_Window, SDL_FALSE);
            SDL_Rect screen{};
            const int display = SDL_GetWindowDisplayIndex(m_Window);
            if (display >= 0 && SDL_GetDisplayBounds(display, &screen) == 0 &&
                screen.w == m_Width && screen.h == m_Height) {
                // The project fills the screen: cover it whole, panels and bars included.
                m_FullScreen =
                    SDL_SetWindowFullscreen(m_Window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
                if (!m_FullScreen) {
                    SDL_SetWindowPosition(m_Window, screen.x, screen.y);
                }
            }
        } else {
            if (m_FullScreen) {
                SDL_SetWindowFullscreen(m_Window, 0);
                m_FullScreen = false;
            }
            SDL_SetWindowBordered(m_Window, SDL_TRUE);
            SDL_SetWindowPosition(m_Window, m_SavedX, m_SavedY);
        }
        m_FrameVisible = visible;
    }
    bool IsFrameVisible() const override { return m_FrameVisible; }
    bool IsFullScreen() const override { return m_FullScreen; }

    bool EnableWindow(bool enable) override
    {
        const bool wasDisabled = !m_Enabled;
        m_Enabled = enable;
        if (!enable) {
            if (m_Captured) {
                ReleaseCapture();
            }
            // Buttons released while disabled never reach us: start clean when enabled again.
            m_Input.Reset();
        }
        return wasDisabled;
    }
    bool IsEnabled() const override { return m_Enabled; }
    void SetFocus() override
    {
        // Focus without raising: the input lock gives it back after every screen change. Drivers
        // without it (offscreen) refuse, which is harmless.
        if ((SDL_GetWindowFlags(m_Window) & SDL_WINDOW_SHOWN) != 0) {
            SDL_SetWindowInputFocus(m_Window);
        }
    }
    void SetCapture() override
    {
        // Not every video driver captures; the messages of the window come either way.
        SDL_CaptureMouse(SDL_TRUE);
        m_Captured = true;
    }
    void ReleaseCapture() override
    {
        if (m_Captured) {
            SDL_CaptureMouse(SDL_FALSE);
            m_Captured = false;
        }
    }
    bool HasCapture() const override { return m_Captured; }
    void EnableTouchMessages() override { m_TouchMessages = true; }
    void RequestClose() override { m_Queue.Post(m_Id, Msg::Close); }

    // GLSurfaceAbs
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(m_Window, m_Context) == 0; }
    void SwapBuffers() override { SDL_GL_SwapWindow(m_Window); }
    uint32_t BackBufferAge() const override { return m_BackBufferAge; }
    bool SetSwapInterval(int interval) override { return SDL_GL_SetSwapInterval(interval) == 0; }
    void* GetProcAddress(const char* name) override { return SDL_GL_GetProcAddress(name); }
    uint32_t Width() const override
    {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(m_Window, &w, &h);
        return static_cast<uint32_t>(w);
    }
    uint32_t Height() const override
    {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(m_Window, &w, &h);
        return static_cast<uint32_t>(h);
    }

    // MessageSourceAbs
    void Pump(MessageQueue& queue) override
    {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            Dispatch(queue, event);
        }
    }
    uint32_t PollIntervalMs() const override { return kPollIntervalMs; }

private:
    void Dispatch(MessageQueue& queue, const SDL_Event& event)
    {
        auto post = [&](uint32_t message, uintptr_t wParam, intptr_t lParam) {
            queue.Post(m_Id, message, wParam, lParam);
        };
        switch (event.type) {
        case SDL_QUIT:
            post(Msg::Close, 0, 0);
            return;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == m_Id) {
                WindowEvent(event.window, post);
            }
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            // Touch events name the window since 2.0.12; 0 means "the one with the touch focus".
            if (m_Enabled && (event.tfinger.windowID == m_Id || event.tfinger.windowID == 0)) {
                m_Input.Track(event.tfinger, post);
                if (m_TouchMessages) {
                    m_Input.Translate(event, post);
                }
            }
            return;
        case SDL_MULTIGESTURE:
            if (m_Enabled) {
                m_Input.Translate(event, post);
            }
            return;
        default:
            break;
        }
        if (!m_Enabled || !IsInputOfThisWindow(event)) {
            return;
        }
        m_Input.Translate(event, post);
    }

    template <typename Post> void WindowEvent(const SDL_WindowEvent& window, Post& post)
    {
        switch (window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            post(Msg::Close, 0, 0);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            post(Msg::Paint, 0, 0);
            break;
        case SDL_WINDOWEVENT_MOVED:
            post(Msg::Move, 0, MakePointParam(window.data1, window.data2));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            post(Msg::KillFocus, 0, 0);
            break;
        case SDL_WINDOWEVENT_LEAVE:
            post(Msg::CaptureChanged, 0, 0);
            break;
        default:
            break;
        }
    }

    bool IsInputOfThisWindow(const SDL_Event& event) const
    {
        switch (event.type) {
        case SDL_MOUSEMOTION:
            return event.motion.windowID == m_Id;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return event.button.windowID == m_Id;
        case SDL_MOUSEWHEEL:
            return event.wheel.windowID == m_Id;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            return event.key.windowID == m_Id;
        case SDL_TEXTINPUT:
            return event.text.windowID == m_Id;
        default:
            return false;
        }
    }

    MessageQueue& m_Queue;
    SDL_Window* m_Window = nullptr;
    SDL_GLContext m_Context = nullptr;
    uint32_t m_BackBufferAge = 0;
    WindowHandle m_Id = 0;
    int m_Width = 0;
    int m_Height = 0;
    bool m_FrameVisible = true;
    bool m_FullScreen = false;
    int m_SavedX = 0;
    int m_SavedY = 0;
    bool m_Enabled = true;
    bool m_Captured = false;
    bool m_TouchMessages = false;
    SdlInput m_Input;
};

} // namespace

std::unique_ptr<RuntimeWindowAbs>
CreateRuntimeWindow(MessageQueue& queue, const WindowOptions& options, std::string& error)
{
    if (g_WindowExists.exchange(true)) {
        error = "A runtime window exists already";
        return nullptr;
    }
    auto window = std::make_unique<SdlWindow>(queue, options);
    if (!window->Create(options, error)) {
        return nullptr;
    }
    return window;
}

} // namespace Platform::Gui
