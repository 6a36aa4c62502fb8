/*
 * Shows one help page inside a scrollable area: text, a picture with an optional marker, a video,
 * HTML or the help of an alarm. The constructor does all the building: it checks that the page has
 * its data, computes the content area and calls the builder for its kind. A page that fails the
 * check gets no content and draws nothing, but a tap still closes it. Later calls only draw, close
 * on taps outside the content and pass screen events to the media object.
 */
#include <controls/HelpScreen.h>

#include <controls/AppearanceElement.h>
#include <controls/ControlServices.h>
#include <controls/DrawFilter.h>
#include <controls/ImageHelpers.h>
#include <controls/Shapes.h>
#include <controls/SmallControls.h>
#include <controls/TextObject.h>

#include <alarms/Alarm.h>
#include <logger/Logger.h>
#include <render/GraphicsFacade.h>
#include <services/LogSetup.h>
#include <services/SystemMessages.h>
#include <sf/Param.h>
#include <tags/ValueManager.h>

#include <algorithm>

namespace Controls {

namespace {

constexpr const char* Channel = "HelpScreen";
constexpr uint8_t VerticalAlignmentBits = 0x0C;

// For zero and above, 2.5 gives 3 and 2.4 gives 2.
int32_t RoundHalfUp(float value)
{
    return static_cast<int32_t>(value + 0.5f);
}

PictureRecord DefaultPicture()
{
    PictureRecord picture;
    picture.background = 0xFFC0C0C0u;
    picture.secondBackground = 0xFFC0C0C0u;
    picture.placement = PlaceStretched;
    picture.startStopTag = -1;
    return picture;
}

bool NeedsEntry(uint16_t kind)
{
    // The comparison relies on the numbering of the kinds: those up to ImageKind read m_Entry
    // while building. HTML and alarm help do without one.
    return kind <= HelpScreen::ImageKind || kind == HelpScreen::VideoKind;
}

} // namespace

HelpScreen::HelpScreen(CGUICompositeObject* parent, SubscriptionHostAbs* host, Runtime& runtime,
                       HelpSourcesAbs& sources, const HelpScreenItem& item, uint16_t help,
                       const Alarm::Alarm* alarm)
    // Taps on the frame close the help, so the control takes pointer input itself.
    : ItemControl(parent, RectOfHead(item.head), host, nullptr, true, false, false),
      m_Runtime(runtime), m_Sources(sources), m_Kind(item.kind), m_Alarm(alarm),
      m_Picture(DefaultPicture()), m_Format(item.format), m_Entry(sources.FindEntry(help)),
      m_ScrollBarAllowed(item.scrollBarAllowed), m_RelativeSize(item.relativeSize)
{
    SetAppearanceElement(
        CreateAppearanceElement(this, GetAppearanceSettings(), item.head.appearanceKind, true));

    // A video without an entry has no video number to show.
    bool valid = !NeedsEntry(m_Kind) || m_Entry != nullptr;
    // Alarm help is judged by the alarm alone, which replaces the entry check above.
    if (m_Kind == AlarmKind)
        valid = m_Alarm != nullptr && m_Alarm->GetDefinitionRef() != 0xFFFFFFFFu;
    if (!valid) {
        // Returning here leaves m_Content unset, so DoClick treats a tap anywhere as a request to
        // close.
        m_Invalid = true;
        SystemMessage::PostError(InvalidText, SystemMessage::Action::Continue);
        return;
    }

    Element* appearance = GetAppearanceElement();
    const float fw = appearance != nullptr ? appearance->GetFrameWidth() : 0.0f;
    const float width = SizeOf(item.head.control.widthTag, item.head.right - item.head.left);
    const float height = SizeOf(item.head.control.heightTag, item.head.bottom - item.head.top);
    // With a frame width of 4 and a size of 300 by 200, the content runs from 4, 4 to 295, 195.
    const CGUIRect content(fw, fw, width - fw - 1, height - fw - 1);
    m_Content = new TouchScrollViewBase(host, this, content, true);
    m_Content->SetScrollBarModes(CGUITouchScrollView::SCROLLBAR_HIDDEN,
                                 CGUITouchScrollView::SCROLLBAR_HIDDEN);
    m_Content->ScrollTo(0, 0);

    switch (m_Kind) {
    case ImageKind:
        BuildImage(content);
        break;
    case VideoKind:
    case HtmlKind:
        BuildMedia(content, fw);
        break;
    default:
        BuildText(content, fw);
        break;
    }
}

HelpScreen::~HelpScreen() = default;

// A tag can replace the item's size or, with m_RelativeSize, add to it. For an item size of 200, a
// tag value of 50 gives 50 or 250; a relative value of -200 gives 0, and so the item size is used.
// A missing tag value does the same.
float HelpScreen::SizeOf(int32_t tagId, int16_t itemSize) const
{
    if (tagId == ControlBlock::NoTag)
        return itemSize;
    const Tag::Value* value = Tag::ValueManager::Instance()->Find(static_cast<uint32_t>(tagId));
    if (value == nullptr)
        return itemSize;
    const int64_t size = value->AsInt64() + (m_RelativeSize ? itemSize : 0);
    // A missing or non-positive size would leave no content area at all.
    return size > 0 ? static_cast<float>(size) : static_cast<float>(itemSize);
}

void HelpScreen::BuildImage(const CGUIRect& content)
{
    // m_Entry needs no null test here, since the constructor lets an image page through only with
    // an entry.
    m_Picture.background = m_Entry->background;
    m_Picture.imageId = m_Sources.RequestImage(m_Entry->imageNumber);
    m_Picture.placement = m_Entry->placement;
    m_Image = new ImageControl(m_Content, nullptr, m_Runtime,
                               CGUIRect(0, 0, content.GetWidth(), content.GetHeight()));
    m_Image->Create(m_Picture, GetAppearanceSettings());
    // The marker comes after the image because it is placed by the image's size, position and
    // picture number.
    if (m_Entry->marker)
        BuildMarker();
}

// Maps the marker from the reference size it was defined for to the picture as shown. Each
// placement yields a scale and an offset, and the code after the switch turns them into a
// rectangle and line width.
void HelpScreen::BuildMarker()
{
    const HelpEntry& entry = *m_Entry;
    const float width = m_Image->GetWidth();
    const float height = m_Image->GetHeight();
    float sx = 1, sy = 1, ox = 0, oy = 0;
    switch (entry.placement) {
    case PlaceNatural:
        // No scaling, only centring. With a width of 400, a reference width of 300 and markerX 20,
        // ox is 50 + 20 = 70. An area smaller than the reference adds no offset.
        ox = entry.markerX +
             (width >= entry.referenceWidth ? (width - entry.referenceWidth) / 2 : 0);
        oy = entry.markerY +
             (height >= entry.referenceHeight ? (height - entry.referenceHeight) / 2 : 0);
        break;
    case PlaceStretched:
        // A reference width of 0 leaves both scales at 1, which also avoids the division.
        // Otherwise each axis scales by itself: 600 over 300 gives sx = 2, so markerX 20 lands at
        // 40.
        if (entry.referenceWidth != 0) {
            sx = width / entry.referenceWidth;
            sy = entry.referenceHeight != 0 ? height / entry.referenceHeight : 1;
        }
        ox = sx * entry.markerX;
        oy = sy * entry.markerY;
        break;
    case PlaceFitted: {
        // FitImageInRect narrows an absolute rectangle, so the image's absolute position is
        // subtracted again below. An image at 100 whose fitted picture starts at 150 gives an
        // offset of 50 before the scaled markerX is added.
        CGUIRect fitted = m_Image->GetAbsRect();
        FitImageInRect(fitted, m_Picture.imageId);
        if (entry.referenceWidth != 0) {
            sx = fitted.GetWidth() / entry.referenceWidth;
            sy = entry.referenceHeight != 0 ? fitted.GetHeight() / entry.referenceHeight : 1;
        }
        ox = fitted.GetX1() - m_Image->GetAbsXPos() + sx * entry.markerX;
        oy = fitted.GetY1() - m_Image->GetAbsYPos() + sy * entry.markerY;
        break;
    }
    default:
        // The marker sits at the image's corner.
        ox = m_Image->GetRelXPos();
        oy = m_Image->GetRelYPos();
        break;
    }
    // The edges are rounded, not the size: ox 10.4 with a scaled width of 20.3 gives 10 and 31, so
    // each edge stays within half a unit of its exact place.
    const CGUIRect rect(static_cast<float>(RoundHalfUp(ox)), static_cast<float>(RoundHalfUp(oy)),
                        static_cast<float>(RoundHalfUp(ox + sx * entry.markerWidth)),
                        static_cast<float>(RoundHalfUp(oy + sy * entry.markerHeight)));
    // The line follows the mean of both scales: 2 and 1 with a line width of 3 give 4.5, rounded
    // to 5. The lower bound of 1 keeps a thin line visible on a strongly reduced picture.
    const int32_t line = std::max(1, RoundHalfUp((sx + sy) / 2 * entry.markerLineWidth));
    if (entry.markerShape == 0) {
        auto* ellipse = new EllipseShape(m_Content, nullptr, rect);
        ellipse->Style().filled = false;
        ellipse->Style().lineColour = entry.markerColour;
        ellipse->SetLineWidth(static_cast<float>(line));
        m_Marker = ellipse;
    } else {
        auto* shape = new RectangleShape(m_Content, nullptr, rect);
        shape->Style().filled = false;
        shape->Style().lineWidth = static_cast<float>(line);
        shape->Style().lineColour = entry.markerColour;
        m_Marker = shape;
    }
}

void HelpScreen::BuildText(const CGUIRect& content, float fw)
{
    std::string text;
    if (m_Kind == AlarmKind)
        text = m_Sources.GetAlarmHelpText(*m_Alarm);
    else if (m_Entry != nullptr)
        text = m_Sources.GetHelpText(m_Kind == TextKind0 ? m_Entry->textId0 : m_Entry->textId1);
    m_Content->SetTouchScrolling(true, false);

    // A temporary text object measures the text before the real control is made, as its size
    // decides on scrolling. Font, wrapping and width must be set before the extent is asked for.
    auto measure = std::make_unique<TextObject>(m_Content, text, 0.0f, 0.0f, 2.0f, false);
    measure->SetFont(static_cast<FontResource_t>(m_Format.fontId));
    measure->SetWordWrap((m_Format.flags & TextFormatRecord::NoWordWrap) == 0);
    float textWidth = content.GetWidth();
    float textHeight = content.GetHeight();
    measure->SetWidth(textWidth);
    measure->SetHeight(textHeight);
    float extentWidth = 0, needed = 0;
    measure->GetTextExtent(extentWidth, needed);
    // The frame is counted twice as margin: content 200 high with a frame of 4 already scrolls at
    // a text height of 195, since 192 is less.
    if (content.GetHeight() - 2 * fw < needed) {
        const float bar = m_Content->GetScrollBarWidth();
        // A bar is shown only if the area is at least three bar widths high. It takes width from
        // the text, which may then wrap into more lines, so the height is measured again.
        if (m_ScrollBarAllowed && content.GetHeight() >= 3 * bar) {
            textWidth = content.GetWidth() - (2 * fw + bar + 2);
            measure->SetWidth(textWidth);
            measure->GetTextExtent(extentWidth, needed);
            m_Content->SetScrollBarModes(CGUITouchScrollView::SCROLLBAR_AUTO,
                                         m_Content->GetHorizontalScrollBarMode());
        }
        textHeight = needed;
        m_Content->SetTouchScrollEnabled(true);
        // The control now takes its height from the text, so vertical alignment is dropped and the
        // text starts at the top.
        m_Format.alignment &= static_cast<uint8_t>(~VerticalAlignmentBits);
    }
    m_Text = new TextControl(m_Content, CGUIRect(0, 0, textWidth, textHeight), m_Format);
    m_Text->SetText(text);
}

void HelpScreen::BuildMedia(const CGUIRect& content, float fw)
{
    // Clamped at 0 so that a frame wider than the content cannot give a negative size.
    const CGUIRect inner(0, 0, std::max(content.GetWidth() - 2 * fw, 0.0f),
                         std::max(content.GetHeight() - 2 * fw, 0.0f));
    if (m_Kind == VideoKind) {
        // An entry without a video leaves the page empty without the warning below, which is for a
        // media object that could not be made.
        if (m_Entry->video == HelpEntry::NoVideo)
            return;
        m_Media = m_Sources.MakeVideo(m_Content, inner, m_Entry->video, true);
    } else {
        m_Media =
            m_Sources.MakeHtml(m_Content, CGUIRect(0, 0, content.GetWidth(), content.GetHeight()));
    }
    if (m_Media == nullptr) {
        HALYARD_LOG(kc::Logger::Log::Warning, Channel)
            << (m_Kind == VideoKind ? "Video" : "HTML")
            << " help is not part of this build; the help screen stays empty\n";
    }
}

bool HelpScreen::DoDraw()
{
    if (m_Invalid || !NeedsDrawing(*this))
        return true;
    // Only the two text kinds fill their background here, in the colour of the text format.
    if (m_Kind == TextKind0 || m_Kind == TextKind1) {
        const CGUIRect rect = GetAbsRect();
        Rnd::GraphicsFacade::Gfx().DrawFilledRect(rect.GetX1(), rect.GetY1(), rect.GetX2(),
                                                  rect.GetY2(), ApplyAlpha(m_Format.background),
                                                  1.0f);
    }
    return true;
}

bool HelpScreen::DoPostDraw()
{
    // The alarm help text is shown without the control's own frame.
    if (m_Invalid || m_Kind == AlarmKind || !NeedsDrawing(*this))
        return true;
    return DrawFixedElementsOf();
}

bool HelpScreen::DoClick(float x, float y)
{
    if (m_Content != nullptr) {
        const CGUIRect view = m_Content->GetAbsRect();
        CGUICompositeObject* inner = m_Content->GetContent();
        // Both tests are needed: scrolled content can reach beyond the visible view, and short
        // content may not fill it. A tap counts as inside only where the two overlap; it is then
        // left unhandled here, and any other tap closes the help.
        if (inner != nullptr && inner->GetAbsRect().Contains(x, y) && view.Contains(x, y))
            return false;
    }
    if (SpecialFunctionsAbs* functions = GetServices().specialFunctions)
        functions->Execute(CloseHelpFunction, SF::Param{}, SF::Param{}, 1, 0xFFFF);
    return true;
}

void HelpScreen::ElementsScreenHidden()
{
    // The base class handles the event first; the media object exists only for video and HTML
    // pages.
    ValueControlBase::ElementsScreenHidden();
    if (m_Media != nullptr)
        m_Media->ScreenHidden();
}

void HelpScreen::ExtraHook()
{
    if (m_Media != nullptr)
        m_Media->ExtraHook();
}

} // namespace Controls
