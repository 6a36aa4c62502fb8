/*
 * Draws the splash window and the boot error window directly into pixel canvases, with text
 * blended in glyph by glyph. Install registers the splash factory and the function that gives the
 * display area; the windows themselves open later. Each surface owns its canvas and the fonts that
 * draw on it, so the canvas has to be created first and destroyed last. Where something is lacking
 * the output moves elsewhere: text without a font goes mostly to the log, and boot errors without
 * a window go to the console.
 */
#include "runner/StartupWindows.h"

#include <kit/FntWrapFreeType.h>
#include <platform/gui/CanvasWindow.h>
#include <platform/gui/Displays.h>
#include <services/LogSetup.h>

#include <algorithm>

namespace StartupWindows {
namespace {

// Draws glyphs straight into a canvas in one colour.
class CanvasFont final : public CFntWrapFreeType
{
public:
    // The canvas is kept by reference and has to outlive the font. If the font cannot be created
    // the object still exists, and callers have to ask IsReady before they draw.
    CanvasFont(Platform::Gui::CanvasWindowAbs& canvas, uint32_t size) : m_Canvas(canvas)
    {
        m_Ready = CreateFont(1, "DejaVu Sans", size, 0);
        if (m_Ready)
            SetFont(1);
        else
            HALYARD_LOG(kc::Logger::Log::Warning, "Setup")
                << "No font for the start-up windows: their texts go to the log" << std::endl;
    }
    bool IsReady() const { return m_Ready; }
    void Draw(int x, int y, const std::string& text, uint32_t rgb)
    {
        // Kept in a member because DrawGlyph, which Text reaches for the single glyphs, gets no
        // colour.
        m_Colour = rgb;
        Text(static_cast<eC_Value>(x), static_cast<eC_Value>(y), text);
    }
    // Lines of at most `width` pixels, broken at blanks where a blank is near.
    std::vector<std::string> Wrap(const std::string& text, int width)
    {
        std::vector<std::string> lines;
        std::string line;
        for (size_t i = 0; i < text.size();) {
            // The search starts behind position i, so a blank at i belongs to the word after it
            // and every round moves on. "ab cd" is cut into "ab" and " cd", which join again
            // without loss.
            size_t end = text.find(' ', i + 1);
            if (end == std::string::npos)
                end = text.size();
            const std::string word = text.substr(i, end - i);
            eC_Value w = 0;
            eC_Value h = 0;
            GetTextExtent(line + word, w, h);
            // The test for an empty line lets a word wider than the window through: it gets a line
            // of its own and is not cut.
            if (!line.empty() && w > static_cast<eC_Value>(width)) {
                lines.push_back(line);
                // The blank at which the line was broken is dropped, so the new line starts at the
                // left edge.
                line = word.substr(word[0] == ' ' ? 1 : 0);
            } else {
                line += word;
            }
            i = end;
        }
        // Added even when empty, so an empty text still takes up one line.
        lines.push_back(line);
        return lines;
    }

protected:
    void DrawGlyph(const GlyphBitmap& glyph, int32_t x, int32_t y) override
    {
        uint32_t* pixels = m_Canvas.Pixels();
        const int width = m_Canvas.Width();
        const int height = m_Canvas.Height();
        for (uint32_t row = 0; row < glyph.height; ++row) {
            // Each row and column is checked against the canvas, so a glyph that is partly outside
            // is clipped instead of written past the pixels.
            const int py = y + static_cast<int>(row);
            if (py < 0 || py >= height)
                continue;
            for (uint32_t column = 0; column < glyph.width; ++column) {
                const int px = x + static_cast<int>(column);
                if (px < 0 || px >= width)
                    continue;
                // Rows lie pitch bytes apart, which can differ from the glyph's width. The
                // coverage runs from 0, which keeps the background, to 255, which gives the full
                // text colour.
                const uint32_t a = glyph.coverage[static_cast<int32_t>(row) * glyph.pitch +
                                                  static_cast<int32_t>(column)];
                uint32_t& target = pixels[static_cast<size_t>(py) * static_cast<size_t>(width) +
                                          static_cast<size_t>(px)];
                uint32_t out = 0xFF000000;
                for (int shift : {16, 8, 0}) {
                    const uint32_t fg = (m_Colour >> shift) & 0xFF;
                    const uint32_t bg = (target >> shift) & 0xFF;
                    // Black text on white with coverage 128 gives (0 * 128 + 255 * 127) / 255 =
                    // 127 in each channel. The result is at most 255, so no channel spills into
                    // the next.
                    out |= ((fg * a + bg * (255 - a)) / 255) << shift;
                }
                target = out;
            }
        }
    }

private:
    Platform::Gui::CanvasWindowAbs& m_Canvas;
    uint32_t m_Colour = 0;
    bool m_Ready = false;
};

void FillRect(Platform::Gui::CanvasWindowAbs& canvas, int left, int top, int right, int bottom,
              uint32_t rgb)
{
    // Right and bottom are exclusive. Clipping comes first: from -10 to 30 on a canvas 100 wide,
    // columns 0 to 29 are filled. A rectangle that ends up with no width writes nothing.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, canvas.Width());
    bottom = std::min(bottom, canvas.Height());
    for (int y = top; y < bottom; ++y)
        std::fill_n(canvas.Pixels() + static_cast<size_t>(y) * static_cast<size_t>(canvas.Width()) +
                        left,
                    std::max(right - left, 0), 0xFF000000 | rgb);
}

class SplashWindowSurface final : public SplashSurfaceAbs
{
public:
    // The fonts take *m_Canvas, which works because the canvas is declared before them and is
    // therefore initialised first.
    explicit SplashWindowSurface(std::unique_ptr<Platform::Gui::CanvasWindowAbs> canvas)
        : m_Canvas(std::move(canvas)), m_StatusFont(*m_Canvas, 11), m_VersionFont(*m_Canvas, 11)
    {}
    void DrawPicture(int pictureId) override
    {
        // The namespace is needed: without it the name would find this method instead of the free
        // function.
        StartupWindows::DrawPicture(m_Canvas->Pixels(), m_Canvas->Width(), m_Canvas->Height(),
                                    pictureId);
    }
    void Fill(const SplashLayout::Rect& r, uint32_t rgb) override
    {
        FillRect(*m_Canvas, r.left, r.top, r.right, r.bottom, rgb);
    }
    void DrawText(int x, int y, const std::string& text, uint32_t rgb, bool splashFont) override
    {
        CanvasFont& font = splashFont ? m_VersionFont : m_StatusFont;
        // Without a font the status text goes to the log, while text meant for the splash font is
        // left out.
        if (font.IsReady())
            font.Draw(x, y, text, rgb);
        else if (!splashFont)
            HALYARD_LOG(kc::Logger::Log::Info, "Setup") << text << std::endl;
    }
    void Present() override { m_Canvas->Present(); }

private:
    std::unique_ptr<Platform::Gui::CanvasWindowAbs> m_Canvas;
    CanvasFont m_StatusFont;
    CanvasFont m_VersionFont;
};

// The window comes up with the first message it is to show: a start-up without messages shows
// none. Where no window can be made then, the lines go to the console.
class BootErrorWindowSurface final : public BootErrorSurfaceAbs
{
public:
    void Show() override
    {
        // Later calls change nothing: the choice between window and console is made once.
        if (m_Canvas || m_Console)
            return;
        std::string error;
        m_Canvas = Platform::Gui::CreateCanvasWindow(Options(), error);
        if (m_Canvas) {
            m_Font = std::make_unique<CanvasFont>(*m_Canvas, 13);
            return;
        }
        m_Console = CreateConsoleBootErrorSurface();
        m_Console->Show();
    }
    void Clear() override
    {
        // The console is asked first here and in the methods below, since it exists only when no
        // window could be made.
        if (m_Console)
            m_Console->Clear();
        else if (m_Canvas)
            FillRect(*m_Canvas, 0, 0, Width, Height, 0xFFFFFF);
    }
    int DrawLine(int top, const std::string& text) override
    {
        if (m_Console)
            return m_Console->DrawLine(top, text);
        // Also covers a line drawn before Show, when there is no font yet.
        if (!m_Font || !m_Font->IsReady()) {
            HALYARD_LOG(kc::Logger::Log::Error, "SysMsg") << text << std::endl;
            // Nothing is drawn, but a height is still returned so that the caller's position moves
            // on.
            return 16;
        }
        const int lineHeight = static_cast<int>(m_Font->GetFontHeight());
        int y = top;
        // The return value is the height used, from which the caller can place its next line:
        // three wrapped lines of 15 pixels give 45.
        for (const std::string& line : m_Font->Wrap(text, Width)) {
            m_Font->Draw(0, y, line, 0x000000);
            y += lineHeight;
        }
        return y - top;
    }
    void Present() override
    {
        if (m_Console)
            m_Console->Present();
        else if (m_Canvas)
            m_Canvas->Present();
    }

private:
    static Platform::Gui::CanvasOptions Options()
    {
        Platform::Gui::CanvasOptions options;
        options.title = "HalyardBootErrLog";
        options.x = 0;
        options.y = 0;
        options.width = Width;
        options.height = Height;
        options.borderless = false;
        return options;
    }

    // The font draws on the canvas: declared after it, it is destroyed before it.
    std::unique_ptr<Platform::Gui::CanvasWindowAbs> m_Canvas;
    std::unique_ptr<CanvasFont> m_Font;
    std::unique_ptr<BootErrorSurfaceAbs> m_Console;
};

void FirstDisplay(bool, int& left, int& top, int& width, int& height)
{
    const std::vector<Platform::Gui::DisplayBounds> displays = Platform::Gui::GetDisplays();
    // Without a known display an area of 800 by 480 at the origin is assumed, so the caller still
    // gets a usable size.
    if (displays.empty()) {
        left = 0;
        top = 0;
        width = 800;
        height = 480;
        return;
    }
    left = displays[0].x;
    top = displays[0].y;
    width = displays[0].width;
    height = displays[0].height;
}

} // namespace

// The buffer has to hold width * height pixels without gaps between the rows. The field is painted
// first, then the band and the sails over it.
void DrawPicture(uint32_t* pixels, int width, int height, int pictureId)
{
    // Our own picture: a deep blue field that lightens towards the top, a white band for the
    // version line, and a rising line of three sails for the boot look (grey for shutdown).
    const bool shutdown = pictureId == 112 || pictureId == 113;
    for (int y = 0; y < height; ++y) {
        // Falls from 100 in the top row to about 40 at the bottom. In the blue look the top row
        // becomes 33, 66, 150, so the added 50 still fits in a byte.
        const uint32_t shade = static_cast<uint32_t>(40 + 60 * (height - y) / std::max(height, 1));
        const uint32_t rgb = shutdown ? (shade << 16 | shade << 8 | shade)
                                      : (shade / 3) << 16 | (shade * 2 / 3) << 8 | (shade + 50);
        std::fill_n(pixels + static_cast<size_t>(y) * static_cast<size_t>(width), width,
                    0xFF000000 | rgb);
    }
    // At a height of 300 the band covers rows 138 to 197.
    const int bandTop = height * 46 / 100;
    const int bandBottom = height * 66 / 100;
    for (int y = bandTop; y < bandBottom; ++y)
        std::fill_n(pixels + static_cast<size_t>(y) * static_cast<size_t>(width), width,
                    0xFFFFFFFFu);
    // Three triangles on the left, each a little taller than the one before.
    for (int sail = 0; sail < 3; ++sail) {
        // At 600 by 300 the sails start at columns 30, 80 and 130 and are 60, 85 and 110 rows
        // tall. Each is 42 wide at its foot, which leaves a gap before the next.
        const int baseX = width / 20 + sail * width / 12;
        const int tall = height / 5 + sail * height / 12;
        for (int dy = 0; dy < tall; ++dy) {
            // Drawn upwards from just above the band, so a row above the picture means that the
            // rest is outside too, and the loop can end.
            const int y = bandTop - 4 - dy;
            // Narrows from width / 14 at the foot towards nothing at the tip, while the left edge
            // stays upright.
            const int w = (tall - dy) * width / 14 / std::max(tall, 1);
            if (y < 0)
                break;
            for (int x = baseX; x < baseX + w && x < width; ++x)
                pixels[static_cast<size_t>(y) * static_cast<size_t>(width) +
                       static_cast<size_t>(x)] = 0xFFF0F4F8;
        }
    }
}

std::unique_ptr<SplashSurfaceAbs> CreateSplashSurface(const SplashLayout& layout)
{
    Platform::Gui::CanvasOptions options;
    options.title = "SplashScreen";
    options.x = layout.x;
    options.y = layout.y;
    options.width = layout.width;
    options.height = layout.height;
    std::string error;
    auto canvas = Platform::Gui::CreateCanvasWindow(options, error);
    // Null tells the caller that there is no splash; the reason is only logged, as information and
    // not as an error.
    if (!canvas) {
        HALYARD_LOG(kc::Logger::Log::Info, "Setup") << "No splash window: " << error << std::endl;
        return nullptr;
    }
    return std::make_unique<SplashWindowSurface>(std::move(canvas));
}

std::unique_ptr<BootErrorSurfaceAbs> CreateBootErrorSurface()
{
    // Opens no window yet; that waits for the first Show.
    return std::make_unique<BootErrorWindowSurface>();
}

void Install()
{
    // Only hands over the two functions, so it has to run before the splash is created to have an
    // effect on it.
    SetSplashSurfaceFactory(CreateSplashSurface);
    SetSplashReferenceArea(FirstDisplay);
}

} // namespace StartupWindows
