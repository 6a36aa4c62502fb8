/*
 * Creates the function registry for each runtime variant. Create calls the variant's Build and
 * then lets the module, if one is set, register with the result. The Build methods share Filled,
 * which makes the registry and runs a table builder on it, so they differ only in the builder they
 * pass.
 */
#include <sf/Factory.h>

namespace SF {

std::shared_ptr<SpecialFunctions> Factory::Create(const detail::Permissions* permissions,
                                                  Runtime* runtime,
                                                  Tiller::Utility::WindowHandle window,
                                                  KeyboardHostAbs* root)
{
    std::shared_ptr<SpecialFunctions> registry = Build(permissions, runtime, window, root);
    // Register comes after Build, so the module receives a registry whose table is already filled.
    // A null registry is returned without registration.
    if (registry && m_Module) {
        m_Module->Register(registry);
    }
    return registry;
}

namespace {

using TableFill = std::function<void(SpecialFunctions&, Runtime*, Tiller::Utility::WindowHandle,
                                     KeyboardHostAbs*, const FunctionServices&)>;

std::shared_ptr<SpecialFunctions> Filled(const TableFill& fill,
                                         const detail::Permissions* permissions, Runtime* runtime,
                                         Tiller::Utility::WindowHandle window,
                                         KeyboardHostAbs* root, const FunctionServices& services)
{
    // The permissions go in at construction, so the registry has them before the builder adds its
    // first entry.
    auto registry = std::make_shared<SpecialFunctions>(permissions);
    fill(*registry, runtime, window, root, services);
    return registry;
}

} // namespace

std::shared_ptr<SpecialFunctions> FactoryHalyard::Build(const detail::Permissions* permissions,
                                                        Runtime* runtime,
                                                        Tiller::Utility::WindowHandle window,
                                                        KeyboardHostAbs* root)
{
    return Filled(detail::BuildTableHalyard, permissions, runtime, window, root, GetServices());
}

std::shared_ptr<SpecialFunctions>
FactoryHalyardDaemon::Build(const detail::Permissions* permissions, Runtime* runtime,
                            Tiller::Utility::WindowHandle window, KeyboardHostAbs* root)
{
    // The daemon gets the same table as FactoryHalyard.
    return Filled(detail::BuildTableHalyard, permissions, runtime, window, root, GetServices());
}

std::shared_ptr<SpecialFunctions> FactoryHWS::Build(const detail::Permissions* permissions,
                                                    Runtime* runtime,
                                                    Tiller::Utility::WindowHandle window,
                                                    KeyboardHostAbs* root)
{
    // BuildTableHWS takes m_Remote as an extra argument that TableFill has no place for, so the
    // lambda adds it. Capturing this is enough because Filled runs the builder before it returns.
    const auto fill = [this](SpecialFunctions& registry, Runtime* forRuntime,
                             Tiller::Utility::WindowHandle forWindow, KeyboardHostAbs* forRoot,
                             const FunctionServices& services) {
        detail::BuildTableHWS(registry, forRuntime, forWindow, forRoot, services, m_Remote);
    };
    return Filled(fill, permissions, runtime, window, root, GetServices());
}

} // namespace SF
