/*
 * Draws the launcher's small pictures in code, keyed by numeric id, and chooses which one a button
 * shows. LoadLauncherBitmap paints a picture on first request and afterwards hands out the same
 * shared bitmap. Buttons fetch their pictures on construction, and GetBitmap picks from the normal
 * and pressed pair; PlayerStateButton first asks the player which of its two pairs applies.
 */
#include "app/BitmapButton.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace WndExtras {

namespace {

constexpr int ButtonSide = 60;

// Paints into one bitmap stored row by row, with opaque black as the start colour. Done returns
// that same bitmap and not a copy, so nothing may be painted after it.
class Canvas
{
public:
    Canvas(int id, int width, int height) : m_Bitmap(std::make_shared<Bitmap>())
    {
        m_Bitmap->id = id;
        m_Bitmap->width = width;
        m_Bitmap->height = height;
        m_Bitmap->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height),
                                0xFF000000u);
    }
    // The right and bottom edges are exclusive and the area is clipped to the bitmap: Fill(11, 5,
    // 13, 8) covers 2 by 3 pixels.
    void Fill(int left, int top, int right, int bottom, uint32_t rgb)
    {
        for (int y = std::max(top, 0); y < std::min(bottom, m_Bitmap->height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, m_Bitmap->width); ++x)
                Set(x, y, rgb);
    }
    // Every pixel whose centre the test accepts.
    template <class Inside> void Shape(uint32_t rgb, Inside inside)
    {
        for (int y = 0; y < m_Bitmap->height; ++y)
            for (int x = 0; x < m_Bitmap->width; ++x)
                if (inside(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f))
                    Set(x, y, rgb);
    }
    std::shared_ptr<const Bitmap> Done() { return m_Bitmap; }

private:
    // Does no range check, so callers must keep x and y inside the bitmap. The alpha byte is
    // forced to opaque, which lets colours be given as plain RGB.
    void Set(int x, int y, uint32_t rgb)
    {
        m_Bitmap->pixels[static_cast<size_t>(y) * static_cast<size_t>(m_Bitmap->width) +
                         static_cast<size_t>(x)] = 0xFF000000u | rgb;
    }
    std::shared_ptr<Bitmap> m_Bitmap;
};

// Inside the triangle pointing right (or left) with its tip at tipX, centred on cy.
bool InTriangle(float x, float y, float baseX, float tipX, float cy, float half)
{
    // Runs from 0 at the base to 1 at the tip in either direction, as both differences change sign
    // together; baseX and tipX must differ. With base 20, tip 44 and half 14, x = 32 gives t = 0.5
    // and leaves 7 pixels above and below cy.
    const float t = (x - baseX) / (tipX - baseX);
    return t >= 0 && t <= 1 && std::fabs(y - cy) <= half * (1 - t);
}

// The video menu's buttons: a grey face (darker and shifted by a pixel when pressed) with a
// white sign: play, pause, stop, loop, back, forward, close.
BitmapHandle DrawVideoButton(int id)
{
    // Ids 131 to 137 are the normal faces and 138 to 144 the pressed ones in the same order of
    // signs. Id 140 is therefore pressed with sign 2, the stop square, and 133 is its normal twin.
    const bool pressed = id >= 138;
    const int sign = id - (pressed ? 138 : 131);
    const float s = pressed ? 1.0f : 0.0f;
    Canvas canvas(id, ButtonSide, ButtonSide);
    canvas.Fill(0, 0, ButtonSide, ButtonSide, pressed ? 0x303840 : 0x505A64);
    canvas.Fill(2, 2, ButtonSide - 2, ButtonSide - 2, pressed ? 0x46505A : 0x6E7882);
    const uint32_t white = 0xF0F0F0;
    const float c = 30 + s;
    switch (sign) {
    case 0:
        canvas.Shape(white,
                     [&](float x, float y) { return InTriangle(x, y, 20 + s, 44 + s, c, 14); });
        break;
    case 1:
        canvas.Shape(white, [&](float x, float y) {
            return y >= 16 + s && y <= 44 + s &&
                   ((x >= 19 + s && x <= 27 + s) || (x >= 33 + s && x <= 41 + s));
        });
        break;
    case 2:
        // The bool adds 0 or 1, the same shift that s gives the other signs.
        canvas.Fill(18 + pressed, 18 + pressed, 42 + pressed, 42 + pressed, white);
        break;
    case 3:
        canvas.Shape(white, [&](float x, float y) {
            const float r = std::hypot(x - c, y - c);
            // A ring between radius 10 and 15 with one eighth cut out as the gap, just above the
            // right-hand horizontal, since y grows downwards. An offset of (12, -4) is left out,
            // while (4, -12) is painted.
            return r >= 10 && r <= 15 && !(x > c && y < c && x - c > c - y);
        });
        break;
    case 4:
        canvas.Shape(white, [&](float x, float y) {
            // The base lies to the right of the tip, so both triangles point left; they meet at x
            // = 30 + s.
            return InTriangle(x, y, 30 + s, 16 + s, c, 12) ||
                   InTriangle(x, y, 44 + s, 30 + s, c, 12);
        });
        break;
    case 5:
        canvas.Shape(white, [&](float x, float y) {
            return InTriangle(x, y, 16 + s, 30 + s, c, 12) ||
                   InTriangle(x, y, 30 + s, 44 + s, c, 12);
        });
        break;
    default:
        canvas.Shape(white, [&](float x, float y) {
            // The box cuts off the two diagonal bands, which would otherwise run to the edges of
            // the button.
            const bool inBox = std::fabs(x - c) <= 13 && std::fabs(y - c) <= 13;
            return inBox &&
                   (std::fabs((x - c) - (y - c)) <= 3 || std::fabs((x - c) + (y - c)) <= 3);
        });
        break;
    }
    return canvas.Done();
}

// The About box: a sail on a blue sea under a light sky.
BitmapHandle DrawAboutPicture()
{
    Canvas canvas(105, 87, 83);
    canvas.Fill(0, 0, 87, 58, 0x8CB4E0);
    canvas.Fill(0, 58, 87, 83, 0x1E3C78);
    // x and y are swapped in the call, which turns the triangle upwards: base at y = 52, tip at y
    // = 10, centred on x = 44. The extra test keeps only its left half.
    canvas.Shape(0xF4F4F0,
                 [](float x, float y) { return InTriangle(y, x, 52, 10, 44, 28) && x <= 44; });
    // The hull loses a pixel on each side per row, from 60 wide at y = 54 to 44 at y = 62.
    canvas.Shape(0x603820, [](float x, float y) {
        return y >= 54 && y <= 62 && x >= 14 + (y - 54) && x <= 74 - (y - 54);
    });
    return canvas.Done();
}

// The serial-port dialog's notice: a blue disc with a white "i".
BitmapHandle DrawNotice()
{
    Canvas canvas(109, 24, 24);
    canvas.Fill(0, 0, 24, 24, 0xD8D8D8);
    canvas.Shape(0x2050A0, [](float x, float y) { return std::hypot(x - 12, y - 12) <= 11; });
    canvas.Fill(11, 5, 13, 8, 0xFFFFFF);
    canvas.Fill(11, 10, 13, 19, 0xFFFFFF);
    return canvas.Done();
}

} // namespace

BitmapHandle LoadLauncherBitmap(int id)
{
    static std::mutex lock;
    static std::map<int, BitmapHandle> loaded;
    // Held while drawing too, so two threads asking for the same new id get one bitmap between
    // them.
    const std::lock_guard<std::mutex> guard(lock);
    if (const auto it = loaded.find(id); it != loaded.end())
        return it->second;
    BitmapHandle bitmap;
    if (id == 105)
        bitmap = DrawAboutPicture();
    else if (id == 109)
        bitmap = DrawNotice();
    else if (id >= 131 && id <= 144)
        bitmap = DrawVideoButton(id);
    // An unknown id yields a null handle and is not stored, so users of the result must be ready
    // for null.
    if (bitmap)
        loaded[id] = bitmap;
    return bitmap;
}

BitmapButton::BitmapButton(int32_t width, int32_t height, int normalId, int pressedId,
                           int32_t command)
    : m_Normal(LoadLauncherBitmap(normalId)), m_PressedBitmap(LoadLauncherBitmap(pressedId)),
      m_Width(width), m_Height(height), m_Command(command)
{}

BitmapHandle BitmapButton::GetBitmap() const
{
    return PairPicture(m_Normal, m_PressedBitmap);
}

// The right and bottom edges follow from the fixed size: x = 10 with width 60 gives m_Right = 70.
void BitmapButton::SetPosition(int32_t x, int32_t y)
{
    m_Left = x;
    m_Top = y;
    m_Right = x + m_Width;
    m_Bottom = y + m_Height;
}

PlayerStateButton::PlayerStateButton(int32_t width, int32_t height, int normalId, int pressedId,
                                     int normal2Id, int pressed2Id, int32_t command,
                                     const VideoPlayerAbs* player)
    : BitmapButton(width, height, normalId, pressedId, command),
      m_Normal2(LoadLauncherBitmap(normal2Id)), m_Pressed2(LoadLauncherBitmap(pressed2Id)),
      m_Player(player)
{}

BitmapHandle PlayerStateButton::GetBitmap() const
{
    // Asked anew on each call, so the picture follows the player's state. The pointer is not owned
    // and the player must live as long as the button is drawn; with no player the first pair is
    // used.
    if (m_Player != nullptr && UsesSecondPair(*m_Player))
        return PairPicture(m_Normal2, m_Pressed2);
    return BitmapButton::GetBitmap();
}

} // namespace WndExtras
