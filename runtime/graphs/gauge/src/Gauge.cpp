/*
 * Builds a gauge from its record and keeps it in step with its tag, its limits and its size.
 * GaugeFactory::Create picks the TypedGauge that matches the tag's data type, then runs Appearance
 * and Build in that order, because the layout needs the frame width and must know whether the
 * background failed. GaugeBase fixes the order of the steps and places the parts, while TypedGauge
 * supplies what depends on the number type: scale, needle angle, range angles, ticks and labels.
 * Both work on the shared m_Layout, whose input they fill and whose centre, radii and flags they
 * read. Afterwards a new size leads to Relayout, and OnValueChanged decides whether a change needs
 * that too or only touches single parts.
 */
#include <gauge/Gauge.h>

#include <controls/AppearanceElement.h>
#include <controls/BorderElement.h>
#include <controls/ControlServices.h>
#include <controls/LimitBindings.h>
#include <controls/Shapes.h>
#include <controls/SmallControls.h>
#include <controls/StateButton.h>
#include <controls/TextElement.h>

#include <render/GraphicsFacade.h>
#include <tags/ValueManager.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace Controls {

namespace {

constexpr uint32_t FrameAlternative = 0xFFC0C0C0u;
constexpr uint16_t DisplayOnlyItemType = 1004;
// Two points per tick must fit one primitive.
constexpr uint32_t MostTicks = 0x7FFF;

// The half side equals the radius of the circle that fills the box: centre (100, 80) and half 30
// give the corners (70, 50) and (130, 110).
CGUIRect Square(const Rnd::Point& centre, float half)
{
    return CGUIRect(centre.x - half, centre.y - half, centre.x + half, centre.y + half);
}

// The two flags are equal exactly when the object is in the wrong state, so SetInvisible runs only
// on a real change and repeated refreshes cost nothing. A null object is accepted.
void Show(CGUIObject* object, bool shown)
{
    if (object != nullptr && object->IsInvisible() == shown)
        object->SetInvisible(!shown);
}

// Value text label position by record byte 130.
uint8_t ValueLabelPosition(uint8_t code)
{
    // Codes 2 and 3 map to 2 and 1. Code 1 has no case of its own and ends at 4 together with the
    // unknown codes.
    switch (code) {
    case 0:
        return 0;
    case 2:
        return 2;
    case 3:
        return 1;
    default:
        return 4;
    }
}

// One per pixel of arc length, and what a primitive holds.
uint32_t CountLimit(float radius, float sweep)
{
    // Radius times radians is the arc length: radius 100 and a sweep of 4.712 (270 degrees) give
    // 471.2, hence a limit of 472.
    const float length = radius * sweep;
    // Written as a negated comparison so that NaN is caught as well as a negative length.
    if (!(length >= 0) || !std::isfinite(length))
        return 0;
    // The length is capped before the cast because converting a float beyond the range of uint32_t
    // is undefined. The added 1 still allows one tick on an arc of length 0.
    return std::min<uint32_t>(MostTicks, static_cast<uint32_t>(std::min(length, 1e6f)) + 1);
}

} // namespace

// Copies only what the record states directly. Text sizes, hub radius and longest tick follow in
// Build, since measuring depends on the derived class, which does not exist yet while this
// constructor runs.
GaugeBase::GaugeBase(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                     const Tag::FormatTable* formats, const ItemHead& head,
                     const GaugeRecord& record, const GaugeLooks& looks)
    : CompositeControl(parent, host, RectOfHead(head)), m_Record(record), m_Formats(formats),
      m_LabelFormat(looks.labelFormat), m_ValueTextFormat(looks.valueTextFormat)
{
    GaugeLayoutInput& in = m_Layout.input;
    in.needleWidth = record.needle.width;
    in.needleLengthOffset = record.needle.lengthOffset;
    in.scaleArcWidth = record.scaleArcWidth;
    const bool anyRange = std::any_of(record.rangeShown.begin(), record.rangeShown.end(),
                                      [](bool shown) { return shown; });
    // The three range arcs share one width, and it counts as 0 for the layout when none of them is
    // shown.
    in.rangeArcWidth = anyRange ? record.rangeWidth : 0;
    in.labelDistance = record.labelDistance;
    // 0xFF tells the layout that there is no value text, whatever position the record holds.
    in.valueTextPosition = record.valueTextShown ? record.valueTextPosition : 0xFF;
    in.ticksInside = !record.ticksOutside;
    in.rangesInside = !record.rangesOutside;
    in.labelsInside = !record.labelsOutside;
}

GaugeBase::~GaugeBase() = default;

// Only a borrowed handle refers to a tag that can change. An owned constant yields null, so it
// never matches the data reported to OnValueChanged.
const DataModel::DataAbs* GaugeBase::TagData(const Tag::Value::OwnedPtr& handle)
{
    return handle.IsBorrowed() ? handle->GetData() : nullptr;
}

float GaugeBase::FrameWidth() const
{
    const Element* appearance = GetAppearanceElement();
    return appearance != nullptr ? appearance->GetFrameWidth() : 0.0f;
}

// Must run before Build: it supplies the element that FrameWidth reads and sets
// m_BackgroundFailed, which makes Build skip the layout. An exception ends here and leaves a gauge
// with hidden parts instead of none at all.
void GaugeBase::Appearance(const ItemHead& head, const GaugeLooks& looks)
{
    try {
        auto appearance =
            CreateAppearanceElement(this, GetAppearanceSettings(), head.appearanceKind, false);
        // Taken before the move, which empties the unique_ptr; the BorderElement below still needs
        // the element.
        Element* bound = appearance.get();
        SetAppearanceElement(std::move(appearance));
        std::unique_ptr<Element> background =
            looks.picture ? looks.picture(*this)
                          : std::make_unique<BorderElement>(this, bound, m_Record.frameColour,
                                                            FrameAlternative, false);
        SetStateSize(1);
        AddStateElement(std::move(background));
        SelectState(0);
    } catch (const std::exception&) {
        // Without its background the gauge cannot know its frame: every part stays hidden.
        m_BackgroundFailed = true;
        m_Layout.fitFailed = true;
    }
}

// Grows width and height to cover the text that the number would show. Callers pass the same pair
// for several numbers, so the final width and height can come from different texts.
void GaugeBase::Extend(float& width, float& height, FontResource_t font, uint8_t kind,
                       uint16_t entry, uint8_t labelPosition, Tag::Value::OwnedPtr number) const
{
    Tag::ValueFormatter formatter(std::move(number), kind, m_Formats, entry, labelPosition);
    const std::string text = formatter.GetTextWithLabel();
    float w = 0;
    float h = 0;
    // Without an installed graphics facade the extent stays 0 by 0 and the caller's sizes do not
    // change.
    if (Rnd::GraphicsFacade::IsInstalled())
        Rnd::GraphicsFacade::Fnt().GetTextExtent(text, w, h, font);
    width = std::max(width, w);
    height = std::max(height, h);
}

// Creates the parts once. Everything measured goes into m_Layout.input first, then the layout
// yields centre and radii, and the parts are created from those.
void GaugeBase::Build()
{
    GaugeLayoutInput& in = m_Layout.input;
    // The shift halves the diameter in whole pixels, so a size of 15 gives a radius of 7.
    in.hubRadius = static_cast<float>(m_Record.hub.size >> 1);
    if (m_Record.labelsShown) {
        // This formatter works on a value of its own, which BuildLabels overwrites for each label
        // in turn. The one for the value text below borrows the tag itself.
        m_LabelFormatter = std::make_unique<Tag::ValueFormatter>(
            NewLabelValue(), LabelFormatKind(), m_Formats, m_Record.formatEntry, 0);
        in.hasLabels = true;
    }
    if (m_Record.valueTextShown) {
        // Has to be set before MeasureValueText, which passes it on so that the label is part of
        // the measured text.
        m_ValueLabelPosition = ValueLabelPosition(m_Record.valueTextLabel);
        m_ValueFormatter =
            std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr::Borrow(m_Tag), 0, m_Formats,
                                                  m_Record.formatEntry, m_ValueLabelPosition);
    }
    MeasureLabels();
    MeasureValueText();
    float longest = 0;
    for (const auto& set : m_Record.ticks)
        if (set.shown)
            longest = std::max(longest, static_cast<float>(set.length));
    in.largestTickLength = longest;
    m_Layout.SetAngles(m_Record.startAngle, m_Record.sweepAngle, m_Record.direction);
    m_Layout.ComputeMargins(GaugeNeedle::NeedleType(m_Record.needle.type));
    if (!m_BackgroundFailed)
        m_Layout.Layout(FrameWidth(), GetWidth(), GetHeight());

    for (size_t i = 0; i < 3; ++i) {
        // All three arcs are created even if the record hides some; a hidden one gets line width
        // 0. UpdateRanges can then treat them alike, and hiding one does not shift its neighbours.
        auto* arc =
            new EllipseShape(this, GetHost(), Square(m_Layout.centre, m_Layout.radii.rangeArc));
        arc->Style().lineColour = m_Record.rangeColours[i];
        arc->SetLineWidth(m_Record.rangeShown[i] ? in.rangeArcWidth : 0.0f);
        m_RangeArcs[i] = arc;
    }
    UpdateRanges();
    m_ScaleArc =
        new EllipseShape(this, GetHost(), Square(m_Layout.centre, m_Layout.radii.scaleArc));
    m_ScaleArc->Style().lineColour = m_Record.scaleArcColour;
    m_ScaleArc->SetLineWidth(m_Record.scaleArcShown ? m_Record.scaleArcWidth : 0.0f);
    // The record's start as it is; a sweep beyond a full circle draws the full circle, and one
    // that is no number nothing.
    const float start = std::isfinite(m_Record.startAngle) ? m_Record.startAngle : 0.0f;
    const float sweep =
        std::isfinite(m_Record.sweepAngle) ? std::clamp(m_Record.sweepAngle, 0.0f, 360.0f) : 0.0f;
    // The end angle is not wrapped: a start of 135 and a sweep of 270 run to 405 degrees.
    m_ScaleArc->SetAngles(start * DegreesToRadians, (start + sweep) * DegreesToRadians);
    for (const auto& set : m_Record.ticks) {
        if (!set.shown)
            continue;
        // The box covering the whole gauge is a starting value; DrawTicks replaces it with a
        // tighter one when the ticks can be shown. A set that is not shown gets no list, so an
        // index into m_TickSets is not an index into m_Record.ticks.
        auto* lines = new LineList(this, GetHost(), 0, 0, GetWidth(), GetHeight());
        lines->colour = set.colour;
        lines->lineWidth = set.width;
        m_TickSets.push_back({lines, static_cast<float>(set.length), set.step});
    }
    DrawAllTicks();
    const float length = m_Layout.radii.needle;
    m_Needle =
        new GaugeNeedle(this, Square(m_Layout.centre, length), m_Record.hub, m_Record.needle);
    m_Needle->SetLength(length);
    // The offset counts from the corner of the needle's square, whose half side is the length.
    // With the centre at (100, 100) and length 80 the corner is (20, 20), and adding 80 leads back
    // to the pivot.
    m_Needle->SetOffset(length, length);
    if (m_ValueFormatter) {
        // A display-only state button: one text per range of the tag's limits, all in the value
        // text's format; it follows the tag through its own binding.
        const Rnd::Point origin = m_Layout.ValueTextOrigin();
        // The item head takes 16-bit coordinates, so the origin is limited to that range before
        // the cast. PlaceValueText at the end of Build sets the box again with its fractions if
        // the parts are visible.
        const auto x = static_cast<int16_t>(std::clamp(origin.x, -32768.0f, 32767.0f));
        const auto y = static_cast<int16_t>(std::clamp(origin.y, -32768.0f, 32767.0f));
        ItemHead head = ItemHead::FromRect(
            x, y, static_cast<int16_t>(x + static_cast<int16_t>(in.valueTextWidth)),
            static_cast<int16_t>(y + static_cast<int16_t>(in.valueTextHeight)), 2, 0);
        head.itemType = DisplayOnlyItemType;
        // The formatter moves into the button, so m_ValueFormatter is empty from here on. Later
        // code has to test m_ValueText or the record's valueTextShown instead.
        auto button = CreateStateButton(this, GetHost(), head, std::move(m_ValueFormatter));
        if (button) {
            button->SetStateSize(1);
            for (int state = 0; state < 3; ++state)
                button->AddStateElement(
                    std::make_unique<TextElement>(button.get(), nullptr, m_ValueTextFormat));
            button->SetValueChangeAction(std::make_unique<RedrawAction>(button.get()));
            m_ValueText = button.release();
        }
    }
    BuildLabels();
    UpdateNeedle();
    // The parts that Build places without looking at the layout follow its flags from here.
    PlaceScaleArc();
    if (m_ValueText)
        PlaceValueText();
    // Set last, so that a change of size or value arriving during the build cannot make Relayout
    // work on parts that do not exist yet.
    m_Built = true;
}

// Recomputes the layout and moves the existing parts; only labels may be created or deleted. Each
// Place step comes before the Update step of the same part, because placing can only hide the
// range arcs and the needle while updating also shows them again.
void GaugeBase::Relayout()
{
    if (!m_Built)
        return;
    ++m_Relayouts;
    m_Layout.ComputeMargins(m_Needle ? m_Needle->GetType() : 0);
    MeasureLabels();
    MeasureValueText();
    // A failed background is permanent, so the flag is set again on each pass and Layout, which
    // needs the frame, is not run.
    if (m_BackgroundFailed)
        m_Layout.fitFailed = true;
    else
        m_Layout.Layout(FrameWidth(), GetWidth(), GetHeight());
    PlaceRangeArcs();
    UpdateRanges();
    DrawAllTicks();
    PlaceScaleArc();
    BuildLabels();
    PlaceNeedle();
    UpdateNeedle();
    if (m_ValueText)
        PlaceValueText();
}

void GaugeBase::SetWidth(eC_Value width)
{
    if (width == GetWidth())
        return;
    // The base class stores the width first, since Relayout reads it back through GetWidth. An
    // equal width returns early and saves the whole layout.
    CompositeControl::SetWidth(width);
    Relayout();
}

void GaugeBase::SetHeight(eC_Value height)
{
    if (height == GetHeight())
        return;
    // Same order as in SetWidth: store first, then lay out from the stored height.
    CompositeControl::SetHeight(height);
    Relayout();
}

void GaugeBase::DrawAllTicks()
{
    for (size_t i = 0; i < m_TickSets.size(); ++i)
        DrawTicks(i);
}

// Moves the arcs or hides them, but does not make a hidden one visible. That is left to
// UpdateRanges, which also checks the limits and has to follow.
void GaugeBase::PlaceRangeArcs()
{
    for (EllipseShape* arc : m_RangeArcs) {
        if (arc == nullptr)
            continue;
        if (m_Layout.PartsHidden()) {
            Show(arc, false);
            continue;
        }
        arc->SetRect(Square(m_Layout.centre, m_Layout.radii.rangeArc));
    }
}

void GaugeBase::UpdateRanges()
{
    // Limits that do not overlap the scale hide all three arcs, not just the one concerned.
    const bool hidden = m_Layout.PartsHidden() || !AreRangesValid();
    if (hidden) {
        for (EllipseShape* arc : m_RangeArcs)
            Show(arc, false);
        return;
    }
    // Neighbouring spans share an angle, so the arcs join without a gap. For a scale of 0 to 100,
    // limits 20 and 80 and 270 degrees clockwise from 225, the angles are 225, 171, 9 and -45
    // degrees (held in radians). Clockwise angles fall, so the first arc is set as 171 to 225.
    const GaugeRangeAngles<double> a = GetRangeAngles();
    const std::array<std::pair<float, float>, 3> spans{{{a.a0, a.a1}, {a.a1, a.a2}, {a.a2, a.a3}}};
    for (size_t i = 0; i < 3; ++i) {
        EllipseShape* arc = m_RangeArcs[i];
        if (arc == nullptr)
            continue;
        const auto [first, second] = spans[i];
        // An arc runs counter-clockwise from its start to its end.
        if (m_Layout.angles.direction)
            arc->SetAngles(first, second);
        else
            arc->SetAngles(second, first);
        Show(arc, true);
    }
}

// Asks only for a failed fit, unlike the other parts, which follow PartsHidden. The arc comes back
// by itself once a later layout fits.
void GaugeBase::PlaceScaleArc()
{
    if (m_ScaleArc == nullptr)
        return;
    if (m_Layout.fitFailed) {
        Show(m_ScaleArc, false);
        return;
    }
    Show(m_ScaleArc, true);
    m_ScaleArc->SetRect(Square(m_Layout.centre, m_Layout.radii.scaleArc));
}

void GaugeBase::PlaceNeedle()
{
    if (m_Needle == nullptr)
        return;
    if (m_Layout.PartsHidden()) {
        Show(m_Needle, false);
        return;
    }
    // The length serves as polygon length, as pivot offset and as half side of the square. All
    // three must change together or the needle turns about a point beside the centre.
    const float length = m_Layout.radii.needle;
    m_Needle->SetLength(length);
    m_Needle->SetOffset(length, length);
    SetObjectRect(*m_Needle, Square(m_Layout.centre, length));
}

// Decides whether the needle is visible and where it points. A minimum above the maximum hides it,
// since no angle would be meaningful; the next valid scale shows it again.
void GaugeBase::UpdateNeedle()
{
    if (m_Needle == nullptr)
        return;
    if (m_Layout.PartsHidden() || !IsScaleValid()) {
        Show(m_Needle, false);
        return;
    }
    Show(m_Needle, true);
    m_Needle->SetRotation(GetNeedleAngle());
}

void GaugeBase::PlaceValueText()
{
    if (m_ValueText == nullptr)
        return;
    if (m_Layout.PartsHidden()) {
        Show(m_ValueText, false);
        return;
    }
    Show(m_ValueText, true);
    const Rnd::Point origin = m_Layout.ValueTextOrigin();
    SetObjectRect(*m_ValueText,
                  CGUIRect::FromSize(origin.x, origin.y, m_Layout.input.valueTextWidth,
                                     m_Layout.input.valueTextHeight));
    // Texts and state are refreshed after the box is set, so they are brought up to date for the
    // new place and size.
    m_ValueText->RefreshTexts();
    UpdateValueText();
}

void GaugeBase::UpdateValueText()
{
    if (m_ValueText != nullptr)
        m_ValueText->UpdateState();
}

// Works from the widest effect to the narrowest: a geometry change lays out everything, new limits
// may change the room for labels, and otherwise only the parts that depend on the changed data are
// updated.
void GaugeBase::OnValueChanged(DataModel::DataAbs* changed)
{
    if (UpdateGeometry(changed, false)) {
        Relayout();
        return;
    }
    // Data objects are compared by address. The null check matters because TagData returns null
    // for a constant limit, which would otherwise match a null change.
    const bool limitHandle =
        changed != nullptr && (changed == TagData(m_Maximum) || changed == TagData(m_Minimum));
    // A new limit can need wider text, as when the maximum goes from 99 to 1000. With labels
    // outside, a different width leads to a full layout, which already covers all the updates
    // below.
    if (m_LabelFormatter && !m_Layout.input.labelsInside && limitHandle) {
        const float before = m_Layout.input.labelWidth;
        MeasureLabels();
        if (m_Layout.input.labelWidth != before) {
            Relayout();
            InvalidateArea();
            return;
        }
    }
    UpdateVisibility(changed, false);
    UpdateRules(changed, false);
    // Nothing is visible to update after a failed fit. Visibility and rules come before this test
    // because they apply to the gauge as a whole.
    if (m_Layout.fitFailed)
        return;
    // Does not return here, because the same tag may also serve as a limit and then needs the
    // updates below.
    if (m_Tag != nullptr && changed == m_Tag->GetData())
        UpdateNeedle();
    // Each value's place on the arc depends on both ends of the scale, so a new minimum or maximum
    // moves needle, ticks, range arcs and labels together.
    if (limitHandle) {
        UpdateNeedle();
        DrawAllTicks();
        UpdateRanges();
        BuildLabels();
        return;
    }
    // The high and low limits only divide the scale into ranges, so needle, ticks and labels can
    // stay.
    if (IsLimitTagData(changed))
        UpdateRanges();
}

template <class T>
TypedGauge<T>::TypedGauge(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                          const Tag::FormatTable* formats, const ItemHead& head,
                          const GaugeRecord& record, const GaugeLooks& looks)
    : GaugeBase(parent, host, formats, head, record, looks)
{
    // Bind has to come first: with OwnLimits set, SetUpLimits reads the limits from the tag found
    // here.
    Bind();
    SetUpLimits();
}

// Undoes the attachments. The limit tags come first, as they are reached through the gauge's own
// tag; owned constants were never attached and are skipped.
template <class T> TypedGauge<T>::~TypedGauge()
{
    if (auto* tag = Typed()) {
        const auto& limits = tag->GetLimits();
        for (const auto* entry : {&limits.highLimit, &limits.lowLimit})
            if (entry->isValue && entry->value != nullptr)
                DetachTag(const_cast<Tag::NumericValue<T>*>(entry->value));
    }
    for (Tag::Value::OwnedPtr* handle : {&m_Minimum, &m_Maximum})
        if (handle->IsBorrowed())
            DetachTag(handle->Get());
    DetachTag(m_Tag);
}

template <class T> void TypedGauge<T>::Bind()
{
    // The cast gives null for an unknown tag and also for a tag of another number type. The gauge
    // then has no value: its ranges count as invalid and the needle angle is the base angle.
    m_Tag = dynamic_cast<Tag::NumericValue<T>*>(Tag::ValueManager::Instance()->Find(m_Record.tag));
    if (m_Tag == nullptr)
        return;
    AttachTag(m_Tag);
    const auto& limits = Typed()->GetLimits();
    // Limits given by tags are attached as well, since OnValueChanged redraws the range arcs when
    // their data changes. Constant entries have nothing to follow.
    for (const auto* entry : {&limits.highLimit, &limits.lowLimit})
        if (entry->isValue && entry->value != nullptr)
            AttachTag(const_cast<Tag::NumericValue<T>*>(entry->value));
}

template <class T> bool TypedGauge<T>::IsLimitTagData(const DataModel::DataAbs* changed) const
{
    const auto* tag = Typed();
    if (tag == nullptr || changed == nullptr)
        return false;
    const auto& limits = tag->GetLimits();
    for (const auto* entry : {&limits.highLimit, &limits.lowLimit})
        if (entry->isValue && entry->value != nullptr && entry->value->GetData() == changed)
            return true;
    return false;
}

// Takes minimum and maximum either from the tag's own limits or from the record. Each handle ends
// up borrowing a tag or owning a constant, and the measuring code and the destructor rely on that
// difference.
template <class T> void TypedGauge<T>::SetUpLimits()
{
    const uint8_t flags = m_Record.limitFlags;
    if ((flags & GaugeRecord::OwnLimits) != 0) {
        const auto* tag = Typed();
        // Both handles stay empty here; Scale reports that as false, which hides needle and ticks.
        if (tag == nullptr)
            return;
        const auto take = [&](const Tag::LimitEntry<T>& entry, Tag::Value::OwnedPtr& handle) {
            if (entry.isValue && entry.value != nullptr)
                BindLimitTag(*this, handle, const_cast<Tag::NumericValue<T>*>(entry.value));
            else
                handle = Tag::Value::Create<T>(entry.constant);
        };
        take(tag->GetLimits().maximum, m_Maximum);
        take(tag->GetLimits().minimum, m_Minimum);
        return;
    }
    // The 32-bit field is a tag number or the constant itself. For a float gauge its bits are
    // reinterpreted, so 0x3F800000 is 1.0. For an integer gauge 0xFFFFFFFF is 4294967295 with the
    // unsigned flag and -1 without it.
    const auto set = [&](Tag::Value::OwnedPtr& handle, uint32_t field, bool isTag,
                         bool isUnsigned) {
        // A tag that is not found leaves null while isTag stays true, so SetGaugeLimit can tell
        // this case from a plain constant.
        Tag::Value* tag = isTag ? Tag::ValueManager::Instance()->Find(field) : nullptr;
        if constexpr (std::is_floating_point_v<T>)
            SetGaugeLimit(*this, handle, GaugeConstant::Float, std::bit_cast<float>(field), tag,
                          isTag);
        else if (isUnsigned)
            SetGaugeLimit(*this, handle, GaugeConstant::UInt32, field, tag, isTag);
        else
            SetGaugeLimit(*this, handle, GaugeConstant::Int32, static_cast<int32_t>(field), tag,
                          isTag);
    };
    set(m_Maximum, m_Record.maximum, flags & GaugeRecord::MaximumIsTag,
        flags & GaugeRecord::MaximumUnsigned);
    set(m_Minimum, m_Record.minimum, flags & GaugeRecord::MinimumIsTag,
        flags & GaugeRecord::MinimumUnsigned);
}

template <class T> typename TypedGauge<T>::Arithmetic TypedGauge<T>::Read(const Tag::Value& value)
{
    // A float holds whole numbers exactly only up to 16777216, so 16777217 would already be
    // rounded; double represents each 32-bit integer exactly.
    if constexpr (std::is_same_v<Arithmetic, double>)
        return value.AsDouble();
    else
        return value.AsFloat();
}

// Collects the current limits and the layout's angles afresh on each call, so no copy can become
// stale. The result is false without both limits or with NaN, which the comparison in
// GaugeScale::IsScaleValid would let through.
template <class T> bool TypedGauge<T>::Scale(GaugeScale<Arithmetic>& scale) const
{
    if (!m_Minimum || !m_Maximum)
        return false;
    scale.minimum = Read(*m_Minimum);
    scale.maximum = Read(*m_Maximum);
    scale.baseAngle = m_Layout.BaseAngle();
    scale.direction = m_Layout.DirectionSign();
    scale.sweep = m_Layout.angles.sweepRadians;
    return !std::isnan(scale.minimum) && !std::isnan(scale.maximum);
}

template <class T> bool TypedGauge<T>::IsScaleValid() const
{
    GaugeScale<Arithmetic> scale;
    // Equal limits count as valid; the factor is then 0 and the needle rests at the base angle.
    return Scale(scale) && scale.IsScaleValid();
}

template <class T> float TypedGauge<T>::GetNeedleAngle() const
{
    GaugeScale<Arithmetic> scale;
    if (!Scale(scale) || m_Tag == nullptr)
        return m_Layout.BaseAngle();
    // The value is held within the scale, so 120 on a scale of 0 to 100 points at the maximum.
    return scale.NeedleAngle(Read(*m_Tag));
}

template <class T> bool TypedGauge<T>::AreRangesValid() const
{
    GaugeScale<Arithmetic> scale;
    const auto* tag = Typed();
    if (!Scale(scale) || tag == nullptr)
        return false;
    // The limits are cut to the scale before they are compared. On a scale of 0 to 100, limits 20
    // and 80 are valid, while 120 and 150 become 120 and 100 and are not.
    return scale.AreRangesValid(static_cast<Arithmetic>(tag->GetLowLimit()),
                                static_cast<Arithmetic>(tag->GetHighLimit()));
}

template <class T> GaugeRangeAngles<double> TypedGauge<T>::GetRangeAngles() const
{
    GaugeScale<Arithmetic> scale;
    const auto* tag = Typed();
    if (!Scale(scale) || tag == nullptr)
        return {};
    const auto a = scale.RangeAngles(static_cast<Arithmetic>(tag->GetLowLimit()),
                                     static_cast<Arithmetic>(tag->GetHighLimit()));
    // Repacked into one fixed type so that GaugeBase can call this without knowing T.
    return {a.a0, a.a1, a.a2, a.a3};
}

template <class T>
GaugeTicks<typename TypedGauge<T>::Arithmetic> TypedGauge<T>::ComputeTicks(Arithmetic step,
                                                                           float radius) const
{
    GaugeScale<Arithmetic> scale;
    if (!Scale(scale))
        return {};
    // The radius only caps the number of ticks. With a minimum of 10, a maximum of 100 and a step
    // of 25, the first tick is at 25 and four follow from the steps: 25, 50, 75 and 100.
    return scale.ComputeTicks(step, CountLimit(radius, m_Layout.angles.sweepRadians));
}

template <class T> void TypedGauge<T>::DrawTicks(size_t index)
{
    const TickSetEntry& set = m_TickSets[index];
    LineList& lines = *set.lines;
    if (m_Layout.PartsHidden() || !IsScaleValid()) {
        Show(&lines, false);
        return;
    }
    Show(&lines, true);
    const GaugeLayout& l = m_Layout;
    const float base = l.radii.tickBase;
    const bool inside = l.input.ticksInside;
    // With a base of 100 and a length of 10, inside ticks run from 90 to 100 and outside ticks
    // from 100 to 110.
    const float inner = base - (inside ? set.length : 0.0f);
    const float outer = inside ? base : base + set.length;
    float widest = 0;
    for (const auto& record : m_Record.ticks)
        if (record.shown)
            widest = std::max(widest, static_cast<float>(record.width));
    // The margin uses the longest tick and the widest line of all shown sets, so each set gets
    // enough room and the inner ends of the ticks stay inside the box.
    const float m = l.input.largestTickLength + widest;
    const float cx = l.centre.x;
    const float cy = l.centre.y;
    // Encloses only the part of the circle that the sweep reaches. The sine is subtracted because
    // angles run counter-clockwise while y grows downwards.
    const CGUIRect rect(cx + outer * l.leftmost.cos - m, cy - outer * l.topmost.sin - m,
                        cx + outer * l.rightmost.cos + m, cy - outer * l.bottommost.sin + m);
    SetObjectRect(lines, rect);
    const auto ticks = ComputeTicks(static_cast<Arithmetic>(set.step), base);
    // AddLine expects the list's own coordinates, so the centre is taken relative to the corner of
    // the box just set.
    const float lx = cx - rect.GetX1();
    const float ly = cy - rect.GetY1();
    lines.Clear();
    lines.Reserve(ticks.count);
    float a = ticks.firstAngle;
    for (uint32_t i = 0; i < ticks.count; ++i, a += ticks.angleStep) {
        const float c = std::cos(a);
        const float s = std::sin(a);
        lines.AddLine(lx + inner * c, ly - inner * s, lx + outer * c, ly - outer * s);
    }
}

// The type follows Arithmetic, so BuildLabels can store its running value without losing
// precision.
template <class T> Tag::Value::OwnedPtr TypedGauge<T>::NewLabelValue() const
{
    if constexpr (std::is_same_v<Arithmetic, double>)
        return Tag::NewInternalDouble(0.0);
    else
        return Tag::Value::Create<float>(0.0f);
}

// Keeps label i at tick i. Existing controls are reused, surplus ones are deleted from the end and
// missing ones appended, so a changed limit does not rebuild the whole set.
template <class T> void TypedGauge<T>::BuildLabels()
{
    if (!m_LabelFormatter)
        return;
    if (m_Layout.PartsHidden() || !IsScaleValid()) {
        // Labels are deleted here, not hidden; the next valid pass creates them again from an
        // empty list.
        for (TextControl* label : m_Labels)
            delete label;
        m_Labels.clear();
        return;
    }
    const GaugeLayout& l = m_Layout;
    // Uses the label radius, not the tick base, so the cap on the count can differ from that of
    // the tick marks.
    const auto ticks = ComputeTicks(static_cast<Arithmetic>(m_Record.labelStep), l.radii.label);
    while (m_Labels.size() > ticks.count) {
        delete m_Labels.back();
        m_Labels.pop_back();
    }
    m_Labels.reserve(ticks.count);
    float a = ticks.firstAngle;
    Arithmetic v = ticks.firstValue;
    const bool outside = !l.input.labelsInside;
    for (size_t i = 0; i < ticks.count; ++i) {
        const float c = std::cos(a);
        const float s = std::sin(a);
        // Adding 0.5 and cutting the fraction rounds a positive coordinate to the nearest pixel:
        // 120.6 becomes 121. The clamp keeps the cast within the range of int32_t.
        const auto x = static_cast<float>(
            static_cast<int32_t>(std::clamp(l.centre.x + l.radii.label * c + 0.5f, -1e9f, 1e9f)));
        const auto y = static_cast<float>(
            static_cast<int32_t>(std::clamp(l.centre.y - l.radii.label * s + 0.5f, -1e9f, 1e9f)));
        // One formatter serves all labels, so the value has to be set immediately before its text
        // is read.
        m_LabelFormatter->GetValue()->Set(v);
        const std::string text = m_LabelFormatter->GetText();
        float w = 0;
        float h = 0;
        if (Rnd::GraphicsFacade::IsInstalled())
            Rnd::GraphicsFacade::Fnt().GetTextExtent(text, w, h, m_LabelFormat.fontId);
        // The box reaches away from the centre outside and towards it inside; it overlaps the
        // anchor by half the text height.
        const bool toRight = (outside && c > 0) || (!outside && c < 0);
        // With x 200, width 40 and height 12 the box spans 194 to 234 to the right, or 166 to 206
        // to the left. A label straight above or below the centre with a cosine of exactly 0 takes
        // the left form.
        const float left = toRight ? x - h / 2 : x - w + h / 2;
        const CGUIRect box = CGUIRect::FromSize(left, y - h / 2, w, h);
        if (i >= m_Labels.size()) {
            auto* label = new TextControl(this, box, m_LabelFormat);
            m_Labels.push_back(label);
        } else {
            SetObjectRect(*m_Labels[i], box);
        }
        m_Labels[i]->SetText(text);
        a += ticks.angleStep;
        v += static_cast<Arithmetic>(m_Record.labelStep);
    }
    InvalidateArea();
}

namespace {

// Makes an owned copy for the formatter, so measuring never touches the live limit. Integers go
// through int64_t, which holds each narrower type, signed or unsigned.
Tag::Value::OwnedPtr NumberOf(const Tag::Value& value)
{
    if (value.IsFloatingPoint())
        return Tag::Value::Create<float>(value.AsFloat());
    return Tag::Value::Create<int64_t>(value.AsInt64());
}

// The limit entries of a tag of type U in that type; a limit tag stands for the type's extreme.
template <class U> bool LimitNumbers(const Tag::Value& tag, std::vector<Tag::Value::OwnedPtr>& out)
{
    const auto* typed = dynamic_cast<const Tag::NumericValue<U>*>(&tag);
    // A failed cast only means another type; false lets AddLimitsOf try the next one.
    if (typed == nullptr)
        return false;
    const auto& limits = typed->GetLimits();
    // A double tag uses the float maximum as well, because the number is stored as a float below.
    const U top = std::is_floating_point_v<U> ? static_cast<U>(std::numeric_limits<float>::max())
                                              : std::numeric_limits<U>::max();
    const U bottom = std::is_floating_point_v<U> ? static_cast<U>(std::numeric_limits<float>::min())
                                                 : std::numeric_limits<U>::min();
    const U maximum = limits.maximum.isValue ? top : limits.maximum.constant;
    const U minimum = limits.minimum.isValue ? bottom : limits.minimum.constant;
    if constexpr (std::is_floating_point_v<U>) {
        out.push_back(Tag::Value::Create<float>(static_cast<float>(maximum)));
        out.push_back(Tag::Value::Create<float>(static_cast<float>(minimum)));
    } else {
        out.push_back(Tag::Value::Create<int64_t>(static_cast<int64_t>(maximum)));
        out.push_back(Tag::Value::Create<int64_t>(static_cast<int64_t>(minimum)));
    }
    return true;
}

} // namespace

// Measures the two ends of the scale and not each label. Sizes are reset first, so a gauge without
// labels reports none.
template <class T> void TypedGauge<T>::MeasureLabels()
{
    GaugeLayoutInput& in = m_Layout.input;
    in.labelWidth = 0;
    in.labelHeight = 0;
    if (!m_LabelFormatter)
        return;
    float w = 0;
    float h = 0;
    for (const Tag::Value::OwnedPtr* handle : {&m_Maximum, &m_Minimum})
        if (*handle && (*handle)->IsNumeric())
            Extend(w, h, m_LabelFormat.fontId, LabelFormatKind(), m_Record.formatEntry, 0,
                   NumberOf(**handle));
    in.labelHeight = h;
    in.labelWidth = w + 2;
}

// The chain stops at the first type that matches, so the entries of one type are added at most
// once. Without a match the list stays empty and the sizes are unchanged.
template <class T> void TypedGauge<T>::AddLimitsOf(const Tag::Value& tag, float& w, float& h) const
{
    std::vector<Tag::Value::OwnedPtr> numbers;
    // 64-bit tags add nothing.
    LimitNumbers<signed char>(tag, numbers) || LimitNumbers<short>(tag, numbers) ||
        LimitNumbers<int>(tag, numbers) || LimitNumbers<unsigned char>(tag, numbers) ||
        LimitNumbers<unsigned short>(tag, numbers) || LimitNumbers<unsigned int>(tag, numbers) ||
        LimitNumbers<float>(tag, numbers) || LimitNumbers<double>(tag, numbers);
    for (auto& number : numbers)
        Extend(w, h, m_ValueTextFormat.fontId, 0, m_Record.formatEntry, m_ValueLabelPosition,
               std::move(number));
}

template <class T> void TypedGauge<T>::MeasureValueText()
{
    GaugeLayoutInput& in = m_Layout.input;
    in.valueTextWidth = 0;
    in.valueTextHeight = 0;
    // Tests the record, not the formatter, because a Relayout comes here after the formatter has
    // moved into the button.
    if (!m_Record.valueTextShown)
        return;
    float w = 0;
    float h = 0;
    // A constant limit is measured as it is. A limit tag can change later, so the bounds of that
    // tag are measured instead of its present value.
    for (const Tag::Value::OwnedPtr* handle : {&m_Maximum, &m_Minimum}) {
        if (handle->IsOwned() && (*handle)->IsNumeric())
            Extend(w, h, m_ValueTextFormat.fontId, 0, m_Record.formatEntry, m_ValueLabelPosition,
                   NumberOf(**handle));
        else if (handle->IsBorrowed())
            AddLimitsOf(**handle, w, h);
    }
    in.valueTextHeight = h;
    in.valueTextWidth = w;
}

// The member templates are defined in this source, so each type that Create can choose is
// instantiated here. A new case in Create needs an entry in this list too.
template class TypedGauge<signed char>;
template class TypedGauge<short>;
template class TypedGauge<int>;
template class TypedGauge<int64_t>;
template class TypedGauge<unsigned char>;
template class TypedGauge<unsigned short>;
template class TypedGauge<unsigned int>;
template class TypedGauge<float>;

namespace {

template <class T>
std::unique_ptr<GaugeBase> Make(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                                const Tag::FormatTable* formats, const ItemHead& head,
                                const GaugeRecord& record, const GaugeLooks& looks)
{
    return std::make_unique<TypedGauge<T>>(parent, host, formats, head, record, looks);
}

} // namespace

// Returns null for an unknown tag or a data type without a case, so callers must check the result.
// Choosing T from the tag's own type is what lets the cast in Bind succeed.
std::unique_ptr<GaugeBase> GaugeFactory::Create(CGUICompositeObject* parent,
                                                SubscriptionHostAbs* host,
                                                const Tag::FormatTable* formats,
                                                const ItemHead& head, const GaugeRecord& record,
                                                const GaugeLooks& looks)
{
    const Tag::Value* tag = Tag::ValueManager::Instance()->Find(record.tag);
    if (tag == nullptr)
        return nullptr;
    std::unique_ptr<GaugeBase> gauge;
    switch (tag->GetDataType()) {
    case Tag::Value::TypeInt8:
        gauge = Make<signed char>(parent, host, formats, head, record, looks);
        break;
    case Tag::Value::TypeInt16:
        gauge = Make<short>(parent, host, formats, head, record, looks);
        break;
    case Tag::Value::TypeInt32:
        gauge = Make<int>(parent, host, formats, head, record, looks);
        break;
    case Tag::Value::TypeInt64:
        gauge = Make<int64_t>(parent, host, formats, head, record, looks);
        break;
    case Tag::Value::TypeUInt8:
        gauge = Make<unsigned char>(parent, host, formats, head, record, looks);
        break;
    case Tag::Value::TypeUInt16:
        gauge = Make<unsigned short>(parent, host, formats, head, record, looks);
        break;
    case Tag::Value::TypeUInt32:
        gauge = Make<unsigned int>(parent, host, formats, head, record, looks);
        break;
    case Tag::Value::TypeFloat:
        gauge = Make<float>(parent, host, formats, head, record, looks);
        break;
    default:
        return nullptr;
    }
    // Both calls wait until the object is complete, since Build depends on functions that only
    // TypedGauge implements.
    gauge->Appearance(head, looks);
    gauge->Build();
    return gauge;
}

std::unique_ptr<GaugeBase>
GaugeFactory::CreateWithImage(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                              const Tag::FormatTable* formats, const ItemHead& head,
                              const GaugeRecord& record, const GaugeLooks& looks)
{
    // No separate path is needed: Appearance uses looks.picture for the background when it is set
    // and a border otherwise.
    return Create(parent, host, formats, head, record, looks);
}

} // namespace Controls
