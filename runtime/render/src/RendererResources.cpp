/*
 * Sets up what the renderer shares across the program and takes it down again. In modes 0 and 2
 * the constructor registers the thread's GL context and installs a font wrapper if none is there;
 * image decoders and FreeType options are set in every mode. The font wrapper decides at the start
 * of each text whether its glyphs join the graphics wrapper's batch or are drawn by the kit, and
 * holds to that until the text ends.
 */
#include <render/RendererResources.h>

#include <render/GLContextRegistry.h>

#include <kit/FntWrapFreeTypeGL.h>
#include <kit/GUIImageLoader.h>
#include <kit/GfxWrap.h>
#include <services/LogSetup.h>
#include <services/RuntimeExceptions.h>

#if defined(HALYARD_RENDER_HAS_WINDOW)
#include <render/OpenGLGraphicsWrapper.h>
#endif

namespace Rnd {

// The font wrapper below has a pointer member of this type even in builds without a window, where
// the header is not included.
class OpenGLGraphicsWrapper;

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
    ~RendererFontWrapper() override { CFntWrap::ClearInstance(this); }

protected:
    // Upright texts put their glyphs into the graphics wrapper's batch; turned ones, and any
    // text without the renderer's wrapper, are drawn by the kit.
    void BeginText() override
    {
#if defined(HALYARD_RENDER_HAS_WINDOW)
        // This choice steers DrawGlyph and EndText. A null m_pBatch sends the whole text to the
        // kit, as happens for a rotation of 90.
        m_pBatch = GetTextRotation() == 0
                       ? dynamic_cast<OpenGLGraphicsWrapper*>(CGfxWrap::GetInstance())
                       : nullptr;
        if (m_pBatch) {
            // Read once per text, so all its glyphs share one colour.
            m_Colour = m_pBatch->GetForegroundColor();
            return;
        }
        // A turned text bypasses the batch, so what is waiting there is drawn first and stays
        // beneath it.
        if (auto* wrapper = dynamic_cast<OpenGLGraphicsWrapper*>(CGfxWrap::GetInstance()))
            wrapper->Flush();
#endif
        CFntWrapFreeTypeGL::BeginText();
    }
    void DrawGlyph(const GlyphBitmap& glyph, int32_t x, int32_t y) override
    {
#if defined(HALYARD_RENDER_HAS_WINDOW)
        if (m_pBatch) {
            // A glyph the atlas cannot take (larger than it) is left out.
            m_pBatch->AddGlyph(glyph.key, glyph.coverage, glyph.width, glyph.height, glyph.pitch,
                               static_cast<float>(x), static_cast<float>(y), m_Colour);
            return;
        }
#endif
        CFntWrapFreeTypeGL::DrawGlyph(glyph, x, y);
    }
    void EndText() override
    {
        // The kit's BeginText was skipped for a batched text, so its EndText has to be skipped
        // too.
        if (m_pBatch) {
            m_pBatch = nullptr;
            return;
        }
        CFntWrapFreeTypeGL::EndText();
    }

private:
    OpenGLGraphicsWrapper* m_pBatch = nullptr;
    uint32_t m_Colour = 0;
};

} // namespace

std::unique_ptr<CFntWrap> MakeRendererFontWrapper()
{
    return std::make_unique<RendererFontWrapper>();
}

// Tells by the object's real type; a null font gives false.
bool PutsTextsIntoBatch(const CFntWrap* font)
{
    return dynamic_cast<const RendererFontWrapper*>(font) != nullptr;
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
        // A destructor does not run for an object whose constructor threw, so the cleanup is
        // called here. Whatever the cause, callers get the same Exception.
        HALYARD_LOG(kc::Logger::Log::Error, "RendererResources") << kFailure << "\n";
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
        // m_pFont owns the wrapper and the global instance is a plain pointer to it. A wrapper
        // installed earlier is kept, m_pFont then stays empty, and the release leaves that wrapper
        // alone.
        m_pFont = MakeRendererFontWrapper();
        CFntWrap::SetInstance(m_pFont.get());
    }
    CGUIImageLoader::AddDefaultDecoders(); // BMP, PNG, JPEG
    // These are class-wide settings, not options of m_pFont, so they also reach a wrapper
    // installed by someone else.
    CFntWrapFreeType::SetStyleEmulation(true);
    CFntWrapFreeType::SetKerning(true);
    CFntWrapFreeType::SetMonochrome(!smoothFonts);
}

void RendererResources::ReleaseResourceClasses()
{
    // Makes a second call harmless.
    if (m_Released)
        return;
    m_Released = true;
    if (IsGuiMode(m_Mode))
        GLContextRegistry::Instance().UnregisterMainThread();
    if (m_pFont) {
        // Textures are freed while the wrapper still exists, and the global pointer is cleared
        // before reset destroys the object, so it never dangles.
        if (auto* gl = dynamic_cast<CFntWrapFreeTypeGL*>(m_pFont.get()))
            gl->ReleaseTextures();
        CFntWrap::ClearInstance(m_pFont.get());
        m_pFont.reset();
    }
}

} // namespace Rnd
