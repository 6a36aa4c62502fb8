// Headless harness of the kit suites: injected clock, scripted input through a real message
// queue, a recording graphics wrapper, a font of fixed metrics and a root of 800 x 480.
#pragma once

#include "support/ManualClock.h"

#include <kit/FntWrap.h>
#include <kit/GUI.h>
#include <kit/GUICommand.h>
#include <kit/GUIInputWindows.h>
#include <kit/GfxWrapRec.h>
#include <kit/eC_String.h>

#include <platform/MessageQueue.h>

#include <memory>
#include <string>
#include <vector>

namespace KitTest {

// Every code point is 10 px wide, a line 20 px high (ascender 16). Texts land in the
// recording graphics wrapper.
class FixedFont final : public CFntWrap
{
public:
    static constexpr eC_Value CharWidth = 10;
    static constexpr eC_Value LineHeight = 20;

    bool CreateFont(FontResource_t, const std::string&, uint32_t, uint32_t) override
    {
        return true;
    }
    void FreeFont(FontResource_t) override {}
    bool HasFont(FontResource_t) const override { return true; }
    void GetTextExtent(const std::string& text, eC_Value& width, eC_Value& height) override;
    eC_Value GetFontHeight() override { return LineHeight; }
    eC_Value GetAscender() override { return 16; }
    int32_t GetLineGap() override { return 0; }
    eC_Value GetAverageCharWidth() override { return CharWidth; }
    void Text(eC_Value x, eC_Value y, const std::string& text) override;
};

// Never waits: the wait the kit asked for is recorded, the queue only peeked.
class ScriptedInput final : public CGUIInputWindows
{
public:
    ScriptedInput(Platform::MessageQueue& queue) : CGUIInputWindows(queue, Window) {}
    static constexpr Platform::WindowHandle Window = 1;

    bool GetNextMessage(Platform::Message& msg, uint32_t waitMs) override
    {
        m_Waits.push_back(waitMs);
        return GetQueue().Peek(msg, 0, 0, 0, Platform::PeekMode::Remove);
    }
    const std::vector<uint32_t>& Waits() const { return m_Waits; }

private:
    std::vector<uint32_t> m_Waits;
};

class Harness
{
public:
    static constexpr uint32_t StartTick = 10'000;

    Harness();
    ~Harness();

    Halyard::Test::ManualClock clock;
    Halyard::Test::ScopedClock scopedClock{clock};
    Platform::MessageQueue queue;
    CGfxWrapRec gfx{800, 480};
    FixedFont font;
    CGUI root{0, 0, 800, 480};
    ScriptedInput input{queue};

    // Posts the message and runs one turn per message queued so far.
    void Post(uint32_t message, int x, int y, uintptr_t wParam = 0);
    void Press(int x, int y) { Post(Platform::Msg::LButtonDown, x, y, Platform::MouseKey::Left); }
    void Move(int x, int y) { Post(Platform::Msg::MouseMove, x, y); }
    void Release(int x, int y) { Post(Platform::Msg::LButtonUp, x, y); }
    // A press and release, then a second later than a double click would allow.
    void Click(int x, int y)
    {
        Press(x, y);
        Release(x, y);
        clock.AdvanceMs(1000);
    }
    // One turn of the loop.
    bool Turn() { return root.RunOnce(); }
    // Turns until the clock has advanced by ms, in steps of stepMs.
    void RunFor(uint32_t ms, uint32_t stepMs = 5);
};

// An object that logs its handler calls as "<name>:<handler>" and answers with `handles`.
class Probe : public CGUIObject
{
public:
    Probe(CGUICompositeObject* parent, const CGUIRect& rect, std::string name,
          std::vector<std::string>& log, bool handles = true)
        : CGUIObject(parent, rect), m_Name(std::move(name)), m_Log(log), m_Handles(handles)
    {}
    bool DoDraw() override { return s_LogDraws ? Note("draw") : false; }
    bool DoClick(eC_Value x, eC_Value y) override { return Note("click", x, y); }
    bool DoButtonDown(eC_Value x, eC_Value y) override { return Note("down", x, y); }
    bool DoButtonUp(eC_Value x, eC_Value y) override { return Note("up", x, y); }
    bool DoLongClick(eC_Value x, eC_Value y) override { return Note("long", x, y); }
    bool DoDoubleClick(eC_Value x, eC_Value y) override { return Note("double", x, y); }
    bool DoDrag(eC_Value dx, eC_Value dy, eC_Value, eC_Value) override
    {
        return Note("drag", dx, dy);
    }
    bool DoKeyDown(const CGUIKeyboardEvent& e) override
    {
        return Note("key", eC_Value(e.GetKeyCode()));
    }
    bool DoChar(const CGUIKeyboardEvent& e) override
    {
        return Note("char", eC_Value(e.GetCharacter()));
    }
    bool DoUserEvent(const CGUIUserEvent& e) override
    {
        return Note("user", eC_Value(e.GetValue()));
    }

    // Draw calls are logged only while set (the redraw tests).
    static inline bool s_LogDraws = false;

protected:
    bool Note(const std::string& what);
    bool Note(const std::string& what, eC_Value a);
    bool Note(const std::string& what, eC_Value a, eC_Value b);

    std::string m_Name;
    std::vector<std::string>& m_Log;

public:
    bool m_Handles;
};

class ProbeComposite : public CGUICompositeObject
{
public:
    ProbeComposite(CGUICompositeObject* parent, const CGUIRect& rect, std::string name,
                   std::vector<std::string>& log, bool handles = true)
        : CGUICompositeObject(parent, rect), m_Name(std::move(name)), m_Log(log), m_Handles(handles)
    {}
    bool DoDraw() override { return Probe::s_LogDraws ? Note("draw") : false; }
    bool DoPostDraw() override { return Probe::s_LogDraws ? Note("postdraw") : false; }
    bool DoClick(eC_Value, eC_Value) override { return Note("click"); }
    bool DoButtonDown(eC_Value, eC_Value) override { return Note("down"); }
    bool DoButtonUp(eC_Value, eC_Value) override { return Note("up"); }
    bool DoKeyDown(const CGUIKeyboardEvent&) override { return Note("key"); }

private:
    bool Note(const std::string& what)
    {
        m_Log.push_back(m_Name + ":" + what);
        return m_Handles;
    }
    std::string m_Name;
    std::vector<std::string>& m_Log;

public:
    bool m_Handles;
};

} // namespace KitTest
