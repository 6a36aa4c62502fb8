// The slide-in panel's screen: the screen file's items inside a touch-scrollable area no larger
// than the display.
#pragma once

#include <screens/ScreenBase.h>

class CGUITouchScrollView;

namespace Screens {

class ScrollScreen : public ScreenBase
{
public:
    enum ScrollMode : int
    {
        ScrollNone = 0,
        ScrollHorizontal = 1,
        ScrollVertical = 2,
    };

    // The display size is the project's (the runtime's display width and height).
    ScrollScreen(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect, uint16_t id,
                 float displayWidth, float displayHeight);
    ~ScrollScreen() override;

    // Vertical when the screen is taller than the display, else horizontal when it is wider.
    static ScrollMode ModeFor(float displayWidth, float displayHeight, float screenWidth,
                              float screenHeight);

    void OnEnter() override;
    void OnLeave() override;
    // The scroll list goes on the screen itself; everything else into the content.
    bool AddObject(CGUIObject* object) override;
    bool RemoveObject(CGUIObject* object) override;
    // Empties the content; the list and the content stay until the screen goes.
    void RemoveAllObjects() override;

    ScrollMode GetScrollMode() const { return m_Mode; }
    CGUITouchScrollView& GetScrollList() const { return *m_List; }
    CGUICompositeObject& GetContent() const { return *m_Content; }
    bool HasFocusGuard() const { return m_FocusGuard; }

private:
    CGUITouchScrollView* m_List = nullptr;
    CGUICompositeObject* m_Content = nullptr;
    ScrollMode m_Mode = ScrollNone;
    bool m_FocusGuard = false;
};

} // namespace Screens
