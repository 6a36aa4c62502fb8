/*
 * Runs kit code without a window: texts are recorded instead of drawn, and input and time come
 * from a queue and a clock the test controls. Post queues a message and then runs one turn of the
 * loop. Handlers report through Note, whose return value tells the kit whether the event was
 * handled.
 */
#include "KitHarness.h"

#include <sstream>

namespace KitTest {

void FixedFont::GetTextExtent(const std::string& text, eC_Value& width, eC_Value& height)
{
    width = CharWidth * static_cast<eC_Value>(eC_String(text).GetLength());
    height = LineHeight;
}

void FixedFont::Text(eC_Value x, eC_Value y, const std::string& text)
{
    if (auto* rec = dynamic_cast<CGfxWrapRec*>(CGfxWrap::GetInstance()))
        rec->RecordText(x, y, text, GetFont());
}

Harness::Harness()
{
    clock.SetTickMs(StartTick);
    CGfxWrap::SetInstance(&gfx);
    CFntWrap::SetInstance(&font);
}

Harness::~Harness()
{
    // Must come first, so that the objects go while the graphics and font wrappers are still
    // installed.
    root.RemoveAllObjects();
    CGfxWrap::ClearInstance(&gfx);
    CFntWrap::ClearInstance(&font);
}

void Harness::Post(uint32_t message, int x, int y, uintptr_t wParam)
{
    queue.Post(ScriptedInput::Window, message, wParam, Platform::MakePointParam(x, y));
    Turn();
}

void Harness::RunFor(uint32_t ms, uint32_t stepMs)
{
    // Rounds up to whole steps: 12 ms in steps of 5 advance the clock by 15. stepMs must be above
    // zero or the loop never ends.
    for (uint32_t done = 0; done < ms; done += stepMs) {
        clock.AdvanceMs(stepMs);
        Turn();
    }
}

bool Probe::Note(const std::string& what)
{
    m_Log.push_back(m_Name + ":" + what);
    return m_Handles;
}

bool Probe::Note(const std::string& what, eC_Value a)
{
    std::ostringstream s;
    s << m_Name << ":" << what << "(" << a << ")";
    m_Log.push_back(s.str());
    return m_Handles;
}

bool Probe::Note(const std::string& what, eC_Value a, eC_Value b)
{
    std::ostringstream s;
    s << m_Name << ":" << what << "(" << a << "," << b << ")";
    m_Log.push_back(s.str());
    return m_Handles;
}

} // namespace KitTest
