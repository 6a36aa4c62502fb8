// The kit's resource classes for a run mode, set up before the first screen is drawn: the
// OpenGL context registration of the GUI thread and the OpenGL font wrapper (modes 0 and 2),
// the image decoders and the font switches (every mode).
#pragma once

#include <render/GLBinding.h>

#include <functional>
#include <memory>

class CFntWrap;

namespace Rnd {

class RendererResources
{
public:
    // In modes 0 and 2 `lookup` (the window context's entry points) and `setSwapInterval` are
    // used for the registration. Throws Exception("ConstructResourceClasses: Could not allocate
    // graphics wrapper.") when the classes cannot be made.
    RendererResources(int32_t mode, bool smoothFonts, GLProcLookup lookup = {},
                      std::function<bool(int)> setSwapInterval = {});
    ~RendererResources();
    RendererResources(const RendererResources&) = delete;
    RendererResources& operator=(const RendererResources&) = delete;

    void ConstructResourceClasses(int32_t mode, bool smoothFonts);
    void ReleaseResourceClasses();

    int32_t GetMode() const { return m_Mode; }
    // The font wrapper made here (nullptr when one existed already or the mode has none).
    CFntWrap* GetFontWrapper() const { return m_pFont.get(); }

private:
    int32_t m_Mode;
    std::unique_ptr<CFntWrap> m_pFont;
    bool m_Released = false;
};

// The OpenGL font wrapper of the GUI modes: the kit's, drawing the graphics wrapper's batched
// shapes first so that texts land above what was drawn before them.
std::unique_ptr<CFntWrap> MakeRendererFontWrapper();

// Whether `font` puts upright texts into the graphics wrapper's batch (the wrapper made above):
// such a text needs no flush of the shapes before it.
bool PutsTextsIntoBatch(const CFntWrap* font);

} // namespace Rnd
