/*
 * Shows a modal message box with an OK button, drawn pixel by pixel with SDL and FreeType in a
 * font that fontconfig finds. ShowDrawnMessageBox opens the font, wraps the text to learn the
 * window's height, then draws and handles events until the user confirms or
 * DismissDrawnMessageBoxes sets the shared flag. That flag is the only state the two functions
 * share, and it is atomic so that the dismissal may come from another thread.
 */
#include "platform/gui/DrawnMessageBox.h"

#include <SDL.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace Platform::Gui {

namespace {

constexpr int Width = 480;
constexpr int Margin = 16;
constexpr int FontPixels = 15;
constexpr int LineHeight = 20;
constexpr int ButtonWidth = 90;
constexpr int ButtonHeight = 30;
constexpr uint32_t Background = 0xFFF0F0F0;
constexpr uint32_t Ink = 0xFF000000;
constexpr uint32_t ButtonFace = 0xFFD8D8D8;

// Nothing here clears it: once set, a box opened later is drawn once and closes at once.
std::atomic<bool> g_Dismissed{false};

// The file of the system's sans-serif font.
std::string SansFontFile()
{
    std::string file;
    if (!FcInit())
        return file;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    // Both substitutions must come before the match: they add the configured replacements and
    // defaults that FcFontMatch works from.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
        FcChar8* path = nullptr;
        // The path points into the match, so it is copied to the string before the match is
        // destroyed.
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path != nullptr)
            file = reinterpret_cast<const char*>(path);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return file;
}

// The next code point of UTF-8 text; a broken byte reads as itself.
char32_t NextCodePoint(const std::string& text, std::size_t& i)
{
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char first = byte(i++);
    // The lead byte tells how many bytes follow, and the mask on the next line keeps its payload
    // bits. For C3 A9, one byte follows: C3 & 1F = 3, then 3 << 6 | 29 gives E9, the letter é.
    int follow = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    char32_t code = follow == 0 ? first : first & (0x3F >> follow);
    // Stops at the end of the text or at a byte that is no continuation, which is left for the
    // next call.
    while (follow-- > 0 && i < text.size() && (byte(i) & 0xC0) == 0x80)
        code = code << 6 | (byte(i++) & 0x3F);
    return code;
}

// Owns the FreeType library and one face at a fixed pixel size. The other methods use the face
// unchecked, so IsOpen must be true before they are called; copying is barred because the
// destructor frees both handles.
class Face
{
public:
    Face()
    {
        const std::string file = SansFontFile();
        if (FT_Init_FreeType(&m_Library) != 0)
            return;
        if (file.empty() || FT_New_Face(m_Library, file.c_str(), 0, &m_Face) != 0) {
            // A null face is what IsOpen reports as failure; the library is still freed by the
            // destructor.
            m_Face = nullptr;
            return;
        }
        FT_Set_Pixel_Sizes(m_Face, 0, FontPixels);
    }
    ~Face()
    {
        // The face goes first, because it belongs to the library.
        if (m_Face)
            FT_Done_Face(m_Face);
        if (m_Library)
            FT_Done_FreeType(m_Library);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    bool IsOpen() const { return m_Face != nullptr; }

    int Advance(char32_t code)
    {
        // FreeType gives the advance in 1/64 pixel: 576 >> 6 is 9 pixels. A character that fails
        // to load counts as 0, just as Draw skips it without moving on.
        return FT_Load_Char(m_Face, code, FT_LOAD_DEFAULT) == 0
                   ? static_cast<int>(m_Face->glyph->advance.x >> 6)
                   : 0;
    }
    int TextWidth(const std::string& text)
    {
        int width = 0;
        for (std::size_t i = 0; i < text.size();)
            width += Advance(NextCodePoint(text, i));
        return width;
    }
    // Draws the text with its baseline at y.
    void Draw(SDL_Surface* surface, int x, int y, const std::string& text, uint32_t colour)
    {
        for (std::size_t i = 0; i < text.size();) {
            if (FT_Load_Char(m_Face, NextCodePoint(text, i), FT_LOAD_RENDER) != 0)
                continue;
            const FT_GlyphSlot glyph = m_Face->glyph;
            for (unsigned row = 0; row < glyph->bitmap.rows; ++row) {
                for (unsigned column = 0; column < glyph->bitmap.width; ++column) {
                    // The glyph's offsets are relative to the pen: bitmap_left runs right from x,
                    // bitmap_top runs up from the baseline, hence the minus for y.
                    const int px = x + glyph->bitmap_left + static_cast<int>(column);
                    const int py = y - glyph->bitmap_top + static_cast<int>(row);
                    const unsigned char cover =
                        glyph->bitmap
                            .buffer[row * static_cast<unsigned>(glyph->bitmap.pitch) + column];
                    // Coverage runs from 0 to 255. Pixels under 96 stay as they are and the others
                    // get the full colour, so edges are not blended; pixels outside the surface
                    // are skipped.
                    if (cover < 96 || px < 0 || py < 0 || px >= surface->w || py >= surface->h)
                        continue;
                    auto* pixels = static_cast<uint32_t*>(surface->pixels);
                    // The pitch is in bytes and may exceed the visible width, so it is divided by
                    // 4 to step in pixels. This needs a 32-bit surface, which the caller checks.
                    pixels[py * (surface->pitch / 4) + px] = colour;
                }
            }
            x += static_cast<int>(glyph->advance.x >> 6);
        }
    }

private:
    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

// The text in lines that fit the width, broken at spaces (a word longer than a line stands alone).
std::vector<std::string> Wrap(Face& face, const std::string& text, int width)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The end itself is allowed as a start, so an empty text gives one empty line and "a\n" gives
    // "a" and an empty line.
    while (start <= text.size()) {
        const std::size_t newline = text.find('\n', start);
        const std::string paragraph =
            text.substr(start, newline == std::string::npos ? std::string::npos : newline - start);
        std::string line;
        std::size_t at = 0;
        while (at <= paragraph.size()) {
            const std::size_t space = paragraph.find(' ', at);
            const std::string word =
                paragraph.substr(at, space == std::string::npos ? std::string::npos : space - at);
            const std::string candidate = line.empty() ? word : line + " " + word;
            // Measures the whole candidate, space included. The test for an empty line lets a too
            // long word in, so no empty line is pushed before it.
            if (!line.empty() && face.TextWidth(candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            if (space == std::string::npos)
                break;
            at = space + 1;
        }
        // The last line of a paragraph is pushed even when empty, which keeps blank lines in the
        // text.
        lines.push_back(line);
        if (newline == std::string::npos)
            break;
        start = newline + 1;
    }
    return lines;
}

// Takes the colour as 0xAARRGGBB and maps it to the surface's format; the alpha byte is dropped.
void Fill(SDL_Surface* surface, const SDL_Rect& area, uint32_t colour)
{
    SDL_FillRect(
        surface, &area,
        SDL_MapRGB(surface->format, colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
}

} // namespace

// Blocks until the box closes. False means that it could not be shown, so the caller may tell the
// user another way; true covers dismissal as well as confirmation.
bool ShowDrawnMessageBox(const std::string& caption, const std::string& text)
{
    Face face;
    // The font is tested first, so a missing font returns before SDL is started and leaves nothing
    // to undo.
    if (!face.IsOpen() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    const std::vector<std::string> lines = Wrap(face, text, Width - 2 * Margin);
    // Margins above the text, between text and button, and below the button. Three lines give 48 +
    // 60 + 30 = 138 pixels, with the button's top at 138 - 16 - 30 = 92.
    const int height = Margin * 3 + static_cast<int>(lines.size()) * LineHeight + ButtonHeight;
    SDL_Window* window =
        SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width,
                         height, SDL_WINDOW_ALWAYS_ON_TOP);
    if (window == nullptr) {
        // SDL counts the starts of a subsystem, so each successful start needs its own quit; video
        // used elsewhere keeps running.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    const SDL_Rect button{(Width - ButtonWidth) / 2, height - Margin - ButtonHeight, ButtonWidth,
                          ButtonHeight};
    const auto draw = [&] {
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        // Draw writes 32-bit pixels directly, so other depths are left undrawn.
        if (surface == nullptr || surface->format->BytesPerPixel != 4)
            return;
        SDL_LockSurface(surface);
        Fill(surface, {0, 0, surface->w, surface->h}, Background);
        // Draw takes a baseline, so the first one lies a font height below the margin.
        int y = Margin + FontPixels;
        for (const std::string& line : lines) {
            face.Draw(surface, Margin, y, line, SDL_MapRGB(surface->format, 0, 0, 0) | Ink);
            y += LineHeight;
        }
        // A rectangle one pixel larger on each side, partly covered by the face, leaves the
        // button's border.
        Fill(surface, {button.x - 1, button.y - 1, button.w + 2, button.h + 2}, Ink);
        Fill(surface, button, ButtonFace);
        const std::string ok = "OK";
        face.Draw(surface, button.x + (button.w - face.TextWidth(ok)) / 2,
                  button.y + (button.h + FontPixels) / 2 - 2, ok,
                  SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(window);
    };
    draw();
    const uint32_t id = SDL_GetWindowID(window);
    bool confirmed = false;
    while (!confirmed && !g_Dismissed.load()) {
        SDL_Event event;
        // The timeout redraws the box and brings the loop back to the dismissal flag at least
        // every half second when no events come.
        if (SDL_WaitEventTimeout(&event, 500) == 0) {
            draw();
            continue;
        }
        switch (event.type) {
        case SDL_QUIT:
            confirmed = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID == id && event.window.event == SDL_WINDOWEVENT_CLOSE)
                confirmed = true;
            else if (event.window.windowID == id)
                draw();
            break;
        case SDL_KEYDOWN:
            confirmed = event.key.keysym.sym == SDLK_RETURN ||
                        event.key.keysym.sym == SDLK_KP_ENTER ||
                        event.key.keysym.sym == SDLK_ESCAPE || event.key.keysym.sym == SDLK_SPACE;
            break;
        case SDL_MOUSEBUTTONUP: {
            const SDL_Point at{event.button.x, event.button.y};
            // The window is compared too, because the coordinates are relative to the window that
            // got the click.
            confirmed = event.button.windowID == id && SDL_PointInRect(&at, &button);
            break;
        }
        default:
            break;
        }
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return true;
}

void DismissDrawnMessageBoxes()
{
    // Set before the event is pushed, so the woken loop finds it. The event itself falls to the
    // default case and only ends the wait.
    g_Dismissed.store(true);
    // Wakes the box's wait at once; without SDL's events no box is shown.
    if (SDL_WasInit(SDL_INIT_EVENTS) != 0) {
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
    }
}

} // namespace Platform::Gui
