/*
 * Publishes a tray icon with a one-level menu on the user's session bus through sd-bus. Opening
 * connects, checks that a tray watcher is running, exports the item and menu objects, claims a bus
 * name and registers it with the watcher, in that order. From then on the desktop drives
 * everything: it reads properties and calls methods, and the static handlers answer them from the
 * options given at creation. Those handlers run only inside Process, so the owner has to keep
 * calling it, and onCommand runs on that same thread.
 */
#include <platform/gui/TrayIcon.h>

#include <systemd/sd-bus.h>

#include <string>
#include <unistd.h>

namespace Platform::Gui {
namespace {

// The registration call passes only a bus name, so the watcher looks for the item at the
// conventional ItemPath. MenuPath is free to choose, because the tray reads it from the Menu
// property.
constexpr const char* WatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* ItemPath = "/StatusNotifierItem";
constexpr const char* MenuPath = "/MenuBar";

// The address of this object is handed to sd-bus as the user data of both tables, so it must stay
// put while the slots exist. An onCommand handler must not destroy the icon, as Process and the
// running callback still use it.
class SdBusTrayIcon final : public TrayIconAbs
{
public:
    explicit SdBusTrayIcon(TrayIconOptions options) : m_Options(std::move(options)) {}
    ~SdBusTrayIcon() override
    {
        // Releasing the slots first withdraws both tables, so no callback can reach this object
        // while the bus is flushed and closed. All three calls accept null, which lets a
        // half-finished Open be cleaned up here too.
        sd_bus_slot_unref(m_MenuSlot);
        sd_bus_slot_unref(m_ItemSlot);
        sd_bus_flush_close_unref(m_Bus);
    }

    bool Open(std::string& reason)
    {
        if (sd_bus_open_user(&m_Bus) < 0) {
            reason = "no session bus";
            return false;
        }
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        // sd-bus writes a "b" value into an int, so a C++ bool would be too small. It stays 0 when
        // the call fails, so a failed query and an absent watcher end the same way below.
        int owned = 0;
        const int asked = sd_bus_call_method(m_Bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                             "org.freedesktop.DBus", "NameHasOwner", &error, &reply,
                                             "s", WatcherName);
        if (asked >= 0)
            sd_bus_message_read(reply, "b", &owned);
        sd_bus_message_unref(reply);
        // Freeing also resets the error to its empty state, which the registration call below
        // needs to use it again.
        sd_bus_error_free(&error);
        if (!owned) {
            reason = "nothing on the session bus shows tray items";
            return false;
        }
        // Process 1234 gets "org.kde.StatusNotifierItem-1234-1". The suffix is fixed, so a second
        // icon alive in the same process asks for a taken name and its Open fails.
        m_Name = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";
        // The objects come before the name and the name before the registration, so that whoever
        // learns of the item finds it complete.
        if (sd_bus_add_object_vtable(m_Bus, &m_ItemSlot, ItemPath, "org.kde.StatusNotifierItem",
                                     ItemTable, this) < 0 ||
            sd_bus_add_object_vtable(m_Bus, &m_MenuSlot, MenuPath, "com.canonical.dbusmenu",
                                     MenuTable, this) < 0 ||
            sd_bus_request_name(m_Bus, m_Name.c_str(), 0) < 0) {
            reason = "the tray item cannot be published";
            return false;
        }
        const int registered =
            sd_bus_call_method(m_Bus, WatcherName, "/StatusNotifierWatcher", WatcherName,
                               "RegisterStatusNotifierItem", &error, nullptr, "s", m_Name.c_str());
        sd_bus_error_free(&error);
        if (registered < 0) {
            reason = "the tray refused the item";
            return false;
        }
        return true;
    }

    void Process() override
    {
        // A positive result means that something was handled and more may be queued; 0 (nothing
        // left) and a negative error both end the loop.
        while (sd_bus_process(m_Bus, nullptr) > 0) {
        }
    }
    // For waiting in a poll loop. Calls that arrived while Open waited for its replies are already
    // in sd-bus's own queue and do not make the descriptor readable, so run Process once before
    // the first wait.
    int GetFd() const override { return sd_bus_get_fd(m_Bus); }

private:
    void Choose(uint32_t command)
    {
        if (m_Options.onCommand)
            m_Options.onCommand(command);
    }

    // One getter serves the whole item table. The two properties that are not strings return
    // early, since the type appended must match the table's; Title is the name left over at the
    // end and gets the tip.
    static int ItemProperty(sd_bus*, const char*, const char*, const char* property,
                            sd_bus_message* reply, void* self, sd_bus_error*)
    {
        const auto* icon = static_cast<SdBusTrayIcon*>(self);
        const std::string name = property;
        if (name == "ItemIsMenu")
            return sd_bus_message_append(reply, "b", 0);
        if (name == "Menu")
            return sd_bus_message_append(reply, "o", MenuPath);
        const char* text = name == "Category"   ? "ApplicationStatus"
                           : name == "Id"       ? "halyard-webdaemon"
                           : name == "Status"   ? "Active"
                           : name == "IconName" ? icon->m_Options.iconName.c_str()
                                                : icon->m_Options.tip.c_str();
        return sd_bus_message_append(reply, "s", text);
    }

    // Activating the icon runs the first menu entry: with commands 7 and 9 it chooses 7. An empty
    // menu is only acknowledged.
    static int Activate(sd_bus_message* call, void* self, sd_bus_error*)
    {
        auto* icon = static_cast<SdBusTrayIcon*>(self);
        if (!icon->m_Options.menu.empty())
            icon->Choose(icon->m_Options.menu.front().command);
        return sd_bus_reply_method_return(call, "");
    }
    // The empty reply keeps the caller from getting an unknown-method error.
    static int Ignore(sd_bus_message* call, void*, sd_bus_error*)
    {
        return sd_bus_reply_method_return(call, "");
    }

    static int MenuProperty(sd_bus*, const char*, const char*, const char* property,
                            sd_bus_message* reply, void*, sd_bus_error*)
    {
        const std::string name = property;
        if (name == "Version")
            return sd_bus_message_append(reply, "u", 3u);
        // The 0 is the element count: an empty string array.
        if (name == "IconThemePath")
            return sd_bus_message_append(reply, "as", 0);
        return sd_bus_message_append(reply, "s", name == "TextDirection" ? "ltr" : "normal");
    }

    // Sends layout revision 1 and a root with id 0, whose children are the menu entries; two
    // entries get the ids 1 and 2, which Event maps back.
    static int GetLayout(sd_bus_message* call, void* self, sd_bus_error*)
    {
        const auto* icon = static_cast<SdBusTrayIcon*>(self);
        sd_bus_message* reply = nullptr;
        int r = sd_bus_message_new_method_return(call, &reply);
        // Stores each result in r and tells whether to go on. The first failure skips the
        // remaining steps, stays in r and is returned, which sd-bus turns into an error reply.
        auto ok = [&r](int result) { return (r = result) >= 0; };
        ok(r) && ok(sd_bus_message_append(reply, "u", 1u)) &&
            ok(sd_bus_message_open_container(reply, 'r', "ia{sv}av")) &&
            ok(sd_bus_message_append(reply, "i", 0)) &&
            ok(sd_bus_message_append(reply, "a{sv}", 1, "children-display", "s", "submenu")) &&
            ok(sd_bus_message_open_container(reply, 'a', "v"));
        for (size_t i = 0; r >= 0 && i < icon->m_Options.menu.size(); ++i) {
            // Children travel as variants, so each one opens a variant and then a struct, and the
            // two closes undo them in reverse.
            ok(sd_bus_message_open_container(reply, 'v', "(ia{sv}av)")) &&
                ok(sd_bus_message_open_container(reply, 'r', "ia{sv}av")) &&
                ok(sd_bus_message_append(reply, "i", static_cast<int>(i + 1))) &&
                ok(sd_bus_message_append(reply, "a{sv}", 1, "label", "s",
                                         icon->m_Options.menu[i].label.c_str())) &&
                ok(sd_bus_message_append(reply, "av", 0)) &&
                ok(sd_bus_message_close_container(reply)) &&
                ok(sd_bus_message_close_container(reply));
        }
        r >= 0 && ok(sd_bus_message_close_container(reply)) &&
            ok(sd_bus_message_close_container(reply)) && ok(sd_bus_send(nullptr, reply, nullptr));
        sd_bus_message_unref(reply);
        return r;
    }

    static int Event(sd_bus_message* call, void* self, sd_bus_error*)
    {
        auto* icon = static_cast<SdBusTrayIcon*>(self);
        int id = 0;
        const char* kind = nullptr;
        // Reads just the first two of the four arguments; the variant and the timestamp after them
        // are not needed.
        if (sd_bus_message_read(call, "is", &id, &kind) < 0)
            return -EINVAL;
        // Ids name the items from 1; anything else is not ours.
        if (kind && std::string(kind) == "clicked" && id >= 1 &&
            static_cast<size_t>(id) <= icon->m_Options.menu.size())
            icon->Choose(icon->m_Options.menu[static_cast<size_t>(id) - 1].command);
        return sd_bus_reply_method_return(call, "");
    }
    static int AboutToShow(sd_bus_message* call, void*, sd_bus_error*)
    {
        // False tells the tray that its layout is still current; the menu does not change after
        // construction.
        return sd_bus_reply_method_return(call, "b", 0);
    }
    static int GetGroupProperties(sd_bus_message* call, void*, sd_bus_error*)
    {
        return sd_bus_reply_method_return(call, "a(ia{sv})", 0);
    }

    static const sd_bus_vtable ItemTable[];
    static const sd_bus_vtable MenuTable[];

    TrayIconOptions m_Options;
    sd_bus* m_Bus = nullptr;
    sd_bus_slot* m_ItemSlot = nullptr;
    sd_bus_slot* m_MenuSlot = nullptr;
    std::string m_Name;
};

// The signatures here must agree with what the handlers append and read. CONST promises values
// that never change, so making an option changeable means changing these flags as well.
const sd_bus_vtable SdBusTrayIcon::ItemTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Category", "s", ItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Id", "s", ItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Title", "s", ItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", ItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconName", "s", ItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("ItemIsMenu", "b", ItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Menu", "o", ItemProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("Activate", "ii", "", Activate, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", Ignore, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("ContextMenu", "ii", "", Ignore, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Scroll", "is", "", Ignore, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

const sd_bus_vtable SdBusTrayIcon::MenuTable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Version", "u", MenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", MenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", MenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "as", MenuProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", GetLayout, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", GetGroupProperties,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Event", "isvu", "", Event, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShow", "i", "b", AboutToShow, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};

} // namespace

std::unique_ptr<TrayIconAbs> CreateTrayIcon(TrayIconOptions options, std::string& reason)
{
    // When Open fails, leaving the function destroys the icon and with it whatever was already
    // opened; reason is set on each failing path.
    auto icon = std::make_unique<SdBusTrayIcon>(std::move(options));
    if (!icon->Open(reason))
        return nullptr;
    return icon;
}

} // namespace Platform::Gui
