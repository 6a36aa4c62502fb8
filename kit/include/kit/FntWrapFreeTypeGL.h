// The FreeType font wrapper that draws through the installed OpenGL graphics wrapper: glyphs
// go into one alpha texture atlas and are drawn as textured quads in the foreground colour,
// turned by the text rotation.
#pragma once

#include <kitgfx/export.h>

#include <kit/FntWrapFreeType.h>

class KIT_GFX_EXPORT CFntWrapFreeTypeGL : public CFntWrapFreeType
{
public:
    // `atlasSize` is the side of the glyph atlas in pixels; 0 chooses 1024.
    explicit CFntWrapFreeTypeGL(uint32_t atlasSize = 0);
    ~CFntWrapFreeTypeGL() override;

    // Drops the atlas (call while the context is current, e.g. before it goes away).
    void ReleaseTextures();

protected:
    void DrawGlyph(const GlyphBitmap& glyph, int32_t x, int32_t y) override;
    void BeginText() override;
    void EndText() override;

private:
    // Draws the quads queued so far.
    void Flush();

    struct Atlas;
    std::unique_ptr<Atlas> m_pAtlas;
    uint32_t m_AtlasSize;
};
