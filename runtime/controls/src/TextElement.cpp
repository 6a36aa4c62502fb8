/*
 * Shows a control's text, taken from a project text, one tag, a composite with embedded tags, or
 * an explicit string that overrides them. The text object is built on first need;
 * EnsureTextObject, ApplyFormat and LoadText call each other, and the keepText flag stops that
 * circle. Binding a tag or composite also subscribes m_Observer at the owner's host, and the
 * matching unbind has to run while the old value or composite is still held by the text object.
 * Draw picks the colours from the format, the owner's colour rule and the shared blink phase.
 */
#include <controls/CompositeText.h>
#include <controls/ControlBase.h>
#include <controls/HalfSecondTicker.h>
#include <controls/SubscriptionHost.h>
#include <controls/TextElement.h>

#include <runner/RunnerGUI.h>

#include <render/GraphicsFacade.h>

#include <tags/TagUsageRegistry.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <kit/GUIObject.h>

namespace Controls {

TextElement::TextElement(ControlBase* owner, Element* bound, const TextFormatRecord& format,
                         bool c8, bool editable)
    : Element(owner, bound, TextKind), m_Format(format), m_C8(c8), m_Editable(editable),
      m_Observer(*this)
{
    // Texts that depend on tags are built at once, so their values are subscribed before the first
    // draw; a project text waits until something needs it.
    if (m_Format.kind == TextFormatRecord::EmbeddedTags ||
        m_Format.kind == TextFormatRecord::TagText)
        EnsureTextObject(false);
}

TextElement::~TextElement()
{
    // Without a text object nothing was ever bound, and UnbindValueText would dereference null.
    // Both releases below reach the host through m_Owner, so the owner must still be alive here.
    if (!m_Text)
        return;
    DetachEmbeddedTags();
    UnbindValueText();
}

// Pass keepText as true when the caller is about to fill in the text itself. LoadText does so,
// which keeps ApplyFormat from calling LoadText a second time.
void TextElement::EnsureTextObject(bool keepText)
{
    if (m_Text)
        return;
    if (m_Editable) {
        m_Text = std::make_unique<EditTextObject>(m_Owner->GetOwner(), std::string(), std::nullopt,
                                                  0.0f, 0.0f, BoundFrameWidth(), m_C8);
    } else {
        // Reset supplies the parent, the insets and the final border, so the 2.0f given here does
        // not last.
        m_Text = std::make_unique<TextObject>(nullptr, std::string(), 0.0f, 0.0f, 2.0f, m_C8);
        m_Text->Reset(m_Owner->GetOwner(), std::string(), 0, 0, BoundFrameWidth());
    }
    // m_Text has to be set by now: without it ApplyFormat would only store the format.
    ApplyFormat(m_Format, keepText);
}

void TextElement::ApplyFormat(const TextFormatRecord& format, bool keepText)
{
    // Stored even when there is no text object yet, because EnsureTextObject later applies
    // m_Format to the new one.
    m_Format = format;
    if (!m_Text)
        return;
    m_Text->SetRotation(m_Format.RotationDegrees());
    m_Text->SetFont(m_Format.fontId);
    // Bits 0-1 hold the horizontal alignment and bits 2-3 the vertical one: 0x06 gives vertical 1
    // and horizontal 2.
    m_Text->SetAlignment((m_Format.alignment >> 2) & 0x03, m_Format.alignment & 0x03);
    if (keepText)
        return;
    // An explicit text survives a change of format; otherwise the text is loaded again for the new
    // kind and id.
    if (m_Explicit)
        m_Text->SetText(m_Shown);
    else
        LoadText();
    // Comes after the text, since TextObject::SetWordWrap refuses to wrap a text in which SetText
    // found a line feed.
    m_Text->SetWordWrap((m_Format.flags & TextFormatRecord::NoWordWrap) == 0);
}

// Returns to the text the format names, ending any explicit text set through SetText.
void TextElement::LoadText()
{
    EnsureTextObject(true);
    m_Text->SetWordWrap((m_Format.flags & TextFormatRecord::NoWordWrap) == 0);
    m_Explicit = false;
    switch (m_Format.kind) {
    case TextFormatRecord::EmbeddedTags:
        BindEmbeddedTags();
        break;
    case TextFormatRecord::TagText:
        BindValueText();
        break;
    default: {
        RunnerGUI* runner = RunnerGUI::Instance();
        m_Text->SetText(runner != nullptr ? runner->GetText(m_Format.textId) : std::string());
        break;
    }
    }
}

void TextElement::BindValueText()
{
    // The old value is released first, while the text object can still say which one it was. For
    // this kind textId is the id of a tag.
    UnbindValueText();
    Tag::Value* value = Tag::ValueManager::Instance()->Find(m_Format.textId);
    // An unknown tag shows nothing.
    m_Text->BindValue(value);
    Observe(value);
}

void TextElement::UnbindValueText()
{
    // Has to precede BindValue(nullptr), after which the observed value would no longer be known.
    StopObserving(m_Text->GetBoundValue());
    m_Text->BindValue(nullptr);
}

void TextElement::BindEmbeddedTags()
{
    EnsureTextObject(true);
    // Reads the composite still held by m_Text, so it must run before SetCompositeText replaces
    // it.
    DetachEmbeddedTags();
    SubscriptionHostAbs* host = m_Owner->GetHost();
    std::shared_ptr<CompositeText> parts =
        host != nullptr ? host->GetTextParts(m_Format.textId) : nullptr;
    // Copied out because parts is moved away below, while the values are still needed for the
    // subscriptions.
    const std::vector<Tag::Value*> values = parts ? parts->GetValues() : std::vector<Tag::Value*>();
    // System values compute their content on demand: the first text shows a current one.
    for (Tag::Value* value : values)
        value->Update();
    m_Text->SetCompositeText(std::move(parts));
    for (Tag::Value* value : values)
        Observe(value);
    // Set even if the host had no parts: the text is then empty, and a later detach finds no
    // composite and only clears the id.
    m_AttachedId = m_Format.textId;
}

void TextElement::DetachEmbeddedTags()
{
    if (!m_AttachedId || !m_Text)
        return;
    // The values observed are those of the text kept, whatever the host answers for the id now.
    if (const std::shared_ptr<CompositeText>& parts = m_Text->GetCompositeText()) {
        for (Tag::Value* value : parts->GetValues())
            StopObserving(value);
    }
    // Makes a second call do nothing. The composite stays in m_Text, so without this its values
    // would be unsubscribed twice.
    m_AttachedId.reset();
}

// Adds one subscription and one usage entry per call, so a value occurring twice in a composite is
// added twice. Each call needs its StopObserving with the same host, or the two registrations no
// longer balance.
void TextElement::Observe(Tag::Value* value)
{
    if (value == nullptr || m_Owner->GetHost() == nullptr)
        return;
    m_Owner->GetHost()->AddSubscription(value, &m_Observer);
    Tag::TagUsageRegistry::Instance().Add(value);
}

void TextElement::StopObserving(Tag::Value* value)
{
    if (value == nullptr || m_Owner->GetHost() == nullptr)
        return;
    Tag::TagUsageRegistry::Instance().Remove(value);
    m_Owner->GetHost()->RemoveSubscription(value, &m_Observer);
}

void TextElement::OnTextValueChanged()
{
    // SetText leaves the subscriptions in place, so changes can still arrive while an explicit
    // text is shown; they must not overwrite it.
    if (!m_Text || m_Explicit || m_Format.kind == TextFormatRecord::ProjectText)
        return;
    if (m_Format.kind == TextFormatRecord::TagText)
        m_Text->RefreshValueText();
    else if (m_Format.kind == TextFormatRecord::EmbeddedTags && m_AttachedId)
        m_Text->RefreshCompositeText();
    m_Owner->GetOwner()->InvalidateArea();
}

// Returns false if there is no text object or an explicit text is shown. Bound texts only read
// their values again and keep their subscriptions; project texts, and embedded tags not yet
// attached, go through LoadText.
bool TextElement::RefreshText()
{
    if (!m_Text || m_Explicit)
        return false;
    if (m_Format.kind == TextFormatRecord::TagText)
        m_Text->RefreshValueText();
    else if (m_Format.kind == TextFormatRecord::EmbeddedTags && m_AttachedId)
        m_Text->RefreshCompositeText();
    else
        LoadText();
    return true;
}

bool TextElement::SetText(const std::string& text)
{
    if (m_Text && text == m_Shown)
        return false;
    EnsureTextObject(true);
    m_Explicit = true;
    m_Shown = text;
    m_Text->SetText(text);
    m_Text->SetWordWrap((m_Format.flags & TextFormatRecord::NoWordWrap) == 0);
    return true;
}

std::string TextElement::GetText() const
{
    return m_Text ? m_Text->GetText().ToUtf8() : std::string();
}

bool TextElement::HasText() const
{
    // Tag kinds count as having text even if their values are empty at the moment.
    if (m_Format.kind != TextFormatRecord::ProjectText)
        return true;
    RunnerGUI* runner = RunnerGUI::Instance();
    return runner != nullptr && !runner->GetText(m_Format.textId).empty();
}

void TextElement::PrepareText()
{
    EnsureTextObject(false);
    m_Text->PrepareLines();
}

bool TextElement::SetCaretAtPoint(float x, float y)
{
    if (!m_Text)
        return false;
    const CGUIObject* object = m_Owner->GetOwner();
    uint32_t line = 0;
    uint32_t column = 0;
    // HitTest wants coordinates relative to the text: x 120 with the owner at 100 and the text at
    // 2 inside it becomes 18. A plain TextObject never reports a hit, so only editable texts get a
    // caret here.
    if (!m_Text->HitTest(x - object->GetAbsXPos() - m_Text->GetRelXPos(),
                         y - object->GetAbsYPos() - m_Text->GetRelYPos(), line, column))
        return false;
    m_Text->SetCaret(line, column);
    return true;
}

bool TextElement::SetCaret(uint32_t line, uint32_t column)
{
    if (!m_Text)
        return false;
    m_Text->SetCaret(line, column);
    return true;
}

void TextElement::Activate()
{
    if (m_Format.flags & (TextFormatRecord::TextBlinks | TextFormatRecord::BackgroundBlinks))
        HalfSecondTicker::Shared().Add(m_Owner->GetOwner());
}

bool TextElement::Draw()
{
    EnsureTextObject(false);
    const float frame = BoundFrameWidth();
    const CGUIRect rect = InnerRect();
    PressedDimming dimming(*this);
    const bool phase = HalfSecondTicker::Shared().GetPhase();
    const uint16_t flags = m_Format.flags;
    bool drawn = false;
    if ((flags & TextFormatRecord::NoBackground) == 0) {
        uint32_t background = m_Format.background;
        // An active colour rule takes precedence over the blinking background.
        if (m_Owner->IsColourRuleActive())
            background = m_Owner->GetRuleParameter();
        else if (phase && (flags & TextFormatRecord::BackgroundBlinks))
            background = m_Format.secondBackground;
        Graphics::DrawRectangle(Rnd::GraphicsFacade::Gfx(), rect, ApplyElementAlpha(background),
                                1.0f);
        drawn = true;
    }
    uint32_t colour = m_Format.textColour;
    // With no background there is no colour to blink to, so the text is left out for one phase.
    // With one, the text takes the format's background colour instead.
    if ((flags & TextFormatRecord::NoBackground) && (flags & TextFormatRecord::TextBlinks)) {
        if (phase)
            return drawn;
    } else if (phase && (flags & TextFormatRecord::TextBlinks)) {
        colour = m_Format.background;
    }
    colour = ApplyElementAlpha(colour);
    // Drawn at once with this colour: a redraw asked for here would only repeat this one.
    m_Text->UseTextColors(CGUIText::Colors{colour, colour, colour, colour});
    // The layout is computed from the parent's size, so a mismatch with the current rectangle asks
    // for a new one before drawing.
    if (m_Text->GetWidth() != rect.GetWidth() || m_Text->GetHeight() != rect.GetHeight())
        m_Text->SetInsets(0, 0, frame);
    m_Text->Draw();
    return true;
}

} // namespace Controls
