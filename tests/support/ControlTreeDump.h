// A text dump of a kit object tree for tests: one line per object, indented by depth, with the
// item type and the most derived class of every screen item ("1016 Controls::SliderTyped<int>").
#pragma once

#include <controls/ControlBase.h>
#include <controls/ScreenItem.h>

#include <kit/GUICompositeObject.h>

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

namespace Halyard::Test {

inline std::string Demangled(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// The class of the object behind a control.
inline std::string ClassOf(const Controls::ControlBase& control)
{
    return Demangled(typeid(control));
}

inline void DumpKitTree(const CGUIObject& object, std::string& out, int depth = 0)
{
    out.append(static_cast<size_t>(2 * depth), ' ');
    if (const auto* item = Controls::ScreenItem::Of(const_cast<CGUIObject*>(&object)))
        out += std::to_string(item->GetItemType()) + " ";
    out += Demangled(typeid(object)) + "\n";
    if (!object.IsCompositeObject())
        return;
    const auto& composite = static_cast<const CGUICompositeObject&>(object);
    for (size_t i = 0; i < composite.GetNumberOfChildren(); ++i)
        DumpKitTree(*composite.GetChild(i), out, depth + 1);
}

} // namespace Halyard::Test
