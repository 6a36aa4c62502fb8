/*
 * Turns the kit's drawing, text and image calls into commands queued on a DaemonClient rather than
 * painting them here. Colour travels as a command of its own and the font through the client, so
 * both must be set before the drawing that depends on them. RefreshImpl paces the frames and
 * flushes the queue while the client is streaming. Loading an image records just its size in a
 * list sorted by id, which the size queries search; image commands carry the id and rectangles,
 * not pixels. Both wrappers register themselves as the kit's instance on construction and withdraw
 * on destruction.
 */
#include <hws/WebGraphicsWrapper.h>

#include <hws/DaemonClient.h>

#include <runner/DefaultResources.h>
#include <runner/FontTable.h>

#include <kit/GUIText.h>
#include <platform/Clock.h>
#include <services/ImageFileInfo.h>
#include <services/SystemMessages.h>

#include <algorithm>
#include <cmath>

namespace WebInterface {
namespace {

// Drops the fraction towards zero: 12.9 gives 12 and -12.9 gives -12. The float is bounded first
// because converting one outside the integer's range is undefined; 40000 lies beyond 16 bits, so
// Clamp16 still sees an overflow as one.
int16_t Whole16(float v)
{
    return Clamp16(static_cast<int64_t>(std::trunc(std::clamp(v, -40000.0f, 40000.0f))));
}

} // namespace

WebGraphicsWrapper::WebGraphicsWrapper(DaemonClient& client, uint32_t screenWidth,
                                       uint32_t screenHeight)
    : m_Client(client), m_ScreenWidth(screenWidth), m_ScreenHeight(screenHeight),
      m_Pack(DefaultResources::PackData(), DefaultResources::PackSize())
{
    SetScreenSize(screenWidth, screenHeight);
    deviceContext = GetDeviceContext();
    CGfxWrap::SetInstance(this);
}

WebGraphicsWrapper::~WebGraphicsWrapper()
{
    CGfxWrap::ClearInstance(this);
}

int16_t WebGraphicsWrapper::LineWidth16() const
{
    return Pixel16(GetLineWidth());
}

void WebGraphicsWrapper::Line(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2)
{
    WebLine(x1, y1, x2, y2, false);
}

void WebGraphicsWrapper::WebLine(float x1, float y1, float x2, float y2, bool dashed)
{
    // A line of width zero has nothing to show, so no command is queued.
    if (GetLineWidth() == 0)
        return;
    m_Client.QueueDrawCommand(std::make_unique<LineCommand>(
        Pixel16(x1), Pixel16(y1), Pixel16(x2), Pixel16(y2), LineWidth16(), dashed ? 1 : 0));
}

void WebGraphicsWrapper::Rect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2)
{
    if (GetLineWidth() == 0)
        return;
    m_Client.QueueDrawCommand(std::make_unique<RectangleCommand>(RectOfCorners(x1, y1, x2, y2),
                                                                 LineWidth16(), false, 0, 0));
}

void WebGraphicsWrapper::FilledRect(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2)
{
    // No width test here, unlike Rect: the fill is visible even when the line width is zero.
    m_Client.QueueDrawCommand(std::make_unique<RectangleCommand>(RectOfCorners(x1, y1, x2, y2),
                                                                 LineWidth16(), true, 0, 0));
}

void WebGraphicsWrapper::WebRoundRect(const CGUIRect& rect, float radiusX, float radiusY,
                                      bool filled)
{
    m_Client.QueueDrawCommand(std::make_unique<RectangleCommand>(
        RectOfCorners(rect.GetX1(), rect.GetY1(), rect.GetX2(), rect.GetY2()), LineWidth16(),
        filled, Pixel16(radiusX), Pixel16(radiusY)));
}

void WebGraphicsWrapper::Ellipse(eC_Value x1, eC_Value y1, eC_Value x2, eC_Value y2, bool filled)
{
    // A full ellipse is the arc from 0 to 360, so WebArc's width test covers outlines here too.
    WebArc(x1, y1, x2, y2, filled, 0, 360);
}

void WebGraphicsWrapper::WebArc(float x1, float y1, float x2, float y2, bool filled,
                                float startAngle, float endAngle)
{
    if (!filled && GetLineWidth() == 0)
        return;
    m_Client.QueueDrawCommand(
        std::make_unique<EllipseCommand>(RectOfCorners(x1, y1, x2, y2), LineWidth16(), filled,
                                         Whole16(startAngle), Whole16(endAngle)));
}

void WebGraphicsWrapper::PointList(const Rnd::Point* points, uint32_t count, int32_t kind,
                                   uint32_t colour)
{
    if (!points || count == 0)
        return;
    // One point list can become several commands; they are queued in the order Split returns them.
    for (auto& command : PolygonCommand::Split(kind, LineWidth16(), points, count, colour))
        m_Client.QueueDrawCommand(std::move(command));
}

void WebGraphicsWrapper::SetForegroundColorImpl(uint8_t red, uint8_t green, uint8_t blue,
                                                uint8_t alpha)
{
    CGfxWrap::SetForegroundColorImpl(red, green, blue, alpha);
    // Queued in line with the shapes, since line, rectangle and ellipse commands carry no colour
    // and depend on the one sent before them.
    m_Client.QueueDrawCommand(std::make_unique<ColorCommand>(red, green, blue, alpha));
}

void WebGraphicsWrapper::DrawTextObject(CGUIText& text, int32_t angle)
{
    // The text box command holds neither font nor colour, so both are sent ahead of it.
    if (CFntWrap* font = GetFntWrap())
        font->SetFont(text.GetFont());
    SetForegroundColor(text.GetCurrentColor());
    const float x = text.GetAbsXPos(), y = text.GetAbsYPos();
    // Limits before narrowing to a byte: 300 becomes 255 and -1 becomes 0 instead of wrapping
    // round.
    const auto layout = [](int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); };
    // The wrap flag is inverted on the way out: 0 means word wrap is on, 1 means it is off.
    m_Client.QueueDrawCommand(std::make_unique<TextBoxCommand>(
        RectOfCorners(x, y, x + text.GetWidth(), y + text.GetHeight()),
        layout(text.GetHorizontalAlignment()), layout(text.GetVerticalAlignment()), angle,
        text.GetWordWrap() ? 0 : 1, text.GetText().ToUtf8()));
}

void WebGraphicsWrapper::BlitImgExtImpl(ImageResource_t id, uint32_t srcX, uint32_t srcY,
                                        uint32_t srcWidth, uint32_t srcHeight, eC_Value destX,
                                        eC_Value destY, eC_Value destWidth, eC_Value destHeight,
                                        uint8_t, eC_Value, eC_Value, eC_Value)
{
    // Widening to 64 bits keeps a large unsigned value such as 4000000000 positive, so it is
    // clamped as too big and not as negative.
    const auto clamp = [](uint32_t v) { return Clamp16(static_cast<int64_t>(v)); };
    m_Client.QueueDrawCommand(std::make_unique<ImageCommand>(
        RectOfCorners(destX, destY, destX + destWidth, destY + destHeight),
        static_cast<uint32_t>(id),
        WireRect{clamp(srcX), clamp(srcY), clamp(srcWidth), clamp(srcHeight)}));
}

// Returns false when no frame was presented, either because the client is disconnected or because
// the next frame is not due yet.
bool WebGraphicsWrapper::RefreshImpl()
{
    if (!m_Client.IsConnected())
        return false;
    Platform::ClockAbs& clock = Platform::Clock();
    const uint32_t now = clock.TickMs();
    // Pacing is skipped for the first frame and when the tick counter has wrapped below the last
    // present time.
    if (m_Presented && m_LastPresent <= now) {
        // With an interval of 100 and a last present at 1000, a call at 1050 leaves 50 and returns
        // at once, one at 1095 sleeps 5 ms and goes on, and one at 1200 gives -100 and goes
        // straight on. The signed 64-bit sum is what allows the negative result.
        const int64_t wait = int64_t{m_LastPresent} + m_Client.GetFrameInterval() - now;
        if (wait >= 10)
            return false;
        if (wait >= 1)
            clock.SleepMs(static_cast<uint32_t>(wait));
    }
    if (m_Client.IsStreaming()) {
        // The base refresh comes before the flush so that whatever it draws goes out with this
        // frame.
        CGfxWrap::RefreshImpl();
        m_Client.BeforeFlush();
        m_Client.FlushDrawCommands();
    }
    // Runs even when not streaming, so the connection is still serviced while drawing is skipped.
    m_Client.Service(0);
    // The clock is read again so that the interval counts from the end of this frame's work, not
    // its start.
    m_LastPresent = clock.TickMs();
    m_Presented = true;
    return true;
}

bool WebGraphicsWrapper::SetNOFImages(uint32_t count)
{
    if (!CGfxWrap::SetNOFImages(count))
        return false;
    // The cap of 65536 limits only the memory reserved up front; the list can still grow past it.
    m_Images.reserve(std::min<uint32_t>(count, 1u << 16));
    return true;
}

// The binary search needs m_Images sorted by id, which RecordSize maintains. The returned pointer
// may dangle after the next insertion, so callers use it at once.
const WebGraphicsWrapper::ImageSize* WebGraphicsWrapper::FindImage(ImageResource_t id) const
{
    auto at = std::lower_bound(m_Images.begin(), m_Images.end(), id,
                               [](const ImageSize& entry, int32_t key) { return entry.id < key; });
    // The search stops at the first id not below the key: with ids 3 and 7, looking for 5 lands on
    // 7, hence the equality test.
    return at != m_Images.end() && at->id == id ? &*at : nullptr;
}

bool WebGraphicsWrapper::ImageExists(ImageResource_t id) const
{
    return FindImage(id) != nullptr;
}

uint64_t WebGraphicsWrapper::GetImgSize(ImageResource_t id) const
{
    const ImageSize* entry = FindImage(id);
    // Both sides are widened before multiplying, as 70000 by 70000 would overflow 32 bits.
    return entry ? uint64_t(std::max(entry->width, 0)) * uint64_t(std::max(entry->height, 0)) : 0;
}

uint32_t WebGraphicsWrapper::GetImgWidthImpl(ImageResource_t id) const
{
    const ImageSize* entry = FindImage(id);
    return entry ? static_cast<uint32_t>(std::max(entry->width, 0)) : 0;
}

uint32_t WebGraphicsWrapper::GetImgHeightImpl(ImageResource_t id) const
{
    const ImageSize* entry = FindImage(id);
    return entry ? static_cast<uint32_t>(std::max(entry->height, 0)) : 0;
}

void WebGraphicsWrapper::RecordSize(ImageResource_t id, bool readable, int width, int height)
{
    // An unreadable image is still recorded, as 0 by 0, so ImageExists reports it and its size
    // queries give 0. This also keeps it out of the -1 test below.
    if (!readable)
        width = height = 0;
    if (width == -1 || height == -1) {
        SystemMessage::PostError("Image with " + std::to_string(id) + " invalid");
        return;
    }
    auto at = std::lower_bound(m_Images.begin(), m_Images.end(), id,
                               [](const ImageSize& entry, int32_t key) { return entry.id < key; });
    // The first size recorded for an id stays; loading the same id again does not replace it.
    if (at != m_Images.end() && at->id == id)
        return;
    m_Images.insert(at, ImageSize{id, width, height});
}

// Ids from FIRST_DYNAMIC_IMAGE upwards are read from the file called name, lower ones from the
// pack. Only a name absent from the pack returns false; an unreadable or invalid picture still
// returns true.
bool WebGraphicsWrapper::LoadImgImpl(const std::string& name, ImageResource_t id)
{
    int width = 0, height = 0;
    if (id >= FIRST_DYNAMIC_IMAGE) {
        Tiller::Utility::ImageFile file(name);
        Tiller::Utility::ImageFileInfo info(file);
        const bool readable = info.GetSize(width, height);
        RecordSize(id, readable, width, height);
        return true;
    }
    // The kit's own pictures come from the built-in pack.
    const ResourcePack::Range range = m_Pack.Find(name);
    if (!range.first) {
        SystemMessage::PostError("Image " + name + " cannot be found");
        return false;
    }
    Tiller::Utility::MemoryImageSource source(range.first,
                                              static_cast<int>(range.second - range.first));
    Tiller::Utility::ImageFileInfo info(source);
    const bool readable = info.GetSize(width, height);
    RecordSize(id, readable, width, height);
    return true;
}

WebFontWrapper::WebFontWrapper(DaemonClient& client, std::function<FontTable*()> fonts)
    : CFntWrapFreeType(131072, 10, 10), m_Client(client), m_Fonts(std::move(fonts))
{
    CFntWrap::SetInstance(this);
}

WebFontWrapper::~WebFontWrapper()
{
    CFntWrap::ClearInstance(this);
}

void WebFontWrapper::Text(eC_Value x, eC_Value y, const std::string& text)
{
    m_Client.QueueDrawCommand(std::make_unique<TextCommand>(Whole16(x), Whole16(y), text));
}

void WebFontWrapper::SetFont(FontResource_t id)
{
    // The table is asked for on every call, so one that appears or changes later is picked up.
    // Without a table the default FontSpec is sent.
    FontTable* fonts = m_Fonts ? m_Fonts() : nullptr;
    const FontSpec spec = fonts ? fonts->Find(id) : FontSpec{};
    CFntWrapFreeType::SetFont(id);
    m_Client.SetFont(spec.fontId, spec.bold != 0, spec.italic != 0,
                     Clamp16(static_cast<int64_t>(spec.size)));
}

} // namespace WebInterface
