// The screen and keyboard loader over screen files: the item list reader fills a standard screen
// (a keyboard object for keyboard kinds) one record per step, and the pop-up screens shown
// inside buttons are read whole.
#pragma once

#include <resources/ScreenLoader.h>

#include <items/ControlFactory.h>
#include <screens/ItemContainer.h>

#include <kit/GUIObject.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CGUICompositeObject;
class Runtime;

namespace Items {
class ItemList;
}

namespace Tiller::Utility {
class TextFile;
}

class ConfigurationAbs;

namespace Screens {
class PopupWindow;
class ScreenBase;
} // namespace Screens

namespace Resource {

// The full file name of a screen (kind 255) or of a keyboard of the value kind.
using ScreenPathFunction = std::function<std::string(uint16_t id, uint8_t kind)>;

class ItemListLoader final : public ScreenLoaderAbs
{
public:
    // factory: the control factory the records are built with; it must outlive the loader.
    ItemListLoader(ScreenPathFunction path, Items::ControlFactoryAbs& factory,
                   Items::ItemEnvironment environment, Runtime* runtime = nullptr);
    ~ItemListLoader() override;
    ItemListLoader(const ItemListLoader&) = delete;
    ItemListLoader& operator=(const ItemListLoader&) = delete;

    bool Start(uint16_t id, uint8_t kind) override;
    Step ReadNext() override;
    std::unique_ptr<Screens::ScreenBase> Take() override;
    void Close() override;
    bool InProgress() const override { return m_List != nullptr; }
    uint16_t GetId() const override { return m_Id; }
    uint8_t GetKind() const override { return m_Kind; }
    std::string GetFileName(uint16_t id, uint8_t kind) const override { return m_Path(id, kind); }

    // Reads a keyboard list whole into an existing keyboard object, which must stay until
    // CloseKeyboard or the next LoadKeyboard; false with the file-read message (action 0) when
    // the file is missing or cannot be read, and what the list built before it failed is removed.
    bool LoadKeyboard(uint16_t id, uint8_t kind, Screens::ScreenBase& keyboard) override;
    // Ends a keyboard list in progress and removes the controls it put into the keyboard.
    void CloseKeyboard() override;

    // How many link-table entries a screen may read from the screen prefetch file (0xFFFFFFFF:
    // all); 0 while prefetching is disabled. Without it screens get no links.
    void SetLinkLimit(std::function<uint32_t()> limit) { m_LinkLimit = std::move(limit); }

private:
    // The loaded screen's prefetch links; a missing or damaged prefetch file leaves it without.
    void ReadLinks(Screens::ScreenBase& screen) const;
    Step Fail();
    // The keyboard object for a keyboard list: a system keyboard of the id's kind when the
    // project selects keyboards by id, else the value keyboard of the data type.
    std::unique_ptr<Screens::ScreenBase> MakeKeyboard(uint16_t id, uint8_t dataType);

    ScreenPathFunction m_Path;
    Items::ControlFactoryAbs& m_Factory;
    Items::ItemEnvironment m_Environment;
    Runtime* m_Runtime;
    std::unique_ptr<Tiller::Utility::TextFile> m_File;
    std::unique_ptr<Items::ItemList> m_List;
    std::unique_ptr<Screens::ScreenBase> m_Screen;
    std::unique_ptr<Screens::ScreenBase> m_Done;
    std::function<uint32_t()> m_LinkLimit;
    // The keyboard the last LoadKeyboard filled; it may go before the loader.
    CGUIObjectHandle m_Keyboard;
    bool m_HeadRead = false;
    uint16_t m_Id = 0;
    uint8_t m_Kind = 0;
};

// A pop-up screen read whole from the file of the id (screens shown inside buttons); not cached.
// It scrolls when it is larger than the display. The parent kit object owns it (the caller does
// when parent is null). Null when the file is missing (file-read message, action 0) or cannot be
// read (the same message, action 0 as well: a damaged pop-up file must not stop the runtime
// mid-operation).
Screens::ScreenBase* LoadScreenFile(uint16_t id, CGUICompositeObject* parent,
                                    const std::string& path, Items::ControlFactoryAbs& factory,
                                    const Items::ItemEnvironment& environment, float displayWidth,
                                    float displayHeight, Runtime* runtime = nullptr);

// A popup window read whole from the file of the id, remembering its position in the
// configuration (when given); not cached. Null after the file-read message (action 0) when the
// file is missing or cannot be read; the built-in keyboard ids 65010 to 65012 come up empty
// without their file.
Screens::PopupWindow* LoadPopupWindow(uint16_t id, CGUICompositeObject* parent,
                                      const std::string& path, Items::ControlFactoryAbs& factory,
                                      const Items::ItemEnvironment& environment,
                                      ConfigurationAbs* configuration, Runtime* runtime = nullptr);

// A passive screen (kind 1: it reads its values once instead of observing them) read whole from a
// screen file without being shown: no parent, owned by the caller, the owner control told when it
// goes. Null without a message when the file cannot be opened; null after the file-read message
// when it cannot be read.
Screens::ScreenBase* LoadPassiveScreen(uint16_t id, const std::string& path,
                                       Items::ControlFactoryAbs& factory,
                                       const Items::ItemEnvironment& environment,
                                       Controls::ControlBase* owner, Runtime* runtime = nullptr);

} // namespace Resource
