/*
 * Hands the embedded resource pack to the kit and keeps the default font and images registered for
 * as long as the object lives. The destructor frees the same ids through the same image list.
 */
#include <runner/DefaultResources.h>

#include <kit/GUIResourceFileHandler.h>
#include <kit/GUIResourceManager.h>

namespace DefaultResources {
// A const at namespace scope has internal linkage unless it is declared extern.
extern const unsigned char kPack[];
extern const std::size_t kPackSize;

const unsigned char* PackData()
{
    return kPack;
}

size_t PackSize()
{
    return kPackSize;
}
} // namespace DefaultResources

DefaultKitResources::DefaultKitResources()
{
    // The pack is set before the registrations below, which name their resources without a path.
    CGUIResourceFileHandler::SetResourceData(DefaultResources::PackData(),
                                             DefaultResources::PackSize());
    CGUIResourceManager& manager = CGUIResourceManager::Instance();
    manager.RegisterFontResource(FNT_DEFAULT, DefaultResources::FontName,
                                 DefaultResources::FontSize);
    // The whole list is registered before the first image is requested.
    for (const auto& [id, name] : DefaultResources::Images)
        manager.RegisterImageResource(id, name);
    for (const auto& [id, name] : DefaultResources::Images)
        manager.RequestImageResource(id);
}

DefaultKitResources::~DefaultKitResources()
{
    CGUIResourceManager& manager = CGUIResourceManager::Instance();
    manager.FreeFontResource(FNT_DEFAULT);
    for (const auto& [id, name] : DefaultResources::Images)
        manager.FreeImageResource(id);
}
