/*
 * Forwards drawing and text calls to whichever graphics adaptor is installed at the moment. Init
 * installs one and Exit removes it; between them Current() yields that adaptor, and outside them a
 * fallback NullGraphicsAdaptor, so callers need no check of their own. The renderer methods mostly
 * set line width, colour or font on the adaptor and then issue one drawing call, which leaves
 * those settings changed afterwards. The null adaptor's own methods, at the end, pass text work on
 * to a font wrapper if there is one.
 */
#include <render/GraphicsFacade.h>

#include <render/NullGraphicsAdaptor.h>
#include <render/RenderPrimitive.h>

#include <kit/GUIText.h>
#include <services/LogSetup.h>

#include <cmath>
#include <exception>

namespace Rnd {
namespace {

struct FacadeState
{
    // Null outside Init .. Exit; that alone decides whether the facade counts as installed.
    std::shared_ptr<GraphicsAdaptor> adaptor;
    bool installed = false;
};

FacadeState& State()
{
    // Made on first use, so the state is ready even for a call from another file's static
    // initialisation.
    static FacadeState state;
    return state;
}

// The facade objects have no state of their own; they live for the process, so that a task
// bound to one and run after Exit still finds it.
DrawRenderer g_Draw;
TextRenderer g_Text;

// Calls outside Init .. Exit land here and do nothing.
GraphicsAdaptor& Current()
{
    // The returned reference holds no share of the adaptor, so it must not be kept across Exit.
    if (GraphicsAdaptor* adaptor = State().adaptor.get())
        return *adaptor;
    // Built with false so that it does not register its wrapper as the CGfxWrap instance when a
    // late call creates it.
    static NullGraphicsAdaptor fallback(false);
    return fallback;
}

float RoundToPixel(float v)
{
    // Halves go upwards on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round
    // would give -3.
    return std::floor(v + 0.5f);
}

} // namespace

void RefreshTextObjectOf(CGUIText& text)
{
    // Texts that do not implement RefreshableText are left untouched.
    if (auto* refreshable = dynamic_cast<RefreshableText*>(&text))
        refreshable->RefreshTextAndColors();
}

// --- Facade ------------------------------------------------------------------------------------

bool GraphicsFacade::Init(std::shared_ptr<GraphicsAdaptor> adaptor)
{
    FacadeState& state = State();
    // A second Init without Exit is refused and the first adaptor stays. The refused one loses
    // only the share passed in.
    if (state.adaptor || !adaptor)
        return false;
    state.adaptor = std::move(adaptor);
    return true;
}

void GraphicsFacade::Exit()
{
    // Taken out first: the adaptor's destructor may draw nothing through the facade again.
    std::shared_ptr<GraphicsAdaptor> gone = std::move(State().adaptor);
    State().adaptor.reset();
    // The adaptor is destroyed here unless someone else holds a share. Calls its destructor makes
    // through the facade already reach the fallback.
    gone.reset();
}

bool GraphicsFacade::IsInstalled()
{
    return State().adaptor != nullptr;
}

DrawRenderer& GraphicsFacade::Gfx()
{
    return g_Draw;
}

TextRenderer& GraphicsFacade::Fnt()
{
    return g_Text;
}

GraphicsAdaptor* GraphicsFacade::Adaptor()
{
    // Null outside Init .. Exit, unlike Current(), so callers have to test it.
    return State().adaptor.get();
}

// --- Drawing -----------------------------------------------------------------------------------

void DrawRenderer::SetCliprect(const CGUIRect& clip)
{
    Current().SetCliprect(clip);
}
void DrawRenderer::GetCliprect(CGUIRect& clip)
{
    Current().GetCliprect(clip);
}
void DrawRenderer::CopyEnvironmentToWindow()
{
    Current().CopyEnvironmentToWindow();
}
uint32_t DrawRenderer::GetScreenWidth()
{
    return Current().GetScreenWidth();
}
uint32_t DrawRenderer::GetScreenHeight()
{
    return Current().GetScreenHeight();
}
void DrawRenderer::SetAntialiasing(bool on)
{
    Current().SetAntialiasing(on);
}
bool DrawRenderer::GetAntialiasing()
{
    return Current().GetAntialiasing();
}
void DrawRenderer::InvalidateRect(const CGUIRect& rect)
{
    Current().InvalidateRect(rect);
}

void DrawRenderer::SuspendRefresh()
{
    // The fallback would swallow the call silently; the explicit test leaves a log entry for a
    // call that comes too late.
    if (!GraphicsFacade::IsInstalled()) {
        HALYARD_LOG(kc::Logger::Log::Info, "GraphicsFacade")
            << "SuspendRefresh after the renderer ended: ignored\n";
        return;
    }
    Current().SuspendRefresh();
}

void DrawRenderer::ResumeRefresh()
{
    if (!GraphicsFacade::IsInstalled()) {
        HALYARD_LOG(kc::Logger::Log::Info, "GraphicsFacade")
            << "ResumeRefresh after the renderer ended: ignored\n";
        return;
    }
    Current().ResumeRefresh();
}

void DrawRenderer::DrawLine(float x1, float y1, float x2, float y2, uint32_t colour,
                            float lineWidth)
{
    GraphicsAdaptor& a = Current();
    // Line takes neither width nor colour, so both must be set on the adaptor before it. The same
    // order holds for the similar methods below, and none of them restores the old values.
    a.SetLineWidth(lineWidth);
    a.SetForegroundColor(colour);
    a.Line(x1, y1, x2, y2);
}

void DrawRenderer::DrawDashedLine(float x1, float y1, float x2, float y2, uint32_t colour,
                                  float lineWidth)
{
    GraphicsAdaptor& a = Current();
    a.SetLineWidth(lineWidth);
    a.SetForegroundColor(colour);
    a.DashedLine(x1, y1, x2, y2);
}

void DrawRenderer::DrawRect(float x1, float y1, float x2, float y2, uint32_t colour,
                            float lineWidth)
{
    GraphicsAdaptor& a = Current();
    a.SetLineWidth(lineWidth);
    a.SetForegroundColor(colour);
    a.Rect(x1, y1, x2, y2);
}

void DrawRenderer::DrawFilledRect(float x1, float y1, float x2, float y2, uint32_t colour,
                                  float lineWidth)
{
    GraphicsAdaptor& a = Current();
    a.SetLineWidth(lineWidth);
    a.SetForegroundColor(colour);
    a.FilledRect(x1, y1, x2, y2);
}

void DrawRenderer::DrawPolyline(const CGUIRect& bounds, const Point* points, uint32_t count,
                                uint32_t colour, float lineWidth)
{
    GraphicsAdaptor& a = Current();
    a.SetLineWidth(lineWidth);
    a.SetForegroundColor(colour);
    a.Polyline(bounds, points, count);
}

void DrawRenderer::DrawLineSegments(const Point* points, uint32_t count, uint32_t colour,
                                    float lineWidth)
{
    GraphicsAdaptor& a = Current();
    a.SetLineWidth(lineWidth);
    a.SetForegroundColor(colour);
    a.LineSegments(points, count);
}

void DrawRenderer::DrawRoundRect(const CGUIRect& rect, float radiusX, float radiusY,
                                 uint32_t colour, float lineWidth)
{
    GraphicsAdaptor& a = Current();
    a.SetLineWidth(lineWidth);
    a.SetForegroundColor(colour);
    a.RoundRect(rect, radiusX, radiusY);
}

void DrawRenderer::DrawFilledRoundRect(const CGUIRect& rect, float radiusX, float radiusY,
                                       uint32_t fill, uint32_t border, float lineWidth)
{
    GraphicsAdaptor& a = Current();
    a.SetLineWidth(lineWidth);
    // Fill and border travel as arguments, so only the line width is set beforehand and the
    // foreground colour is not touched here.
    a.FilledRoundRect(rect, radiusX, radiusY, fill, border);
}

void DrawRenderer::DrawPrimitive(RenderPrimitive& primitive, uint32_t colour, float lineWidth)
{
    GraphicsAdaptor& a = Current();
    a.SetLineWidth(lineWidth);
    a.SetForegroundColor(colour);
    a.DrawPrimitive(primitive);
}

void DrawRenderer::DrawPolygon(const CGUIRect& bounds, const Point* points, uint32_t count,
                               float lineWidth, uint32_t fill, uint32_t border)
{
    // Width and both colours are arguments, so nothing is set on the adaptor first.
    Current().Polygon(bounds, points, count, lineWidth, fill, border);
}

void DrawRenderer::DrawFilledEllipse(const CGUIRect& rect, float lineWidth, uint32_t fill,
                                     uint32_t border)
{
    Current().FilledEllipse(rect, lineWidth, fill, border);
}

std::unique_ptr<RenderPrimitive> DrawRenderer::CreatePrimitive()
{
    // The caller owns the result. With no adaptor installed this throws, because the fallback
    // cannot make a primitive.
    return Current().CreatePrimitive();
}

void DrawRenderer::DrawBevelFrame(const CGUIRect& rect, int32_t state)
{
    Current().BevelFrame(rect, state);
}

float DrawRenderer::GetFrameThickness(int32_t state)
{
    return Current().GetFrameThickness(state);
}

uint32_t DrawRenderer::GetImgWidth(ImageResource_t id)
{
    return Current().GetImgWidth(id);
}

uint32_t DrawRenderer::GetImgHeight(ImageResource_t id)
{
    return Current().GetImgHeight(id);
}

void DrawRenderer::BlitImg(ImageResource_t id, float x, float y, float width, float height,
                           bool stretch, uint8_t alpha)
{
    // Only the position is snapped to whole pixels: x = 10.5 becomes 11, while a width of 20.3 is
    // passed on as it is.
    Current().BlitImg(id, RoundToPixel(x), RoundToPixel(y), width, height, stretch, alpha);
}

void DrawRenderer::BlitImgRect(ImageResource_t id, const CGUIRect& rect, bool stretch,
                               uint8_t alpha)
{
    // The size comes from the unrounded corners. For x from 10.6 to 20.2 the image starts at 11
    // and is 9.6 wide, so its right edge lies near 20.6.
    BlitImg(id, rect.GetX1(), rect.GetY1(), rect.GetX2() - rect.GetX1(),
            rect.GetY2() - rect.GetY1(), stretch, alpha);
}

void DrawRenderer::BlitImgExt(ImageResource_t id, uint32_t srcX, uint32_t srcY, uint32_t srcWidth,
                              uint32_t srcHeight, float destX, float destY, float destWidth,
                              float destHeight, uint8_t alpha, float angle, float rotCentreX,
                              float rotCentreY)
{
    // As in BlitImg, only the destination corner is rounded; its size, the angle and the rotation
    // centre pass unchanged.
    Current().BlitImgExt(id, srcX, srcY, srcWidth, srcHeight, RoundToPixel(destX),
                         RoundToPixel(destY), destWidth, destHeight, alpha, angle, rotCentreX,
                         rotCentreY);
}

namespace {
// A real to an unsigned pixel count, truncated towards zero; negative and non-finite give 0.
uint32_t ToPixels(float v)
{
    // Written as a negation so that NaN, for which every comparison is false, also gives 0.
    if (!(v > 0))
        return 0;
    // As a float this constant is 4294967296, the first value too large for the cast; from there
    // on, infinity included, the result is the largest count.
    if (v >= 4294967295.0f)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}
} // namespace

void DrawRenderer::BlitImgExtRect(ImageResource_t id, const CGUIRect& source,
                                  const CGUIRect& destination, uint8_t alpha)
{
    // The source size is the truncated difference, not the difference of truncated corners: 1.6 to
    // 4.4 starts at 1 and is 2 wide. The angle is fixed at 0.
    BlitImgExt(id, ToPixels(source.GetX1()), ToPixels(source.GetY1()),
               ToPixels(source.GetX2() - source.GetX1()), ToPixels(source.GetY2() - source.GetY1()),
               destination.GetX1(), destination.GetY1(), destination.GetX2() - destination.GetX1(),
               destination.GetY2() - destination.GetY1(), alpha, 0, 0.5f, 0.5f);
}

// --- Text --------------------------------------------------------------------------------------

void TextRenderer::SelectFont(FontResource_t font)
{
    Current().SetFont(font);
}

void TextRenderer::GetTextExtent(const std::string& text, float& width, float& height,
                                 FontResource_t font)
{
    GraphicsAdaptor& a = Current();
    // The adaptor measures with its selected font, so this must come first. The font stays
    // selected afterwards, which GetLineHeight relies on.
    a.SetFont(font);
    a.GetTextExtent(text, width, height);
}

float TextRenderer::GetTextWidth(FontResource_t font, const std::string& text)
{
    // Zeroed because the null adaptor writes neither value when it has no font wrapper; the width
    // is then 0.
    float width = 0, height = 0;
    GetTextExtent(text, width, height, font);
    return width;
}

uint32_t TextRenderer::GetAverageCharWidth(FontResource_t font, const std::string& text)
{
    float width = 0, height = 0;
    GetTextExtent(text, width, height, font);
    size_t characters = 0;
    // Counts UTF-8 characters, not bytes, by skipping continuation bytes (binary 10xxxxxx). A
    // two-byte letter after one ASCII letter makes 3 bytes but 2 characters.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++characters;
    // Guards the division against empty text and the cast against a negative or NaN width.
    if (characters == 0 || !(width > 0))
        return 0;
    // Rounded to the nearest whole number: width 15 over 2 characters is 7.5 and gives 8.
    return static_cast<uint32_t>(width / static_cast<float>(characters) + 0.5f);
}

int32_t TextRenderer::GetLineGap(FontResource_t font)
{
    GraphicsAdaptor& a = Current();
    // The gap belongs to the selected font, so the selection has to precede the query.
    a.SetFont(font);
    return a.GetLineGap();
}

float TextRenderer::GetLineHeight(FontResource_t font)
{
    float width = 0, height = 0;
    // The sample pairs a digit with a letter that reaches below the baseline, so the measurement
    // covers both.
    GetTextExtent("0g", width, height, font);
    // No SetFont is needed, since GetTextExtent has just selected `font`. A height of 14 with a
    // gap of 3 gives 17.
    return height + static_cast<float>(Current().GetLineGap());
}

void TextRenderer::Text(float x, float y, const std::string& text, FontResource_t font,
                        uint32_t colour)
{
    GraphicsAdaptor& a = Current();
    // Text takes neither font nor colour, so both are set first and remain in force after the
    // call.
    a.SetFont(font);
    a.SetForegroundColor(colour);
    a.Text(x, y, text);
}

void TextRenderer::DrawTextObject(CGUIText& text)
{
    // No font or colour is set here, unlike in Text.
    Current().DrawTextObject(text);
}

void TextRenderer::DrawTextObjectRotated(CGUIText& text, int32_t angle)
{
    Current().DrawTextObjectRotated(text, angle);
}

void TextRenderer::RefreshTextObject(CGUIText& text)
{
    // Does not go through the adaptor, so it also works before Init and after Exit.
    RefreshTextObjectOf(text);
}

uintptr_t TextRenderer::GetDeviceContext()
{
    return Current().GetDeviceContext();
}

uint32_t TextRenderer::GetForegroundColor()
{
    return Current().GetForegroundColor();
}

// --- Null adaptor ------------------------------------------------------------------------------

NullGraphicsAdaptor::NullGraphicsAdaptor(bool install) : m_Installed(install)
{
    // Only an installing adaptor touches the process-wide wrapper instance; m_Installed remembers
    // this for the destructor.
    if (m_Installed)
        CGfxWrap::SetInstance(&m_Wrapper);
}

NullGraphicsAdaptor::~NullGraphicsAdaptor()
{
    // Without this the instance would go on pointing at m_Wrapper, a member that ends with this
    // object.
    if (m_Installed)
        CGfxWrap::ClearInstance(&m_Wrapper);
}

std::unique_ptr<RenderPrimitive> NullGraphicsAdaptor::CreatePrimitive()
{
    // There is no primitive to return, and throwing spares callers a null result; code that may
    // run without a real adaptor has to expect it.
    throw std::exception();
}

void NullGraphicsAdaptor::GetTextExtent(const std::string& text, float& width, float& height)
{
    // Without a font wrapper `width` and `height` are not written, so callers must initialise
    // them.
    if (CFntWrap* font = m_Wrapper.GetFntWrap())
        font->GetTextExtent(text, width, height);
}

void NullGraphicsAdaptor::Text(float x, float y, const std::string& text)
{
    if (CFntWrap* font = m_Wrapper.GetFntWrap())
        font->Text(x, y, text);
}

void NullGraphicsAdaptor::SetFont(FontResource_t id)
{
    if (CFntWrap* font = m_Wrapper.GetFntWrap())
        font->SetFont(id);
}

int32_t NullGraphicsAdaptor::GetLineGap()
{
    CFntWrap* font = m_Wrapper.GetFntWrap();
    // A gap of 0 without a font wrapper leaves GetLineHeight with the bare text height.
    return font ? font->GetLineGap() : 0;
}

} // namespace Rnd
