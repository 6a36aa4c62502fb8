#include <controls/ListBox.h>

#include <controls/AppearanceElement.h>
#include <controls/ControlServices.h>
#include <controls/ListBoxPlacement.h>

#include <render/GraphicsFacade.h>
#include <services/SystemMessages.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Controls {

namespace {

constexpr uint32_t NoTag = 0xFFFFFFFFu;

uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool HasAlpha(uint32_t colour)
{
    return colour > 0xFFFFFFu;
}

uint32_t OpaqueInverse(uint32_t colour)
{
    return 0xFF000000u | (~colour & 0xFFFFFFu);
}

Tag::Value* FindTag(uint32_t id)
{
    return id == NoTag ? nullptr : Tag::ValueManager::Instance()->Find(id);
}

void FillTriangle(float centreX, float centreY, bool up, uint32_t colour)
{
    const Rnd::Point points[3] = {
        {centreX - 4, up ? centreY + 2 : centreY - 2},
        {centreX + 4, up ? centreY + 2 : centreY - 2},
        {centreX, up ? centreY - 2 : centreY + 2},
    };
    const CGUIRect bounds(centreX - 4, centreY - 2, centreX + 4, centreY + 2);
    Rnd::GraphicsFacade::Gfx().DrawPolygon(bounds, points, 3, 1.0f, colour, colour);
}

} // namespace

ListBoxRecord ListBoxRecord::Parse(std::span<const uint8_t, Size> bytes)
{
    const uint8_t* b = bytes.data();
    ListBoxRecord record;
    record.indexTag = Get32(b);
    record.valueTag = Get32(b + 4);
    record.background = Get32(b + 8);
    record.flags = b[12];
    record.dropLines = b[13];
    record.selectionStyle = b[14];
    record.rowHeight = b[15];
    record.initialIndex = static_cast<uint16_t>(b[16] | (b[17] << 8));
    record.itemCount = static_cast<uint16_t>(b[18] | (b[19] << 8));
    return record;
}

class ListBoxList::Lines final : public ListBoxHelper::LineModel
{
public:
    explicit Lines(ListBoxList& list) : m_List(list) {}
    void DrawLine(int line, int, bool selected, ListBoxHelper::LineSlot& slot) override
    {
        m_List.DrawLine(line, selected, slot);
    }
    void DrawScrollButton(bool up, CGUIObject& button) override
    {
        const ListBoxStyle& style = m_List.m_Styles.lines;
        const uint32_t fill =
            HasAlpha(style.format.background) ? style.format.background : 0xFFC0C0C0u;
        const uint32_t text = style.format.textColour;
        const CGUIRect rect = button.GetAbsRect();
        auto& gfx = Rnd::GraphicsFacade::Gfx();
        Graphics::DrawRectangle(gfx, rect, m_List.ApplyAlpha(fill), 1.0f);
        const float edge = up ? rect.GetY2() - 1 : rect.GetY1();
        gfx.DrawLine(rect.GetX1(), edge, rect.GetX2(), edge, m_List.ApplyAlpha(text), 1.0f);
        FillTriangle((rect.GetX1() + rect.GetX2()) / 2, (rect.GetY1() + rect.GetY2()) / 2, up,
                     m_List.ApplyAlpha(text));
    }
    int GetLineCount() const override { return static_cast<int>(m_List.m_Texts.size()); }

private:
    ListBoxList& m_List;
};

ListBoxList::ListBoxList(CGUICompositeObject* parent, SubscriptionHostAbs* host,
                         const CGUIRect& rect, ListBox& box, const ListBoxRecord& record,
                         const ListBoxStyles& styles, ListBoxServicesAbs& services,
                         uint8_t appearanceKind)
    : CompositeControl(parent, host, rect), m_Box(box), m_Record(record), m_Styles(styles),
      m_Services(services), m_DropDown(record.Has(ListBoxRecord::DropDown))
{
    if (!m_DropDown || !record.Has(ListBoxRecord::NoOpenBorder)) {
        auto border = CreateAppearanceElement(this, GetAppearanceSettings(),
                                              m_DropDown ? uint8_t{1} : appearanceKind, false);
        m_Border = border->GetFrameWidth();
        SetAppearanceElement(std::move(border));
    }
    if (record.rowHeight != 0) {
        m_RowHeight = record.rowHeight;
    } else if (!m_DropDown) {
        m_RowHeight = std::trunc(styles.lines.fontSize * 1.25f);
    } else {
        float height = services.GetLineHeight(styles.lines.format.fontId);
        if (record.selectionStyle == 2)
            height = std::max(height, services.GetLineHeight(styles.selected.format.fontId));
        m_RowHeight = std::trunc(height);
    }
    m_RowHeight = std::max(m_RowHeight, 1.0f);
    // The list takes the pointer itself (its line slots let it through), so that a touch on a
    // line reaches it.
    SetPassThrough(false);
    m_IndexTag = FindTag(record.indexTag);
    if (m_IndexTag != nullptr)
        AttachTag(m_IndexTag);
    m_ValueTag = FindTag(record.valueTag);
    if (parent != nullptr) {
        m_AvailableWidth = parent->GetWidth();
        m_AvailableHeight = parent->GetHeight();
    }
    Relayout();
}

ListBoxList::~ListBoxList()
{
    if (m_IndexTag != nullptr)
        DetachTag(m_IndexTag);
}

void ListBoxList::Relayout()
{
    const CGUIRect rect = GetRelRect();
    m_Inner = CGUIRect(rect.GetX1() + m_Border, rect.GetY1() + m_Border, rect.GetX2() - m_Border,
                       rect.GetY2() - m_Border);
}

void ListBoxList::AddItem(double value)
{
    m_Numbers.push_back(value);
    m_Texts.push_back(
        m_Record.Has(ListBoxRecord::Numeric)
            ? NumericItemText(value)
            : m_Services.GetProjectText(static_cast<uint32_t>(static_cast<int64_t>(value))));
}

bool ListBoxList::PlaceOver(const CGUIRect& box)
{
    DropdownRoom room;
    room.box = box;
    room.innerWidth = box.GetWidth() - 2 * m_Border;
    for (const std::string& text : m_Texts)
        room.widestText =
            std::max(room.widestText, m_Services.GetTextWidth(m_Styles.lines.format.fontId, text));
    room.border = m_Border;
    room.rowHeight = m_RowHeight;
    room.availableWidth = m_AvailableWidth;
    room.availableHeight = m_AvailableHeight;
    const auto place = FitDropdown(room, m_DropLines);
    if (!place)
        return false;
    SetRelRect(place->rect);
    Relayout();
    return true;
}

void ListBoxList::Finish()
{
    const int count = static_cast<int>(m_Texts.size());
    if (m_DropDown) {
        m_DropLines = DropdownLineCount(m_Record.dropLines, count);
        if (!PlaceOver(m_Box.GetRelRect()))
            m_DropDown = false;
    }
    m_Lines = std::make_unique<ListBoxHelper>(this, m_Services.GetScreenHistory(), m_Border,
                                              m_Inner.GetWidth(), m_Inner.GetHeight(), m_RowHeight,
                                              std::make_unique<Lines>(*this), m_DropDown);
    if (m_IndexTag != nullptr) {
        SelectIndex(m_IndexTag->AsInt32());
    } else {
        m_Lines->RestorePosition(m_Record.initialIndex);
        WriteSelection();
    }
}

bool ListBoxList::SelectIndex(int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(m_Texts.size())) {
        SystemMessage::PostError("Selected index tag in listbox is out of range");
        return false;
    }
    m_Lines->Select(static_cast<int>(index));
    WriteSelection();
    if (m_DropDown)
        m_Box.InvalidateArea();
    return true;
}

void ListBoxList::WriteSelection()
{
    if (!m_Lines)
        return;
    const int selected = m_Lines->GetSelected();
    if (selected < 0 || selected >= static_cast<int>(m_Texts.size()))
        return;
    if (m_IndexTag != nullptr)
        m_IndexTag->Set(static_cast<int32_t>(selected));
    if (m_ValueTag != nullptr) {
        if (m_Record.Has(ListBoxRecord::Numeric))
            m_ValueTag->Set(m_Numbers[static_cast<std::size_t>(selected)]);
        else
            m_ValueTag->Set(m_Texts[static_cast<std::size_t>(selected)]);
    }
}

std::string ListBoxList::SelectedText() const
{
    const int selected = m_Lines ? m_Lines->GetSelected() : -1;
    return selected >= 0 && selected < static_cast<int>(m_Texts.size())
               ? m_Texts[static_cast<std::size_t>(selected)]
               : std::string();
}

void ListBoxList::OnValueChanged(DataModel::DataAbs* changed)
{
    // Read whole, as at activation: cut to 16 bits, 65537 would select line 1.
    if (m_IndexTag != nullptr && m_Lines && changed == m_IndexTag->GetData())
        SelectIndex(m_IndexTag->AsInt32());
    CompositeControl::OnValueChanged(changed);
}

bool ListBoxList::IsColourRuleActive() const
{
    return m_Box.IsColourRuleActive();
}

uint32_t ListBoxList::GetRuleParameter() const
{
    return m_Box.GetRuleParameter();
}

void ListBoxList::DrawLine(int line, bool selected, ListBoxHelper::LineSlot& slot)
{
    CGUIObject* object = slot.Object();
    if (object == nullptr || line < 0 || line >= static_cast<int>(m_Texts.size()))
        return;
    const ListBoxStyle& style = selected ? m_Styles.selected : m_Styles.lines;
    const CGUIRect rect = object->GetAbsRect();
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    const bool swapped = selected && m_Record.selectionStyle == 1;
    if (style.image) {
        gfx.BlitImgRect(static_cast<ImageResource_t>(*style.image), rect, true, 255);
    } else {
        Graphics::DrawRectangle(
            gfx, rect, ApplyAlpha(swapped ? style.format.textColour : style.format.background),
            1.0f);
    }
    uint32_t text = style.format.textColour;
    if (swapped)
        text = HasAlpha(style.format.background) ? style.format.background
                                                 : OpaqueInverse(style.format.textColour);
    if (!slot.text)
        slot.text = std::make_unique<TextObject>(object, "", 0, 0, 0, false);
    slot.text->SetAlignment((style.format.alignment >> 2) & 0x03, style.format.alignment & 0x03);
    slot.text->SetFont(static_cast<FontResource_t>(style.format.fontId));
    slot.text->SetTextColors(
        {ApplyAlpha(text), ApplyAlpha(text), ApplyAlpha(text), ApplyAlpha(text)});
    slot.text->SetWidthUnlessC8(rect.GetWidth());
    slot.text->SetHeightUnlessC8(rect.GetHeight());
    slot.text->SetText(m_Texts[static_cast<std::size_t>(line)]);
    slot.text->Draw();
    if (selected && m_Record.selectionStyle == 0) {
        const uint32_t colour = ApplyAlpha(m_Styles.lines.format.textColour);
        gfx.DrawLine(rect.GetX1(), rect.GetY1(), rect.GetX2(), rect.GetY1(), colour, 1.0f);
        gfx.DrawLine(rect.GetX1(), rect.GetY2() - 1, rect.GetX2(), rect.GetY2() - 1, colour, 1.0f);
    }
}

bool ListBoxList::DoDraw()
{
    if (!m_DropDown) {
        const bool ruled = m_Box.IsDisabled() && m_Box.IsColourRuleActive();
        const CGUIRect abs = GetAbsRect();
        const CGUIRect inner(abs.GetX1() + m_Border, abs.GetY1() + m_Border, abs.GetX2() - m_Border,
                             abs.GetY2() - m_Border);
        Graphics::DrawRectangle(Rnd::GraphicsFacade::Gfx(), inner,
                                ApplyAlpha(ruled ? m_Box.GetRuleParameter() : m_Record.background),
                                1.0f);
    }
    if (m_Lines)
        m_Lines->Draw();
    return Draw();
}

bool ListBoxList::DoClick(float x, float y)
{
    if (m_Box.IsDisabled() || !m_Lines)
        return false;
    if (!m_Lines->DoClick(x, y))
        return false;
    if (m_Box.IsOpen())
        m_Box.SetOpen(false);
    WriteSelection();
    return true;
}

bool ListBoxList::DoButtonDown(float x, float y)
{
    return !m_Box.IsDisabled() && m_Lines && m_Lines->DoButtonDown(x, y);
}

bool ListBoxList::DoButtonUp(float x, float y)
{
    return !m_Box.IsDisabled() && m_Lines && m_Lines->DoButtonUp(x, y);
}

bool ListBoxList::DoDrag(float dx, float dy, float x, float y)
{
    return !m_Box.IsDisabled() && m_Lines && m_Lines->DoDrag(dx, dy, x, y);
}

ListBoxClickCatcher::ListBoxClickCatcher(CGUICompositeObject* parent, ListBox& box)
    : CGUIObject(parent, 0, 0, parent ? parent->GetWidth() : 0, parent ? parent->GetHeight() : 0),
      m_Box(box)
{}

bool ListBoxClickCatcher::DoClick(float, float)
{
    m_Box.SetOpen(false);
    return true;
}

ListBox::ListBox(CGUICompositeObject* parent, SubscriptionHostAbs* host, const ItemHead& head,
                 const ListBoxRecord& record, const ListBoxStyles& styles,
                 ListBoxServicesAbs& services)
    : CompositeControl(parent, host, RectOfHead(head)), m_Styles(styles),
      m_DropDown(record.Has(ListBoxRecord::DropDown)), m_Arrow(!record.Has(ListBoxRecord::NoArrow))
{
    ApplyItemHead(head);
    // A touch on the closed drop-down box opens it.
    SetPassThrough(!m_DropDown);
    if (m_DropDown) {
        // The list hangs in the screen, so that it can reach beyond the box.
        auto* catcher = new ListBoxClickCatcher(parent, *this);
        catcher->SetInvisible(true);
        catcher->SetDisabled(true);
        m_CatcherHandle = catcher->GetHandle();
        auto* list = new ListBoxList(parent, host, RectOfHead(head), *this, record, styles,
                                     services, head.appearanceKind);
        list->SetInvisible(true);
        list->SetDisabled(true);
        m_ListHandle = list->GetHandle();
    } else {
        auto* list = new ListBoxList(this, host, CGUIRect(0, 0, GetWidth(), GetHeight()), *this,
                                     record, styles, services, head.appearanceKind);
        m_ListHandle = list->GetHandle();
    }
    SetDisabled(false);
}

ListBox::~ListBox()
{
    if (m_DropDown) {
        delete m_ListHandle.Get();
        delete m_CatcherHandle.Get();
    }
}

void ListBox::Finish()
{
    ListBoxList& list = GetList();
    list.Finish();
    if (m_DropDown && !list.IsDropDown())
        m_NoSpace = true;
}

void ListBox::Move(bool (ListBoxHelper::*move)())
{
    ListBoxList& list = GetList();
    if (!list.HasLines())
        return;
    (list.GetLines().*move)();
    list.WriteSelection();
    InvalidateArea();
}

void ListBox::SelectIndex(int64_t index)
{
    GetList().SelectIndex(index);
    InvalidateArea();
}

void ListBox::SetOpen(bool open)
{
    if (!m_DropDown)
        return;
    if (m_NoSpace) {
        SystemMessage::PostError("Not enough space to open dropdown listbox");
        return;
    }
    ListBoxList& list = GetList();
    m_Open = open;
    if (open && list.IsDropDown()) {
        if (list.PlaceOver(GetRelRect())) {
            list.GetLines().Layout(list.GetRelRect());
            list.GetLines().Select(list.GetLines().GetSelected());
        } else {
            list.LeaveDropDown();
            list.GetLines().Layout(list.GetRelRect());
        }
    }
    // The closed box stays enabled: it takes the touch that opens it again (a disabled object
    // gets no input).
    list.SetInvisible(!open);
    list.SetDisabled(!open);
    if (ListBoxClickCatcher* catcher = GetClickCatcher()) {
        catcher->SetInvisible(!open);
        catcher->SetDisabled(!open);
    }
    InvalidateArea();
}

void ListBox::OnScreenShownHook()
{
    ListBoxList& list = GetList();
    if (!list.HasLines())
        return;
    if (Tag::Value* tag = list.GetIndexTag()) {
        list.SelectIndex(tag->AsInt32());
    } else {
        list.GetLines().RestorePosition(list.GetLines().GetSelected());
        list.WriteSelection();
    }
}

void ListBox::OnScreenHiddenHook()
{
    ListBoxList& list = GetList();
    if (list.HasLines() && list.GetIndexTag() == nullptr)
        list.GetLines().SavePosition();
}

bool ListBox::UpdateVisibility(DataModel::DataAbs* changed, bool force)
{
    const bool result = CompositeControl::UpdateVisibility(changed, force);
    if (result && !IsVisible() && m_Open)
        SetOpen(false);
    return result;
}

bool ListBox::UpdateRules(DataModel::DataAbs* changed, bool force)
{
    const bool result = CompositeControl::UpdateRules(changed, force);
    if (result && IsDisabled() && m_Open)
        SetOpen(false);
    return result;
}

bool ListBox::DoDraw()
{
    if (!m_DropDown)
        return Draw();
    const ListBoxStyle& style = m_Open ? m_Styles.openFrame : m_Styles.frame;
    const CGUIRect rect = GetAbsRect();
    auto& gfx = Rnd::GraphicsFacade::Gfx();
    if (m_Styles.frame.image && m_Styles.openFrame.image) {
        gfx.BlitImgRect(static_cast<ImageResource_t>(*style.image), rect, true, 255);
    } else {
        const bool ruled = IsDisabled() && !m_Open && IsColourRuleActive();
        Graphics::DrawRectangle(
            gfx, rect, ApplyAlpha(ruled ? GetRuleParameter() : style.format.background), 1.0f);
    }
    const uint32_t text = ApplyAlpha(style.format.textColour);
    Rnd::GraphicsFacade::Fnt().Text(rect.GetX1() + 2, rect.GetY1() + 2, GetList().SelectedText(),
                                    static_cast<FontResource_t>(style.format.fontId), text);
    if (m_Arrow) {
        FillTriangle(rect.GetX2() - 10, (rect.GetY1() + rect.GetY2()) / 2, false, text);
        gfx.DrawLine(rect.GetX2() - 20, rect.GetY1(), rect.GetX2() - 20, rect.GetY2(), text, 1.0f);
    }
    return Draw();
}

bool ListBox::DoClick(float, float)
{
    if (!m_DropDown)
        return false;
    Toggle();
    return true;
}

} // namespace Controls
