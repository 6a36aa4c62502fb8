/*
 * Shows a list of lines through a small set of reused drawing slots, so a long list needs few
 * objects. The scroll position is split into m_Top, the first line shown, and m_Offset, a pixel
 * shift of zero or less. ScrollTo derives both from a single position that is zero at the start
 * and negative further down. Pointer handlers and Animate scroll through ScrollBy, selection goes
 * through Select, and Draw hands the visible lines with their slots to the model.
 */
#include <controls/ListBoxHelper.h>

#include <controls/Element.h>

#include <controls/PreviousScreenStack.h>
#include <render/GraphicsFacade.h>

#include <kit/GUICompositeObject.h>

#include <logger/Logger.h>
#include <platform/Clock.h>
#include <services/LogSetup.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Controls {

namespace {

constexpr const char* Channel = "ListBox";

// Cuts the height to whole pixels and keeps it at 1 or more, since the slot and scroll sums divide
// by it: 24.9 gives 24 and 0.4 gives 1.
int ToRow(float rowHeight)
{
    return std::max(1, static_cast<int>(rowHeight));
}

uint32_t Tick()
{
    return Platform::Clock().TickMs();
}

} // namespace

// m_RowHeight and m_Row hold the same whole number, as float for placing and as int for scroll
// sums. The model must not be null, as Draw uses it unchecked.
ListBoxHelper::ListBoxHelper(CGUICompositeObject* object, PreviousScreenStack* history,
                             float border, float width, float height, float rowHeight,
                             std::unique_ptr<LineModel> model, bool scrollButtons)
    : m_Object(object), m_History(history), m_Model(std::move(model)), m_Width(width),
      m_Height(height), m_Border(border), m_BorderInt(static_cast<int>(border)),
      m_RowHeight(static_cast<float>(ToRow(rowHeight))), m_Row(ToRow(rowHeight)),
      m_ButtonsWanted(scrollButtons)
{
    CreateSlots();
}

ListBoxHelper::~ListBoxHelper()
{
    // The ticker stops before the slots go, so that no animation step works on slots being
    // deleted.
    m_Ticker.StopAnimationTimer();
    DeleteSlots();
}

void ListBoxHelper::Layout(const CGUIRect& rect)
{
    m_Width = rect.GetWidth();
    m_Height = rect.GetHeight();
    DeleteSlots();
    CreateSlots();
    const int count = GetLineCount();
    const int visible = VisibleLineCount();
    // Pulls the list back when the view now reaches past its end: 10 lines with 4 visible and
    // m_Top 8 give m_Top 6.
    if (count < visible + m_Top)
        m_Top = std::max(0, count - visible);
}

void ListBoxHelper::SetRowHeight(float rowHeight)
{
    const int row = ToRow(rowHeight);
    if (row == m_Row)
        return;
    m_RowHeight = static_cast<float>(row);
    m_Row = row;
    ComputeSlotCount();
    // A smaller row than the slots were made for needs more of them.
    while (m_Slots.size() < static_cast<size_t>(m_SlotCount))
        AddSlot();
    // The pixel shift was measured in the old row height, so it is dropped; m_Top stays, and with
    // it the first line shown.
    m_Offset = 0;
    PlaceSlots();
    Invalidate();
}

void ListBoxHelper::ComputeSlotCount()
{
    m_ViewHeight = static_cast<int>(m_Height);
    if (m_ButtonsShown)
        m_ViewHeight -= 2 * m_Row;
    m_ViewHeight = std::max(0, m_ViewHeight);
    m_Remainder = m_ViewHeight % m_Row;
    // One slot beyond the rows that fit covers the line that slides in between two row positions.
    // A view of 100 with rows of 30 gives 3 + 1 + 1 = 5 slots.
    m_SlotCount = m_ViewHeight / m_Row + (m_Remainder != 0 ? 1 : 0) + 1;
}

void ListBoxHelper::CreateSlots()
{
    // Has to be settled before ComputeSlotCount and PlaceSlots, which both leave room for the
    // buttons.
    m_ButtonsShown = m_ButtonsWanted && TotalHeight() > static_cast<int>(m_Height);
    if (m_ButtonsShown) {
        m_UpButton =
            (new CGUIObject(m_Object, m_Border, m_Border, m_Width, m_RowHeight))->GetHandle();
        m_DownButton = (new CGUIObject(m_Object, m_Border, m_Height - m_RowHeight + m_Border,
                                       m_Width, m_RowHeight))
                           ->GetHandle();
        // The control takes the pointer events: the buttons are found by position.
        m_UpButton.Get()->SetPassThrough(true);
        m_DownButton.Get()->SetPassThrough(true);
    }
    ComputeSlotCount();
    m_Offset = 0;
    for (int k = 0; k < m_SlotCount; ++k)
        AddSlot();
    PlaceSlots();
}

void ListBoxHelper::AddSlot()
{
    LineSlot slot;
    slot.object = (new CGUIObject(m_Object, 0, 0, m_Width, m_RowHeight))->GetHandle();
    // The control takes the pointer events, not its slots.
    slot.object.Get()->SetPassThrough(true);
    m_Slots.push_back(std::move(slot));
}

void ListBoxHelper::DeleteSlots()
{
    // The slots belong to the kit object as well; one that went with it is not deleted twice.
    for (LineSlot& slot : m_Slots) {
        slot.text.reset();
        delete slot.object.Get();
    }
    m_Slots.clear();
    delete m_UpButton.Get();
    delete m_DownButton.Get();
    m_UpButton = CGUIObjectHandle();
    m_DownButton = CGUIObjectHandle();
    m_ButtonsShown = false;
}

void ListBoxHelper::PlaceSlots()
{
    // With offset -10, border 2, rows of 30 and buttons shown, the first slot sits at 22 and the
    // next at 52.
    const float first =
        static_cast<float>(m_Offset) + m_Border + (m_ButtonsShown ? m_RowHeight : 0);
    for (size_t k = 0; k < m_Slots.size(); ++k) {
        if (CGUIObject* object = m_Slots[k].Object()) {
            object->SetRelXPos(m_Border);
            object->SetRelYPos(first + static_cast<float>(k) * m_RowHeight);
            object->SetWidth(m_Width);
            object->SetHeight(m_RowHeight);
        }
    }
}

// An unchanged offset neither moves the slots nor repaints, so a change of m_Top alone needs its
// own Invalidate.
void ListBoxHelper::SetOffset(int offset)
{
    if (offset == m_Offset)
        return;
    m_Offset = offset;
    PlaceSlots();
    Invalidate();
}

void ListBoxHelper::Invalidate() const
{
    if (m_Object != nullptr)
        m_Object->InvalidateArea();
}

int ListBoxHelper::VisibleLineCount() const
{
    int count = m_SlotCount - 1;
    // Tells whether the extra slot shows. With a view of 100 and rows of 30, four lines fill it
    // until the shift passes 20: at -25 the lines start at -25, 5, 35, 65 and 95, so a fifth is
    // visible.
    const bool peeking = m_Remainder == 0 ? m_Offset != 0 : -m_Offset > m_Row - m_Remainder;
    if (peeking)
        count = m_SlotCount;
    return std::max(0, std::min(count, GetLineCount()));
}

// Slot 0 stands for m_Top, so the match of line and slot holds only until the next scroll. The
// pointer leads into m_Slots and must not be kept across changes to that vector.
ListBoxHelper::LineSlot* ListBoxHelper::GetLineObject(int line)
{
    if (line < m_Top || line - m_Top >= static_cast<int>(m_Slots.size()))
        return nullptr;
    return &m_Slots[static_cast<size_t>(line - m_Top)];
}

void ListBoxHelper::EnsureSelectedVisible()
{
    const int visible = VisibleLineCount();
    if (m_Top >= m_Selected) {
        m_Top = m_Selected;
        SetOffset(0);
        Invalidate();
        return;
    }
    if (m_Top + visible - 1 < m_Selected)
        m_Top = m_Selected - visible + 1;
    else if (visible + m_Top != m_Selected + 1)
        return;
    // The bottom of the selected line meets the bottom of the view.
    if (m_ViewHeight < visible * m_Row)
        SetOffset(m_ViewHeight - visible * m_Row);
    Invalidate();
}

// A line outside the list changes nothing and returns false; the page moves rely on this when the
// list is empty.
bool ListBoxHelper::Select(int line)
{
    if (line < 0 || line >= GetLineCount())
        return false;
    m_Previous = m_Selected;
    m_Selected = line;
    EnsureSelectedVisible();
    Invalidate();
    return true;
}

bool ListBoxHelper::First()
{
    return GetLineCount() > 0 && Select(0);
}

bool ListBoxHelper::Last()
{
    const int count = GetLineCount();
    return count > 0 && Select(count - 1);
}

bool ListBoxHelper::Previous()
{
    return m_Selected > 0 && Select(m_Selected - 1);
}

bool ListBoxHelper::Next()
{
    return m_Selected < GetLineCount() - 1 && Select(m_Selected + 1);
}

bool ListBoxHelper::PageUp()
{
    const int visible = VisibleLineCount();
    return Select(m_Selected < visible ? 0 : m_Selected - visible + 1);
}

bool ListBoxHelper::PageDown()
{
    const int visible = VisibleLineCount();
    const int count = GetLineCount();
    return Select(m_Selected < count - visible ? m_Selected + visible - 1 : count - 1);
}

// Returns false when the position had to be cut. With a total of 400 and a view of 100, positions
// run from 0 down to -300.
bool ListBoxHelper::ScrollTo(int position)
{
    bool inRange = true;
    if (position <= 0) {
        const int total = TotalHeight();
        if (total > static_cast<int>(m_Height) && position < m_ViewHeight - total) {
            position = m_ViewHeight - total;
            inRange = false;
        }
    } else {
        position = 0;
        inRange = false;
    }
    // Integer division rounds toward zero, so -70 with rows of 30 gives m_Top 2 and offset -10.
    m_Top = -(position / m_Row);
    SetOffset(position % m_Row);
    return inRange;
}

void ListBoxHelper::ScrollBy(float delta)
{
    if (delta == 0 || !LinesTallerThanArea())
        return;
    // The cast drops the fraction, so a delta between -1 and 1 adds nothing. The other two terms
    // are the present position, for example -10 - 2 * 30 = -70.
    ScrollTo(m_Offset + static_cast<int>(delta) - m_Top * m_Row);
}

// A point below the last line keeps the selection and only sets m_Previous to -1.
void ListBoxHelper::SelectAt(float y)
{
    if (m_ButtonsShown)
        y -= m_RowHeight;
    const int line = (static_cast<int>(y) - m_Offset) / m_Row + m_Top;
    if (line < GetLineCount())
        Select(line);
    else
        m_Previous = -1;
}

// The result doubles as scroll direction: 1 moves toward the first line, -1 toward the last, and 0
// means no button.
int ListBoxHelper::ButtonAt(float y) const
{
    if (!m_ButtonsWanted || !LinesTallerThanArea())
        return 0;
    if (y < m_RowHeight)
        return 1;
    if (y > m_Height - m_RowHeight)
        return -1;
    return 0;
}

float ListBoxHelper::RelativeY(float absY) const
{
    const float top = m_Object != nullptr ? m_Object->GetAbsYPos() : 0;
    return absY - top - m_Border;
}

bool ListBoxHelper::ClickAt(float, float y)
{
    const float relative = RelativeY(y);
    if (const int direction = ButtonAt(relative)) {
        ScrollBy(static_cast<float>(m_Row * direction));
        // A step of one whole row can leave m_Offset as it was, and SetOffset then skips the
        // repaint.
        Invalidate();
        m_Indicator = true;
        m_Ticker.StartAnimationTimer(ClickButtonPeriodMs);
        return false;
    }
    SelectAt(relative);
    return true;
}

bool ListBoxHelper::DoButtonDown(float, float y)
{
    const float relative = RelativeY(y);
    // Cleared so that DoButtonUp judges only the movement of this press.
    m_OlderDelta = 0;
    m_LastDelta = 0;
    m_DownTick = Tick();
    m_DownY = static_cast<int>(relative);
    m_DragMode = false;
    HALYARD_LOG(kc::Logger::Log::Debug, Channel) << m_DownTick << ": ListBoxHelper DoButtonDown\n";
    if (m_Ticker.IsAnimating()) {
        // A press stops kinetic or button scrolling and does nothing else.
        m_Indicator = false;
        m_Ticker.StopAnimationTimer();
        return false;
    }
    if (const int direction = ButtonAt(relative)) {
        // A step other than 0 makes Animate repeat the button scroll until the release clears it.
        m_ButtonStep = m_Row * direction;
        ScrollBy(static_cast<float>(m_ButtonStep));
        Invalidate();
        m_Indicator = true;
        m_Ticker.StartAnimationTimer(ButtonPeriodMs);
    }
    return false;
}

bool ListBoxHelper::DoDrag(float, float dy, float, float y)
{
    const float relative = RelativeY(y);
    // A drag that has already begun may pass over a button; before that, the button area takes no
    // drag.
    if (!m_DragMode && ButtonAt(relative) != 0)
        return false;
    m_OlderDelta = m_LastDelta;
    m_LastDelta = static_cast<int>(dy);
    m_DragTick = Tick();
    HALYARD_LOG(kc::Logger::Log::Debug, Channel)
        << (m_DragTick - m_DownTick) << " deltaY:" << dy << " : ListBoxHelper DoDrag\n";
    if (!m_DragMode) {
        if (std::abs(m_DownY - static_cast<int>(relative)) < DragThreshold)
            return true;
        HALYARD_LOG(kc::Logger::Log::Debug, Channel) << "ListBoxHelper EnterDragMode\n";
        m_DragMode = true;
    }
    if (dy != 0) {
        ScrollBy(dy);
        m_Indicator = true;
        // A move of 0 leaves the last speed in place, and Animate goes on from it after the
        // release.
        m_Velocity = dy;
    } else {
        HALYARD_LOG(kc::Logger::Log::Debug, Channel) << "ListBoxHelper StopDragMode\n";
    }
    return true;
}

bool ListBoxHelper::DoClick(float, float y)
{
    m_ButtonStep = 0;
    if (m_DragMode) {
        // The end of a drag is no click.
        m_DragMode = false;
        return false;
    }
    m_Indicator = false;
    Invalidate();
    HALYARD_LOG(kc::Logger::Log::Debug, Channel)
        << (Tick() - m_DownTick) << ": ListBoxHelper DoClick\n";
    const float relative = RelativeY(y);
    if (ButtonAt(relative) != 0)
        return false;
    SelectAt(relative);
    return true;
}

bool ListBoxHelper::DoButtonUp(float, float)
{
    HALYARD_LOG(kc::Logger::Log::Debug, Channel)
        << (Tick() - m_DownTick) << ": ListBoxHelper DoButtonUp\n";
    // The sizes of the last two moves are added, so a final move of 0 after one of 12 still counts
    // as 12.
    if (std::abs(m_OlderDelta) + std::abs(m_LastDelta) > KineticThreshold) {
        m_Ticker.StartAnimationTimer(KineticPeriodMs);
    } else {
        m_Indicator = false;
        Invalidate();
    }
    m_DragMode = false;
    // From here on Animate follows m_Velocity, the branch that can stop the ticker.
    m_ButtonStep = 0;
    return true;
}

bool ListBoxHelper::DoRelease(float x, float y)
{
    // DoClick has to come first: DoButtonUp clears m_DragMode, and the end of a drag would then
    // select a line.
    const bool selected = DoClick(x, y);
    DoButtonUp(x, y);
    return selected;
}

void ListBoxHelper::Animate()
{
    if (m_ButtonStep != 0) {
        ScrollBy(static_cast<float>(m_ButtonStep));
    } else {
        ScrollBy(m_Velocity);
        m_Velocity *= KineticDecay;
        if (std::fabs(m_Velocity) <= KineticStop) {
            m_Indicator = false;
            m_Ticker.StopAnimationTimer();
        }
    }
    Invalidate();
}

void ListBoxHelper::Draw()
{
    const int visible = VisibleLineCount();
    m_Model->BeginPass();
    for (int line = m_Top; line < m_Top + visible; ++line) {
        const auto k = static_cast<size_t>(line - m_Top);
        // A slot whose object went with the kit object ends the drawing.
        if (k >= m_Slots.size() || m_Slots[k].Object() == nullptr)
            break;
        m_Model->DrawLine(line, 0, line == m_Selected, m_Slots[k]);
    }
    if (m_ButtonsShown) {
        if (CGUIObject* up = m_UpButton.Get())
            m_Model->DrawScrollButton(true, *up);
        if (CGUIObject* down = m_DownButton.Get())
            m_Model->DrawScrollButton(false, *down);
    }
    // 64 bits keep the products below from overflowing in long lists.
    const int64_t total = static_cast<int64_t>(GetLineCount()) * m_Row;
    if (!m_Indicator || m_Object == nullptr || total <= m_ViewHeight)
        return;
    const int64_t view = m_ViewHeight;
    // The bar relates to the view as the view to the whole list: view 100 and total 400 give a
    // length of 25. Position -200 gives a shift of -50, which the subtraction below turns into 50
    // downward.
    const auto length = static_cast<float>(view * view / total);
    const auto shift = static_cast<float>(view * GetAbsolutePosition() / total);
    const CGUIRect area = m_Object->GetAbsRect();
    const float top = area.GetY1() + m_Border - shift + 1 + (m_ButtonsShown ? m_RowHeight : 0);
    const float right = area.GetX2() - m_Border;
    Graphics::DrawRectangle(Rnd::GraphicsFacade::Gfx(),
                            CGUIRect(right - 5, top, right - 1, top + length), IndicatorColour,
                            1.0f);
}

// On return to a screen each call takes the next saved record, so lists must be restored in the
// order in which they added their records.
void ListBoxHelper::RestorePosition(int line)
{
    const auto startAt = [&] {
        if (line == -1) {
            m_Selected = -1;
            m_Previous = -1;
            First();
        } else {
            Select(line);
        }
    };
    if (m_History == nullptr) {
        startAt();
        return;
    }
    if (m_History->returning) {
        PreviousScreenStack::Entry& entry = m_History->GetPrevious();
        if (entry.readCursor >= entry.stateRecords.size()) {
            m_HistorySlot = NoHistorySlot;
            return;
        }
        const auto [selected, position] = entry.stateRecords[entry.readCursor];
        m_HistorySlot = entry.readCursor++;
        Select(static_cast<int>(selected));
        // Select may move the view to show the line, so the saved position is set after it.
        ScrollTo(static_cast<int>(position));
        return;
    }
    startAt();
    PreviousScreenStack::Entry& entry = m_History->Top();
    entry.stateRecords.emplace_back(static_cast<uint32_t>(m_Selected),
                                    static_cast<uint32_t>(GetAbsolutePosition()));
    m_HistorySlot = static_cast<uint16_t>(entry.stateRecords.size() - 1);
}

void ListBoxHelper::SavePosition()
{
    if (m_History == nullptr || !m_History->recording)
        return;
    PreviousScreenStack::Entry& entry = m_History->GetPrevious();
    // Only the record that RestorePosition took or added is overwritten; a slot outside the
    // records writes nothing.
    if (m_HistorySlot < entry.stateRecords.size()) {
        entry.stateRecords[m_HistorySlot] = {static_cast<uint32_t>(m_Selected),
                                             static_cast<uint32_t>(GetAbsolutePosition())};
    }
}

} // namespace Controls
