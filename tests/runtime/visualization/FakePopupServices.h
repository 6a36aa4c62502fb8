// Popup services of a root visualization over popups that a test describes by id: cached ones
// stay with the fake, file ones are made as the root's children for the root to delete. Every
// popup writes down what the root asks of it.
#pragma once

#include <visualization/PopupServices.h>

#include <screens/PopupScreen.h>
#include <screens/StandardScreen.h>

#include <kit/GUICompositeObject.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Halyard::Test {

// What a test can choose for a popup. The defaults describe an active, non-modal popup that agrees
// to be closed.
struct PopupTraits
{
    CGUIRect rect{100, 100, 300, 200};
    bool modal = false;
    bool active = true;
    bool nonBlocking = false;
    bool background = false;
    bool refuseClose = false;
    uint16_t openScript = 0xFFFF;
    uint16_t closeScript = 0xFFFF;
};

// Serves as popup screen and as its own edit context, so opening, closing, confirming and
// cancelling all land in one ordered log. The log is held by reference and must outlive the popup,
// whose destructor still writes to it.
class TestPopup final : public Screens::PopupScreen, public Screens::PopupEditContextAbs
{
public:
    // positions: the map of a position store that remembers nothing across runs; null: none.
    TestPopup(CGUICompositeObject* parent, uint16_t id, const PopupTraits& traits, bool cached,
              std::vector<std::string>& log,
              Screens::PopupPositionStore::PositionMap* positions = nullptr)
        : PopupScreen(parent, nullptr, traits.rect, id, KindPopupWindow, traits.background, false),
          m_Traits(traits), m_Cached(cached), m_Log(log)
    {
        // The first callback finds nothing and the second discards what it gets, so a position
        // survives only in the caller's map. That map must outlive the popup; its entry goes by
        // the popup's id.
        if (positions != nullptr) {
            SetPositionStore(std::make_unique<Screens::PopupPositionStore>(
                *positions, [](uint32_t, int16_t&, int16_t&) { return false; },
                [](uint32_t, int16_t, int16_t) {}));
            SetPositionId(id);
        }
        SetOpenScript(traits.openScript);
        SetCloseScript(traits.closeScript);
        SetBackgroundColor(0xFFFFFFFFu);
    }
    // Makes visible when, and whether, a popup is deleted. The id can still be read because the
    // base class is destroyed afterwards.
    ~TestPopup() override { m_Log.push_back("deleted " + std::to_string(GetId())); }

    bool IsModal() const override { return m_Traits.modal; }
    bool IsActive() const override { return m_Traits.active; }
    bool IsNonBlocking() const override { return m_Traits.nonBlocking; }
    // Logs the close code, not the popup id, and does so even when the close is then refused.
    bool AcceptClose(uint16_t code) override
    {
        m_Log.push_back("accept " + std::to_string(code));
        return !m_Traits.refuseClose;
    }
    PopupEditContextAbs* GetEditContext() override { return this; }
    void CompleteOpen() override { m_Log.push_back("complete " + std::to_string(GetId())); }
    void TakeFocus() override {}
    void OnClosePopup() override
    {
        // The entry is written before the position is saved, and the call is made with or without
        // a position store.
        m_Log.push_back("closed " + std::to_string(GetId()));
        SavePosition();
    }
    bool IsOwnedByCache() const override { return m_Cached; }
    void SuspendAll() override { ++suspended; }
    void ResumeAll() override { --suspended; }

    void Confirm() override { m_Log.push_back("confirm " + std::to_string(GetId())); }
    void Cancel() override { m_Log.push_back("cancel " + std::to_string(GetId())); }

    // Balance of the two calls above: 0 when they match, positive while suspended, negative after
    // a surplus resume.
    int suspended = 0;
    // A copy taken at construction. Later edits to the service's traits do not reach an existing
    // popup, so a test changes this member instead.
    PopupTraits m_Traits;

private:
    bool m_Cached;
    std::vector<std::string>& m_Log;
};

class FakePopupServices final : public PopupServicesAbs
{
public:
    // Cached popups are made as children of parent, which deletes them in the end.
    FakePopupServices(CGUICompositeObject& parent, std::vector<std::string>& log)
        : m_Parent(parent), m_Log(log)
    {}

    // Makes the popup on the first request and returns the same object afterwards. An unknown id
    // gives null without counting a file error, unlike LoadPopupFile.
    Screens::ScreenAbs* GetCachedPopup(uint16_t id, uint8_t) override
    {
        const auto found = traits.find(id);
        if (found == traits.end()) {
            return nullptr;
        }
        // A reference to the map slot, so the assignment below also stores the new popup for the
        // next request.
        TestPopup*& popup = cached[id];
        if (popup == nullptr) {
            popup = new TestPopup(&m_Parent, id, found->second, true, m_Log);
        }
        return popup;
    }
    // Each call makes a new popup, but all of them share the positions map, which lets a reopened
    // popup find the position of its predecessor.
    Screens::ScreenAbs* LoadPopupFile(uint16_t id, CGUICompositeObject& parent) override
    {
        const auto found = traits.find(id);
        if (found == traits.end()) {
            ++fileErrors;
            return nullptr;
        }
        return new TestPopup(&parent, id, found->second, false, m_Log, positions);
    }
    // Independent of traits: an id can count as listed here and still fail in LoadPopupFile.
    bool HasScreenFile(uint16_t id) const override { return unlisted.count(id) == 0; }
    Screens::ScreenAbs* LoadPanelScreen(uint16_t id, CGUICompositeObject& parent) override
    {
        // Counted before the check, so failed attempts are included; a successful call makes a new
        // screen each time.
        ++panelLoads;
        if (missingPanels.count(id) != 0) {
            ++fileErrors;
            return nullptr;
        }
        auto* screen = new Screens::StandardScreen(&parent, nullptr, panelRect, id,
                                                   Screens::ScreenAbs::KindContent, nullptr);
        screen->SetBackgroundColor(0xFF00FF00u);
        return screen;
    }

    std::map<uint16_t, PopupTraits> traits;
    // Pointers only, as the parent owns the popups; they must not be used after the parent has
    // deleted its children.
    std::map<uint16_t, TestPopup*> cached;
    Screens::PopupPositionStore::PositionMap* positions = nullptr;
    std::set<uint16_t> missingPanels;
    // Ids the project lists no screen file for.
    std::set<uint16_t> unlisted;
    CGUIRect panelRect{0, 0, 200, 480};
    int fileErrors = 0;
    int panelLoads = 0;

private:
    CGUICompositeObject& m_Parent;
    std::vector<std::string>& m_Log;
};

} // namespace Halyard::Test
