// A kit object at (10, 10, 60, 60) of its parent that writes down its press ("down") and the end
// of it ("up").
#pragma once

#include <kit/GUICompositeObject.h>
#include <kit/GUIObject.h>

#include <string>
#include <vector>

namespace Halyard::Test {

class PressProbe final : public CGUIObject
{
public:
    PressProbe(CGUICompositeObject* parent, std::vector<std::string>& log)
        : CGUIObject(parent, CGUIRect(10, 10, 60, 60)), m_Log(log)
    {}
    bool DoButtonDown(eC_Value, eC_Value) override
    {
        m_Log.push_back("down");
        return true;
    }
    bool DoButtonUp(eC_Value, eC_Value) override
    {
        m_Log.push_back("up");
        return true;
    }

private:
    std::vector<std::string>& m_Log;
};

} // namespace Halyard::Test
