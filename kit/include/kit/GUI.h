// The kit's root: the top of the object tree and one turn of the main loop.
#pragma once

#include <kit/GUICompositeObject.h>

#include <cstdint>
#include <vector>

class HALYARD_KIT_EXPORT CGUI : public CGUICompositeObject
{
public:
    // The first root built is the kit's (Instance) until destroyed. Opens the command handler.
    CGUI(eC_Value x, eC_Value y, eC_Value width, eC_Value height, ObjectHandle_t id = NO_HANDLE);
    ~CGUI() override;

    static CGUI* Instance();

    // One turn: an event from the input media (waiting at most what the timers, commands and
    // redraw allow), the due timers, the queued commands, the redraw of the invalidated area.
    // False once the root was told to quit; the quit stays.
    bool RunOnce();
    // The current turn does nothing more after it (no further phase, no redraw); queued commands
    // are dropped and new ones refused from now on.
    void Quit();
    bool IsQuitting() const { return m_Quit; }

    // Dispatches one event into the tree (RunOnce does this with the input media's events).
    void HandleEvent(const CGUIEvent& event);

    // The longest wait of one turn (ms): the input media never blocks longer.
    void SetMaxWait(uint32_t ms) { m_MaxWaitMs = ms; }
    uint32_t GetMaxWait() const { return m_MaxWaitMs; }
    // The shortest time between two frames (ms; 0: none): invalidations that come faster, such
    // as values changing many times within one display refresh, share the next frame.
    void SetMinFrameInterval(uint32_t ms) { m_MinFrameMs = ms; }
    uint32_t GetMinFrameInterval() const { return m_MinFrameMs; }

    // Input roots (popups, keyboards, full-screen markers): pointer input reaches only the top
    // root (the last added) and its descendants, key input the focus only while it lies inside
    // it. The kit root is the bottom root and never in the list. Adding a root that is in the
    // list already moves it to the end. Whenever the top root changes, a focus outside the new
    // top root is dropped. A deleted root leaves the list by itself.
    void AddInputRoot(CGUIObject* root);
    void RemoveInputRoot(CGUIObject* root);
    // The top root: the last live one added, else the kit root.
    CGUIObject* GetInputRoot() const;
    // The live roots, oldest first.
    std::vector<CGUIObject*> GetInputRoots() const;
    // False when the object is not focusable or takes no input; null clears the focus.
    bool SetFocus(CGUIObject* object);
    CGUIObject* GetFocusedObject() const { return m_Focus.Get(); }
    CGUIObject* GetPressedObject() const { return m_Pressed.Get(); }
    // Ends the current press; the pressed object gets a button-up at (-1, -1) unless suppressed.
    void ReleasePressedObject(bool sendButtonUp = true);

    // Root invalidation through the installed graphics wrapper, cut to the root.
    void InvalidateRect(const CGUIRect& absRect) const;
    // Draws every invalidated area and presents it (RunOnce does this last).
    bool Redraw();
    // True while `object` or one of its ancestors is in its DoDraw for an area that holds
    // absRect: what it changes now is painted in this frame (descendants are drawn after it), so
    // the change needs no frame of its own. Drawing code sets its texts' looks on every draw.
    bool IsBeingPainted(const CGUIObject& object, const CGUIRect& absRect) const;

private:
    void DrawObject(CGUIObject& object, const CGUIRect& area);
    void DrawTree(CGUIObject& object, const CGUIRect& area);
    // One walk for several disjoint areas: each object is drawn once per area it meets, clipped
    // to that area, so every pixel sees the same drawing order as one walk per area.
    struct AreaIndex;
    void DrawTree(CGUIObject& object, const AreaIndex& areas);
    void DropFocusOutsideInputRoot();
    // Sends to the first object of the chain from `object` up to the input root that handles it.
    template <class Call> bool Bubble(CGUIObject* start, const CGUIEvent& event, Call&& call);
    uint32_t ComputeWait() const;
    // Ms until the next frame may be drawn; 0 when it may be drawn now.
    uint32_t TimeToNextFrame() const;

    const CGUIObject* m_Drawing = nullptr;
    CGUIRect m_DrawingArea;
    bool m_Quit = false;
    uint32_t m_MaxWaitMs = 100;
    uint32_t m_MinFrameMs = 0;
    uint32_t m_LastFrameTick = 0;
    bool m_FrameDrawn = false;
    std::vector<CGUIObjectHandle> m_InputRoots;
    CGUIObjectHandle m_Focus;
    CGUIObjectHandle m_Pressed;
    eC_Value m_LastPointerX = 0;
    eC_Value m_LastPointerY = 0;
};
