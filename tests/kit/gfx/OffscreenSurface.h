// A small hidden SDL window with an OpenGL compatibility context, for the drawing tests and
// the benchmark (SDL_VIDEODRIVER=offscreen needs no display).
#pragma once

#include <platform/GLSurface.h>

#include <SDL2/SDL.h>

#include <string>

namespace KitGfxTest {

class OffscreenSurface : public Platform::GLSurfaceAbs
{
public:
    OffscreenSurface(uint32_t width, uint32_t height) : m_Width(width), m_Height(height)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            m_Error = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        m_Window =
            SDL_CreateWindow("halyard-test", 0, 0, static_cast<int>(width),
                             static_cast<int>(height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (m_Window)
            m_Context = SDL_GL_CreateContext(m_Window);
        if (!m_Context)
            m_Error = SDL_GetError();
    }
    ~OffscreenSurface() override
    {
        if (m_Context)
            SDL_GL_DeleteContext(m_Context);
        if (m_Window)
            SDL_DestroyWindow(m_Window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    bool IsOpen() const { return m_Context != nullptr; }
    const std::string& Error() const { return m_Error; }

    bool MakeCurrent() override
    {
        return m_Context && SDL_GL_MakeCurrent(m_Window, m_Context) == 0;
    }
    void SwapBuffers() override { SDL_GL_SwapWindow(m_Window); }
    bool SetSwapInterval(int interval) override { return SDL_GL_SetSwapInterval(interval) == 0; }
    void* GetProcAddress(const char* name) override { return SDL_GL_GetProcAddress(name); }
    uint32_t Width() const override { return m_Width; }
    uint32_t Height() const override { return m_Height; }

private:
    uint32_t m_Width, m_Height;
    SDL_Window* m_Window = nullptr;
    SDL_GLContext m_Context = nullptr;
    std::string m_Error;
};

} // namespace KitGfxTest
