/*
 * Sets up the font wrapper, image decoders and font style for a renderer mode, and takes them down
 * once. In modes 0 and 2 the constructor registers the current thread's GL context first and then
 * installs a font wrapper if there is none. Failure and destruction share one release path,
 * guarded by m_Released.
 */
#include <render/RendererResources.h>

#include <render/GLContextRegistry.h>

#include <kit/FntWrapFreeTypeGL.h>
#include <kit/GUIImageLoader.h>
#include <kit/GfxWrap.h>
#include <util/LogSetup.h>
#include <util/RuntimeExceptions.h>

#if defined(HALYARD_RENDER_HAS_WINDOW)
#include <render/OpenGLGraphicsWrapper.h>
#endif

namespace Rnd {
namespace {

constexpr const char* kFailure = "ConstructResourceClasses: Could not allocate graphics wrapper.";

bool IsGuiMode(int32_t mode)
{
    return mode == 0 || mode == 2;
}

// Batches of the installed graphics wrapper are drawn before a text.
class RendererFontWrapper final : public CFntWrapFreeTypeGL
{
public:
    // Keeps the global instance from pointing at a destroyed wrapper, whoever owned it.
    ~RendererFontWrapper() override { CFntWrap::ClearInstance(this); }

protected:
    void BeginText() override
    {
#if defined(HALYARD_RENDER_HAS_WINDOW)
        // With another wrapper type, or none, the cast gives null and nothing is flushed.
        if (auto* wrapper = dynamic_cast<OpenGLGraphicsWrapper*>(CGfxWrap::GetInstance()))
            wrapper->Flush();
#endif
        CFntWrapFreeTypeGL::BeginText();
    }
};

} // namespace

std::unique_ptr<CFntWrap> MakeRendererFontWrapper()
{
    return std::make_unique<RendererFontWrapper>();
}

RendererResources::RendererResources(int32_t mode, bool smoothFonts, GLProcLookup lookup,
                                     std::function<bool(int)> setSwapInterval)
    : m_Mode(mode)
{
    try {
        if (IsGuiMode(mode))
            GLContextRegistry::Instance().RegisterCurrentThread(lookup, 1, setSwapInterval);
        ConstructResourceClasses(mode, smoothFonts);
    } catch (...) {
        HALYARD_LOG(kc::Logger::Log::Error, "RendererResources") << kFailure << "\n";
        // The destructor does not run when a constructor throws, so partial work must be released
        // here.
        ReleaseResourceClasses();
        throw Exception(kFailure);
    }
}

RendererResources::~RendererResources()
{
    ReleaseResourceClasses();
}

void RendererResources::ConstructResourceClasses(int32_t mode, bool smoothFonts)
{
    // Mode 3's web font wrapper comes with the web graphics wrapper.
    if (IsGuiMode(mode) && !CFntWrap::GetInstance()) {
        m_pFont = MakeRendererFontWrapper();
        CFntWrap::SetInstance(m_pFont.get());
    }
    CGUIImageLoader::AddDefaultDecoders(); // BMP, PNG, JPEG
    // Static settings, made in every mode and not reset on release.
    CFntWrapFreeType::SetStyleEmulation(true);
    CFntWrapFreeType::SetKerning(true);
    CFntWrapFreeType::SetMonochrome(!smoothFonts);
}

void RendererResources::ReleaseResourceClasses()
{
    if (m_Released)
        return;
    m_Released = true;
    if (IsGuiMode(m_Mode))
        GLContextRegistry::Instance().UnregisterMainThread();
    if (m_pFont) {
        // The textures go while the wrapper still exists; the instance is cleared before the
        // object is deleted.
        if (auto* gl = dynamic_cast<CFntWrapFreeTypeGL*>(m_pFont.get()))
            gl->ReleaseTextures();
        CFntWrap::ClearInstance(m_pFont.get());
        m_pFont.reset();
    }
}

} // namespace Rnd
