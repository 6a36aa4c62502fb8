// The render model of a run mode: the adaptor of the mode installed in the graphics facade, the
// renderer resources and, in the GUI modes, the OpenGL binding with its version check. One per
// process, made by the run mode's render module before the runner GUI and destroyed after the
// main loop. GUI thread only.
#pragma once

#include <render/FrameStyles.h>
#include <render/RendererResources.h>

#include <memory>
#include <string>

namespace Platform::Gui {
class RuntimeWindowAbs;
}

namespace Rnd {

class OpenGLLibrary;
class OpenGLGraphicsWrapper;

class RendererModelAbs
{
public:
    virtual ~RendererModelAbs() = default;
};

// Run modes 0 and 2: OpenGL in the runtime window.
class RendererModelPlatform final : public RendererModelAbs
{
public:
    // Throws ShutDownError when the context is older than OpenGL 1.5 or a core profile, and
    // std::runtime_error when the entry points cannot be bound (nothing is installed then);
    // Exception when the resources fail (the facade is taken down again).
    RendererModelPlatform(std::shared_ptr<Platform::Gui::RuntimeWindowAbs> window,
                          const FrameSettings& frames, bool smoothFonts, bool simulator,
                          int32_t mode = 0);
    ~RendererModelPlatform() override;

    // Writes the screen as a 32-bit bitmap of the project's display size (the part beyond the
    // window black) to an already resolved, confined path. False when the file was not wholly
    // written.
    bool SaveScreenAsBitmap(const std::string& path, uint32_t displayWidth, uint32_t displayHeight);

    OpenGLGraphicsWrapper* Wrapper() const { return m_pWrapper; }

private:
    bool WriteScreen(const std::string& path, uint32_t displayWidth, uint32_t displayHeight);

    std::unique_ptr<OpenGLLibrary> m_pLibrary;
    std::unique_ptr<RendererResources> m_pResources;
    OpenGLGraphicsWrapper* m_pWrapper = nullptr;
};

// Run mode 1: the headless web daemon draws nothing.
class RendererModelNull final : public RendererModelAbs
{
public:
    explicit RendererModelNull(bool smoothFonts);
    ~RendererModelNull() override;

private:
    std::unique_ptr<RendererResources> m_pResources;
};

} // namespace Rnd
