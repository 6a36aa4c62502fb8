/*
 * Turns the frame settings into three drawable frame styles, and holds the process-wide projection
 * matrix and window size as plain globals with accessors. No lock guards the globals.
 */
#include <render/FrameStyles.h>
#include <render/YFlipMatrix.h>

namespace Rnd {

std::array<FrameStyle, 3> MakeFrameStyles(const FrameSettings& s)
{
    std::array<FrameStyle, 3> styles;
    styles[0] = {static_cast<float>(s.frameWidth), static_cast<float>(s.bevelWidth), s.frameColor,
                 s.topLeftColor, s.bottomRightColor};
    styles[1] = {static_cast<float>(s.frameWidth), static_cast<float>(s.bevelWidth),
                 s.secondFrameColor, s.secondTopLeftColor, s.secondBottomRightColor};
    // Style 2 has frame width 0 and takes the second colour pair in swapped order, so its bevel is
    // shaded opposite to that of style 1.
    styles[2] = {0, static_cast<float>(s.thirdBevelWidth), 0, s.secondBottomRightColor,
                 s.secondTopLeftColor};
    return styles;
}

namespace YFlipMatrix {
namespace {
// Element 5 is -1 and element 13 is H, giving H - y: with H = 100, y = 30 becomes 70.
float g_Matrix[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
uint32_t g_WindowWidth = 0;
uint32_t g_WindowHeight = 0;
} // namespace

const float* Get()
{
    return g_Matrix;
}
float GetHeight()
{
    return g_Matrix[13];
}
void SetHeight(float height)
{
    g_Matrix[13] = height;
}
void SetWindowSize(uint32_t width, uint32_t height)
{
    g_WindowWidth = width;
    g_WindowHeight = height;
}
uint32_t GetWindowWidth()
{
    return g_WindowWidth;
}
uint32_t GetWindowHeight()
{
    return g_WindowHeight;
}
} // namespace YFlipMatrix

} // namespace Rnd
