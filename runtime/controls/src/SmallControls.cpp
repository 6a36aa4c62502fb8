/*
 * Implements three small controls: a static text, a coloured group rectangle and a date and time
 * display. The text control fills one fixed text element, while the group paints only a background
 * and passes its visibility conditions on. The date display observes a clock while its screen is
 * shown, and DateTimeTextAction formats that clock's time into the display's state 0.
 */
#include <controls/DrawFilter.h>
#include <controls/SmallControls.h>

#include <controls/ControlServices.h>

#include <render/GraphicsFacade.h>

#include <services/DateTime.h>

namespace Controls {

namespace {

constexpr uint8_t TextAppearanceKind = 5;
// The lowest colour with a non-zero alpha byte: 0x00FFFFFF lies below it and counts as fully
// transparent, 0x01000000 does not.
constexpr uint32_t NoAlpha = 0x01000000u;

} // namespace

TextControl::TextControl(CGUICompositeObject* parent, const CGUIRect& rect,
                         const TextFormatRecord& format)
    : ItemControl(parent, rect, nullptr, nullptr, false, false, false)
{
    Build(format);
}

TextControl::TextControl(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                         const TextFormatRecord& format, const CGUIRect& rect, bool interactive)
    : ItemControl(parent, rect, host, nullptr, interactive, false, false)
{
    Build(format);
}

void TextControl::Build(const TextFormatRecord& format)
{
    // Comes first because the text element is built on the appearance element.
    SetAppearanceElement(
        CreateAppearanceElement(this, GetAppearanceSettings(), TextAppearanceKind, true));
    auto text = std::make_unique<TextElement>(this, GetAppearanceElement(), format);
    // The raw pointer is taken before the move, which empties the unique_ptr; the control's fixed
    // elements hold the text from then on.
    m_Text = text.get();
    AddFixedElement(std::move(text));
}

void TextControl::SetText(const std::string& text)
{
    m_Text->SetText(text);
}

void TextControl::Refresh()
{
    m_Text->RefreshText();
}

bool TextControl::DoDraw()
{
    if (GetWidth() <= 0 || GetHeight() <= 0)
        return false;
    return Draw();
}

GroupControl::GroupControl(CGUICompositeObject* parent, SubscriptionHostAbs* host, float x, float y,
                           float width, float height, uint32_t colour)
    : CompositeControl(parent, host, x, y, width, height), m_Colour(colour)
{
    // A fully transparent group lets pointer events through, just as DoDraw paints nothing for it.
    SetPassThrough(colour < NoAlpha);
}

std::vector<SubScreenCondition> GroupControl::GetSubScreenConditions() const
{
    std::vector<SubScreenCondition> conditions;
    for (const auto& [tag, invert] : GetVisibilityConditions())
        conditions.push_back({tag, static_cast<uint8_t>(invert ? 1 : 0)});
    return conditions;
}

bool GroupControl::UpdateGeometry(DataModel::DataAbs* changed, bool force)
{
    // Once m_SubScreen is set, the base's geometry update is not run and no change is reported.
    return !m_SubScreen && CompositeControl::UpdateGeometry(changed, force);
}

bool GroupControl::DoDraw()
{
    if (m_Colour < NoAlpha || !NeedsDrawing(*this))
        return false;
    Graphics::DrawRectangle(Rnd::GraphicsFacade::Gfx(), GetAbsRect(), ApplyAlpha(m_Colour), 1.0f);
    return true;
}

DateTimeDisplay::DateTimeDisplay(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                                 const ItemHead& head, Tiller::Utility::DateTime* clock)
    : ItemControl(parent, RectOfHead(head), host, nullptr, head.InputMode() != 0, false, false),
      m_Clock(clock)
{
    SetObjectRect(*this, RectOfHead(head));
    SetAppearanceElement(
        CreateAppearanceElement(this, GetAppearanceSettings(), head.appearanceKind, false));
}

DateTimeDisplay::~DateTimeDisplay()
{
    // Unregisters from the clock, which would otherwise keep a pointer to a destroyed display.
    OnScreenHiddenHook();
}

// Returns true only if the text changed. Equal text, or a state without a text element, causes no
// redraw.
bool DateTimeDisplay::SetStateText(uint32_t state, const std::string& text)
{
    auto* element = dynamic_cast<TextElement*>(GetStateElement(state));
    if (element == nullptr || element->GetText() == text)
        return false;
    element->SetText(text);
    InvalidateArea();
    return true;
}

void DateTimeDisplay::OnScreenShownHook()
{
    // The flag pairs each registration with one removal, even if a hook runs twice in a row.
    if (m_Clock != nullptr && !m_Observing) {
        m_Clock->AddObserver(this);
        m_Observing = true;
    }
}

void DateTimeDisplay::OnScreenHiddenHook()
{
    if (m_Clock != nullptr && m_Observing) {
        m_Clock->RemoveObserver(this);
        m_Observing = false;
    }
}

DateTimeTextAction::DateTimeTextAction(DateTimeDisplay* control, std::string format)
    : m_Control(control), m_Format(std::move(format))
{
    // Fills in the text at once, without waiting for the first run of the action. The qualified
    // call is resolved at compile time, as a virtual call in a constructor would not reach a
    // derived class anyway.
    DateTimeTextAction::Execute();
}

void DateTimeTextAction::Execute()
{
    if (m_Control == nullptr || m_Control->IsInvisible() || m_Control->GetClock() == nullptr)
        return;
    m_Control->SetStateText(0, m_Control->GetClock()->Format(m_Format));
}

} // namespace Controls
