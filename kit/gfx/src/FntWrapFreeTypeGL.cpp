#include <kit/FntWrapFreeTypeGL.h>

#include <kit/GfxWrapGL.h>

#include "GLFunctions.h"

#include <unordered_map>
#include <vector>

// One alpha texture; glyphs are packed in shelves (rows of the height of their tallest glyph).
// When it is full it is emptied and filled again from the glyphs still in use.
struct CFntWrapFreeTypeGL::Atlas
{
    struct Place
    {
        uint32_t x, y, width, height;
    };
    const CGfxWrapGL* owner = nullptr; // the wrapper whose context holds the texture
    GLuint texture = 0;
    uint32_t size = 0;
    uint32_t shelfX = 0, shelfY = 0, shelfHeight = 0;
    std::unordered_map<uint64_t, Place> places;
    std::vector<GLfloat> xy, uv; // the quads of the current text
    uint32_t colour = 0;
    bool turned = false; // the model-view matrix of the current text is pushed
};

CFntWrapFreeTypeGL::CFntWrapFreeTypeGL(uint32_t atlasSize)
    : m_pAtlas(std::make_unique<Atlas>()), m_AtlasSize(atlasSize == 0 ? 1024 : atlasSize)
{}

CFntWrapFreeTypeGL::~CFntWrapFreeTypeGL()
{
    // Only delete the texture while its wrapper (and so its context) is still installed.
    if (m_pAtlas->texture && m_pAtlas->owner == CGfxWrap::GetInstance())
        ReleaseTextures();
}

void CFntWrapFreeTypeGL::ReleaseTextures()
{
    if (m_pAtlas->texture && m_pAtlas->owner && m_pAtlas->owner->IsReady())
        m_pAtlas->owner->GL().DeleteTextures(1, &m_pAtlas->texture);
    m_pAtlas->texture = 0;
    m_pAtlas->owner = nullptr;
    m_pAtlas->places.clear();
}

void CFntWrapFreeTypeGL::BeginText()
{
    Atlas& atlas = *m_pAtlas;
    atlas.xy.clear();
    atlas.uv.clear();
    auto* gfx = dynamic_cast<CGfxWrapGL*>(CGfxWrap::GetInstance());
    if (!gfx || !gfx->IsReady())
        return;
    atlas.colour = gfx->GetForegroundColor();
    if (GetTextRotation() != 0) {
        // Everything of this text, the underline too, turns about the pivot. The screen's y
        // grows downwards, so a counter-clockwise turn is a negative GL angle.
        const GLFunctions& gl = gfx->GL();
        gl.MatrixMode(GL_MODELVIEW);
        gl.PushMatrix();
        gl.Translatef(GetTextPivotX(), GetTextPivotY(), 0);
        gl.Rotatef(-GetTextRotation(), 0, 0, 1);
        gl.Translatef(-GetTextPivotX(), -GetTextPivotY(), 0);
        atlas.turned = true;
    }
    if (atlas.owner == gfx && atlas.texture)
        return;
    // A new wrapper means a new context: the old texture name means nothing there.
    atlas.owner = gfx;
    atlas.places.clear();
    atlas.shelfX = atlas.shelfY = atlas.shelfHeight = 0;
    const GLFunctions& gl = gfx->GL();
    atlas.size = m_AtlasSize;
    gl.GenTextures(1, &atlas.texture);
    gl.BindTexture(GL_TEXTURE_2D, atlas.texture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::vector<uint8_t> empty(size_t{atlas.size} * atlas.size, 0);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, static_cast<GLsizei>(atlas.size),
                  static_cast<GLsizei>(atlas.size), 0, GL_ALPHA, GL_UNSIGNED_BYTE, empty.data());
    gl.BindTexture(GL_TEXTURE_2D, 0);
}

void CFntWrapFreeTypeGL::DrawGlyph(const GlyphBitmap& glyph, int32_t x, int32_t y)
{
    Atlas& atlas = *m_pAtlas;
    if (!atlas.owner || !atlas.texture || glyph.width > atlas.size || glyph.height > atlas.size)
        return;
    const GLFunctions& gl = atlas.owner->GL();
    auto it = atlas.places.find(glyph.key);
    if (it == atlas.places.end()) {
        if (atlas.shelfX + glyph.width > atlas.size) {
            atlas.shelfY += atlas.shelfHeight + 1;
            atlas.shelfX = 0;
            atlas.shelfHeight = 0;
        }
        if (atlas.shelfY + glyph.height > atlas.size) {
            // Full: draw what is queued (its places are about to be reused), then start over.
            Flush();
            atlas.xy.clear();
            atlas.uv.clear();
            atlas.places.clear();
            atlas.shelfX = atlas.shelfY = atlas.shelfHeight = 0;
        }
        const Atlas::Place place{atlas.shelfX, atlas.shelfY, glyph.width, glyph.height};
        gl.BindTexture(GL_TEXTURE_2D, atlas.texture);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, glyph.pitch);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(place.x), static_cast<GLint>(place.y),
                         static_cast<GLsizei>(glyph.width), static_cast<GLsizei>(glyph.height),
                         GL_ALPHA, GL_UNSIGNED_BYTE, glyph.coverage);
        gl.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        gl.BindTexture(GL_TEXTURE_2D, 0);
        atlas.shelfX += glyph.width + 1;
        atlas.shelfHeight = std::max(atlas.shelfHeight, glyph.height);
        it = atlas.places.emplace(glyph.key, place).first;
    }
    const Atlas::Place& p = it->second;
    const auto s = static_cast<GLfloat>(atlas.size);
    const GLfloat u1 = static_cast<GLfloat>(p.x) / s, v1 = static_cast<GLfloat>(p.y) / s;
    const GLfloat u2 = static_cast<GLfloat>(p.x + p.width) / s;
    const GLfloat v2 = static_cast<GLfloat>(p.y + p.height) / s;
    const auto x1 = static_cast<GLfloat>(x), y1 = static_cast<GLfloat>(y);
    const GLfloat x2 = x1 + static_cast<GLfloat>(p.width), y2 = y1 + static_cast<GLfloat>(p.height);
    atlas.xy.insert(atlas.xy.end(), {x1, y1, x2, y1, x1, y2, x2, y1, x2, y2, x1, y2});
    atlas.uv.insert(atlas.uv.end(), {u1, v1, u2, v1, u1, v2, u2, v1, u2, v2, u1, v2});
}

void CFntWrapFreeTypeGL::EndText()
{
    Flush();
    Atlas& atlas = *m_pAtlas;
    if (atlas.turned && atlas.owner) {
        atlas.owner->GL().PopMatrix();
        atlas.turned = false;
    }
}

void CFntWrapFreeTypeGL::Flush()
{
    Atlas& atlas = *m_pAtlas;
    if (!atlas.owner || atlas.xy.empty())
        return;
    const GLFunctions& gl = atlas.owner->GL();
    gl.Enable(GL_TEXTURE_2D);
    gl.BindTexture(GL_TEXTURE_2D, atlas.texture);
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Color4ub(static_cast<GLubyte>(atlas.colour >> 16), static_cast<GLubyte>(atlas.colour >> 8),
                static_cast<GLubyte>(atlas.colour), static_cast<GLubyte>(atlas.colour >> 24));
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.EnableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.VertexPointer(2, GL_FLOAT, 0, atlas.xy.data());
    gl.TexCoordPointer(2, GL_FLOAT, 0, atlas.uv.data());
    gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(atlas.xy.size() / 2));
    gl.DisableClientState(GL_TEXTURE_COORD_ARRAY);
    gl.DisableClientState(GL_VERTEX_ARRAY);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.Disable(GL_TEXTURE_2D);
    gl.Disable(GL_BLEND);
    atlas.xy.clear();
    atlas.uv.clear();
}
