/*
 * Shows system images in popups over a parent window and finds them again by a 16-bit index.
 * SystemImagePopups holds a handle for each open index and forwards moves, animations and state
 * changes to the popup behind it, doing nothing when there is none. A popup works out a square for
 * its image, creates an image button inside itself and passes later calls on to that button. A
 * modal popup also registers as an input root with the CGUI instance and unregisters in its
 * destructor, so its lifetime decides how long it holds the input.
 */
#include "controls/SystemImagePopup.h"

#include <controls/AnimationElement.h>
#include <controls/Button.h>

#include <kit/GUI.h>

#include <algorithm>

namespace Controls {

PopupSquare SystemImagePopupSquare(float x1, float y1, float x2, float y2, float parentWidth,
                                   float parentHeight)
{
    const float width = x2 - x1;
    // A positive width keeps the given corner and trims the longer side: 10,20 to 110,80 has side
    // min(100, 60) = 60 and gives 10,20 to 70,80.
    if (width > 0) {
        const int side = static_cast<int>(std::min(width, y2 - y1));
        const int left = static_cast<int>(x1);
        const int top = static_cast<int>(y1);
        return {static_cast<int16_t>(left), static_cast<int16_t>(top),
                static_cast<int16_t>(left + side), static_cast<int16_t>(top + side)};
    }
    const int w = static_cast<int>(parentWidth);
    const int h = static_cast<int>(parentHeight);
    // Without a positive width the square is centred and measures a tenth of the parent's shorter
    // side: an 800 by 480 parent gives side 48 and the square 376,216 to 424,264.
    const int side = static_cast<int>(std::min(parentWidth, parentHeight)) / 10;
    return {static_cast<int16_t>((w - side) >> 1), static_cast<int16_t>((h - side) >> 1),
            static_cast<int16_t>((w + side) >> 1), static_cast<int16_t>((h + side) >> 1)};
}

namespace {

PopupSquare SquareIn(CGUICompositeObject* parent, float x1, float y1, float x2, float y2)
{
    return parent != nullptr
               ? SystemImagePopupSquare(x1, y1, x2, y2, parent->GetWidth(), parent->GetHeight())
               : PopupSquare{};
}

// A modal popup spans its parent and takes all input; another one is its image's square, so that
// the image is drawn and hit inside it.
CGUIRect BaseRect(CGUICompositeObject* parent, const PopupSquare& square, float x1, float y1,
                  float x2, float y2, bool modal)
{
    if (parent == nullptr)
        return CGUIRect(x1, y1, x2, y2);
    if (modal)
        return CGUIRect(0, 0, parent->GetWidth(), parent->GetHeight());
    return CGUIRect(square.x1, square.y1, square.x2, square.y2);
}

} // namespace

// Delegating computes the square once, before the base class is built, so the popup's own
// rectangle and the image's place come from the same numbers.
SystemImagePopup::SystemImagePopup(CGUICompositeObject* parent, uint32_t systemImage, float x1,
                                   float y1, float x2, float y2, bool modal)
    : SystemImagePopup(parent, systemImage, SquareIn(parent, x1, y1, x2, y2), x1, y1, x2, y2, modal)
{}

SystemImagePopup::SystemImagePopup(CGUICompositeObject* parent, uint32_t systemImage,
                                   const PopupSquare& square, float x1, float y1, float x2,
                                   float y2, bool modal)
    : CompositeItemBase(parent, BaseRect(parent, square, x1, y1, x2, y2, modal), NO_HANDLE),
      m_Parent(parent), m_Modal(modal)
{
    // No image is created without a parent, which is why the later methods test m_Image before
    // they use it.
    if (parent == nullptr)
        return;
    ImageButtonSpec spec;
    spec.firstImage = systemImage;
    spec.flag = true;
    // The square is in the parent's coordinates; the image lies inside the popup.
    const auto left = static_cast<int16_t>(square.x1 - static_cast<int>(GetRelXPos()));
    // A modal popup starts at 0,0, so the offset equals the square's corner; another popup starts
    // at that corner itself, so its image sits at 0,0.
    const auto top = static_cast<int16_t>(square.y1 - static_cast<int>(GetRelYPos()));
    m_Image = CreateImageButton(
                  this, nullptr,
                  ItemHead::FromRect(left, top, static_cast<int16_t>(left + square.x2 - square.x1),
                                     static_cast<int16_t>(top + square.y2 - square.y1), 5, 0),
                  nullptr, spec)
                  .release();
    if (modal)
        if (CGUI* root = CGUI::Instance())
            root->AddInputRoot(this);
}

SystemImagePopup::~SystemImagePopup()
{
    // The kit must not keep input going to a popup that is gone.
    if (m_Modal)
        if (CGUI* root = CGUI::Instance())
            root->RemoveInputRoot(this);
}

// Takes x and y in the parent's coordinates and moves the image while the popup stays: with the
// popup at 100, an x of 150 puts the image at 50 inside it.
void SystemImagePopup::SetPosition(float x, float y)
{
    if (m_Image == nullptr)
        return;
    m_Image->SetRelXPos(x - GetRelXPos());
    m_Image->SetRelYPos(y - GetRelYPos());
    m_Image->InvalidateArea();
}

uint32_t SystemImagePopup::StartAnimation(uint32_t systemImage)
{
    if (m_Image == nullptr)
        return 0;
    AnimationSettings settings;
    settings.animationId = GetSystemImage(systemImage);
    settings.animationFlags = AnimationSettings::IsAnimation;
    m_Image->AddStateElement(
        std::make_unique<AnimationElement>(m_Image, m_Image->GetAppearanceElement(), settings));
    // The new state is the last one, so its number is the count minus one: a button that had three
    // states returns 3.
    return m_Image->GetStateCount() - 1;
}

void SystemImagePopup::SelectState(uint16_t state)
{
    if (m_Image != nullptr)
        m_Image->SelectState(state);
}

unsigned SystemImagePopup::GetStateCount() const
{
    return m_Image != nullptr ? m_Image->GetStateCount() : 0;
}

// Raises by removing and adding again, first the image within its own parent, then the popup
// within m_Parent. Each AddObject depends on a successful RemoveObject, so nothing is added to a
// parent that did not hold it.
void SystemImagePopup::BringToFront()
{
    if (m_Image == nullptr)
        return;
    CGUICompositeObject* parent = m_Image->GetParent();
    if (parent != nullptr && parent->RemoveObject(m_Image))
        parent->AddObject(m_Image);
    if (m_Parent != nullptr && GetParent() == m_Parent && m_Parent->RemoveObject(this))
        m_Parent->AddObject(this);
    m_Image->InvalidateArea();
}

SystemImagePopups::~SystemImagePopups()
{
    // Deleting a null pointer does nothing, so an entry whose handle yields no popup needs no
    // test.
    for (auto& [index, handle] : m_Popups)
        delete handle.Get();
}

SystemImagePopup* SystemImagePopups::Get(uint16_t index) const
{
    const auto it = m_Popups.find(index);
    return it != m_Popups.end() ? it->second.GetAs<SystemImagePopup>() : nullptr;
}

void SystemImagePopups::Open(uint16_t index, int x, int y, int width, int height, bool modal)
{
    // An index has at most one popup. Overwriting the map entry without closing first would lose
    // the handle through which the old popup is deleted.
    Close(index);
    // The index doubles as the number of the system image. A width of 0 makes x1 equal x2, which
    // selects the centred square.
    auto* popup =
        new SystemImagePopup(&m_Root, index, static_cast<float>(x), static_cast<float>(y),
                             static_cast<float>(x + width), static_cast<float>(y + height), modal);
    m_Popups[index] = CGUIObjectHandle(popup);
    popup->BringToFront();
}

void SystemImagePopups::Move(uint16_t index, int x, int y)
{
    if (SystemImagePopup* popup = Get(index))
        popup->SetPosition(static_cast<float>(x), static_cast<float>(y));
}

void SystemImagePopups::Close(uint16_t index)
{
    const auto it = m_Popups.find(index);
    if (it == m_Popups.end())
        return;
    delete it->second.Get();
    m_Popups.erase(it);
}

unsigned SystemImagePopups::GetStateCount(uint16_t index)
{
    SystemImagePopup* popup = Get(index);
    return popup != nullptr ? popup->GetStateCount() : 0;
}

void SystemImagePopups::StartAnimation(uint16_t index, uint32_t systemImage)
{
    if (SystemImagePopup* popup = Get(index))
        popup->StartAnimation(systemImage);
}

void SystemImagePopups::SelectState(uint16_t index, uint16_t state)
{
    if (SystemImagePopup* popup = Get(index))
        popup->SelectState(state);
}

void SystemImagePopups::BringAllToFront()
{
    for (const auto& entry : m_Popups)
        if (auto* popup = entry.second.GetAs<SystemImagePopup>())
            popup->BringToFront();
}

} // namespace Controls
