// Tells the root whether an object lies wholly beneath an opaque popup or item, so that drawing it
// can be skipped. The test is chosen once from the overlap-check setting: 0 never hides, 2 walks
// every item drawn above the object, anything else compares it with the open popups only.
#pragma once

#include <kit/GUIRect.h>

#include <cstddef>
#include <cstdint>
#include <functional>

class CGUICompositeObject;
class CGUIObject;

// What the policy needs of the root visualization.
class PopupHideHostAbs
{
public:
    virtual ~PopupHideHostAbs() = default;
    // The kit object whose children are the screen, the popups and the other layers.
    virtual CGUICompositeObject& GetRootObject() = 0;
    // The open popups, bottom first.
    virtual size_t GetPopupCount() const = 0;
    virtual CGUIObject* GetPopupObject(size_t index) const = 0;
    // The popup's background colour has the alpha byte 0xFF.
    virtual bool IsPopupOpaque(size_t index) const = 0;
    virtual bool IsKeyboardOpen() const = 0;
};

// Half-open containment: both corners of inner lie in [x1, x2) x [y1, y2) of outer, so a rectangle
// does not contain one of its own size.
bool RectContains(const CGUIRect& outer, const CGUIRect& inner);

class PopupHidePolicy
{
public:
    enum class Test
    {
        Never,
        Simple,
        Deep,
    };
    static Test TestFor(uint32_t overlapCheck);

    // clip: the current clip rectangle for the deep test; empty: the graphics facade's.
    PopupHidePolicy(PopupHideHostAbs& root, uint32_t overlapCheck,
                    std::function<CGUIRect()> clip = {});

    bool IsCovered(CGUIObject* object) const;
    Test GetTest() const { return m_Test; }

private:
    bool SimpleTest(CGUIObject* object) const;
    bool DeepTest(CGUIObject* object) const;
    CGUIRect CurrentClip() const;

    PopupHideHostAbs& m_Root;
    Test m_Test;
    std::function<CGUIRect()> m_Clip;
};
