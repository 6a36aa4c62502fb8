// A FreeType font wrapper for tests: real metrics, and texts recorded in the installed
// CGfxWrapRec (kind Text) instead of drawn.
#pragma once

#include <kitgfx/export.h>

#include <kit/FntWrapFreeType.h>

class KIT_GFX_EXPORT CFntWrapFreeTypeRec : public CFntWrapFreeType
{
public:
    void Text(eC_Value x, eC_Value y, const std::string& text) override;

protected:
    void DrawGlyph(const GlyphBitmap&, int32_t, int32_t) override {}
};
