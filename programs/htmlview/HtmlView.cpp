// The page helper of one HTML viewer: a web view in an offscreen window at the viewer's size,
// joined to the runtime over descriptor 3. Every change of the page is drawn into a shared
// memory block and announced; pointer and key messages of the viewer reach the page.
//
//   halyard-htmlview <width> <height> [address]
//
// With an address the page loads as soon as the web view is there, and no picture goes out
// before it: the viewer's first picture is the page, not the empty view before it.
// Exit code 0 after SIGTERM or when the runtime closes the link, HtmlView::CannotStart when no
// display or web view can be had.

#include <controls/HtmlViewProtocol.h>
#include <platform/MessageChannel.h>
#include <platform/Process.h>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <glib-unix.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The web library keeps caches until the process ends; the runtime ends this helper by signal.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

namespace HV = Controls::HtmlView;

enum class StartPage
{
    None,
    Loading,   // the empty view is on show
    Committed, // the page's content is on its way: its first paint is the first picture
};

struct Helper
{
    Platform::MessageChannel link{3};
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    Platform::SharedMemory block;
    bool blockSent = false;
    int width = 0;
    int height = 0;
    bool sandboxed = false;
    // A frame is out and the viewer has not taken it yet; a change meanwhile waits in dirty.
    bool frameOut = false;
    // The address of the start: no picture of the empty view before it, the first one at its
    // first paint.
    StartPage startPage = StartPage::None;
    bool dirty = false;
    guint drawSource = 0;
    std::uint64_t sequence = 0;
};

// How long a loaded start page may go without a paint before its picture goes out as it is.
constexpr guint UnchangedPageMs = 200;

bool IsProjectFileAddress(const char* uri)
{
    return uri != nullptr && std::strncmp(uri, "file:///", 8) == 0;
}

// The web processes' sandbox needs bubblewrap and its bus proxy; where they cannot start (no
// namespaces for this user, a container without them) the page may not reach the network.
bool SandboxCanStart()
{
    const char* chosen = std::getenv("HALYARD_HTMLVIEW_BWRAP");
    const std::string bwrap = chosen != nullptr ? chosen : "/usr/bin/bwrap";
    if (!g_file_test("/usr/bin/xdg-dbus-proxy", G_FILE_TEST_IS_EXECUTABLE)) {
        return false;
    }
    Platform::ProcessId pid = 0;
    const std::vector<std::string> probe = {bwrap,           "--ro-bind",         "/",        "/",
                                            "--unshare-all", "--die-with-parent", "/bin/true"};
    if (Platform::SpawnProcess(bwrap, probe, std::nullopt, std::string(), pid) != 0) {
        return false;
    }
    Platform::ExitStatus status;
    if (Platform::WaitForProcess(pid, 10000, &status) != Platform::WaitResult::Exited) {
        Platform::SignalProcess(pid, Platform::StopSignal::Kill);
        Platform::WaitForProcess(pid, std::nullopt);
        return false;
    }
    return status.code == 0;
}

void SendFrame(Helper& helper)
{
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, helper.width);
    const std::size_t size = static_cast<std::size_t>(stride) * helper.height;
    if (helper.block.Data() == nullptr) {
        if (!helper.block.Create("halyard-htmlview-frame", size)) {
            std::fprintf(stderr, "halyard-htmlview: no shared memory for the page\n");
            gtk_main_quit();
            return;
        }
        helper.blockSent = false;
    }
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        helper.block.Data(), CAIRO_FORMAT_ARGB32, helper.width, helper.height, stride);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    gtk_widget_draw(helper.window, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);

    HV::FrameMessage frame;
    frame.width = static_cast<std::uint32_t>(helper.width);
    frame.height = static_cast<std::uint32_t>(helper.height);
    frame.stride = static_cast<std::uint32_t>(stride);
    frame.sequence = ++helper.sequence;
    if (!helper.link.Send(&frame, sizeof(frame),
                          helper.blockSent ? -1 : helper.block.Descriptor())) {
        gtk_main_quit();
        return;
    }
    helper.blockSent = true;
    helper.frameOut = true;
    helper.dirty = false;
}

gboolean DrawWhenIdle(gpointer data)
{
    auto& helper = *static_cast<Helper*>(data);
    helper.drawSource = 0;
    if (!helper.frameOut && helper.dirty) {
        SendFrame(helper);
    }
    return G_SOURCE_REMOVE;
}

void MarkDirty(Helper& helper)
{
    if (helper.startPage == StartPage::Loading) {
        return;
    }
    helper.startPage = StartPage::None;
    helper.dirty = true;
    if (helper.drawSource == 0 && !helper.frameOut) {
        helper.drawSource =
            g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, DrawWhenIdle, &helper, nullptr);
    }
}

gboolean OnDamage(GtkWidget*, GdkEvent*, gpointer data)
{
    MarkDirty(*static_cast<Helper*>(data));
    return FALSE;
}

gboolean SendUnchangedPage(gpointer data)
{
    auto& helper = *static_cast<Helper*>(data);
    if (helper.startPage != StartPage::None) {
        helper.startPage = StartPage::None;
        MarkDirty(helper);
    }
    return G_SOURCE_REMOVE;
}

// The start's address: its first paint after the commit (or the failed page) ends the wait for
// the first picture.
void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    auto& helper = *static_cast<Helper*>(data);
    if (event == WEBKIT_LOAD_COMMITTED && helper.startPage == StartPage::Loading) {
        helper.startPage = StartPage::Committed;
    } else if (event == WEBKIT_LOAD_FINISHED && helper.startPage != StartPage::None) {
        // The page paints just after its load; one that never changes the empty view gets
        // its picture a little later all the same.
        g_timeout_add(UnchangedPageMs, SendUnchangedPage, &helper);
    }
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data)
{
    auto& helper = *static_cast<Helper*>(data);
    if (helper.startPage != StartPage::None) {
        helper.startPage = StartPage::None;
        MarkDirty(helper);
    }
    return FALSE;
}

// Refused without the sandbox: anything but a project file.
bool MayNavigate(const Helper& helper, const std::string& address)
{
    if (!helper.sandboxed && !IsProjectFileAddress(address.c_str())) {
        std::fprintf(stderr,
                     "halyard-htmlview: without the sandbox only project files are shown\n");
        return false;
    }
    return true;
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer data)
{
    auto& helper = *static_cast<Helper*>(data);
    if (helper.sandboxed || (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                             type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)) {
        return FALSE;
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitURIRequest* request = webkit_navigation_action_get_request(
        webkit_navigation_policy_decision_get_navigation_action(navigation));
    if (!IsProjectFileAddress(webkit_uri_request_get_uri(request))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

void DeliverPointer(Helper& helper, const HV::PointerMessage& pointer)
{
    GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(helper.view));
    if (target == nullptr) {
        return;
    }
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    GdkDevice* device = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
    GdkEvent* event = nullptr;
    if (pointer.action == HV::Move) {
        event = gdk_event_new(GDK_MOTION_NOTIFY);
        event->motion.x = pointer.x;
        event->motion.y = pointer.y;
        event->motion.x_root = pointer.x;
        event->motion.y_root = pointer.y;
        event->motion.time = GDK_CURRENT_TIME;
        event->motion.state = 0;
    } else {
        event = gdk_event_new(pointer.action == HV::Press ? GDK_BUTTON_PRESS : GDK_BUTTON_RELEASE);
        event->button.x = pointer.x;
        event->button.y = pointer.y;
        event->button.x_root = pointer.x;
        event->button.y_root = pointer.y;
        event->button.button = pointer.button;
        event->button.time = GDK_CURRENT_TIME;
        event->button.state = pointer.action == HV::Release ? GDK_BUTTON1_MASK : 0;
    }
    event->any.window = GDK_WINDOW(g_object_ref(target));
    event->any.send_event = TRUE;
    if (device != nullptr) {
        gdk_event_set_device(event, device);
    }
    gtk_widget_event(GTK_WIDGET(helper.view), event);
    gdk_event_free(event);
}

guint KeyvalOf(const HV::KeyMessage& key)
{
    switch (key.special) {
    case HV::Return:
        return GDK_KEY_Return;
    case HV::BackSpace:
        return GDK_KEY_BackSpace;
    case HV::Tab:
        return GDK_KEY_Tab;
    case HV::Escape:
        return GDK_KEY_Escape;
    case HV::Left:
        return GDK_KEY_Left;
    case HV::Right:
        return GDK_KEY_Right;
    case HV::Up:
        return GDK_KEY_Up;
    case HV::Down:
        return GDK_KEY_Down;
    case HV::Delete:
        return GDK_KEY_Delete;
    default:
        return gdk_unicode_to_keyval(key.character);
    }
}

void DeliverKey(Helper& helper, const HV::KeyMessage& key)
{
    GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(helper.view));
    if (target == nullptr) {
        return;
    }
    GdkEvent* event = gdk_event_new(key.pressed != 0 ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
    event->key.window = GDK_WINDOW(g_object_ref(target));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = KeyvalOf(key);
    GdkSeat* seat = gdk_display_get_default_seat(gdk_display_get_default());
    if (GdkDevice* keyboard = seat != nullptr ? gdk_seat_get_keyboard(seat) : nullptr) {
        gdk_event_set_device(event, keyboard);
    }
    GdkKeymapKey* keys = nullptr;
    gint count = 0;
    if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(gdk_display_get_default()),
                                          event->key.keyval, &keys, &count) &&
        count > 0) {
        event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    }
    g_free(keys);
    gtk_widget_event(GTK_WIDGET(helper.view), event);
    gdk_event_free(event);
}

gboolean OnLink(gint, GIOCondition condition, gpointer data)
{
    auto& helper = *static_cast<Helper*>(data);
    Platform::MessageChannel::Message message;
    for (;;) {
        const auto got = helper.link.Read(message, 0);
        if (got == Platform::MessageChannel::Receive::Nothing) {
            break;
        }
        if (got == Platform::MessageChannel::Receive::Closed) {
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        }
        Platform::CloseDescriptor(message.descriptor); // the viewer hands nothing over
        if (message.bytes.size() < sizeof(std::uint32_t)) {
            continue;
        }
        std::uint32_t kind = 0;
        std::memcpy(&kind, message.bytes.data(), sizeof(kind));
        if (kind == HV::Navigate) {
            const std::string address(message.bytes.begin() + 4, message.bytes.end());
            if (MayNavigate(helper, address)) {
                webkit_web_view_load_uri(helper.view, address.c_str());
            }
        } else if (kind == HV::Pointer && message.bytes.size() == sizeof(HV::PointerMessage)) {
            HV::PointerMessage pointer;
            std::memcpy(&pointer, message.bytes.data(), sizeof(pointer));
            DeliverPointer(helper, pointer);
        } else if (kind == HV::Key && message.bytes.size() == sizeof(HV::KeyMessage)) {
            HV::KeyMessage key;
            std::memcpy(&key, message.bytes.data(), sizeof(key));
            DeliverKey(helper, key);
        } else if (kind == HV::FrameTaken) {
            helper.frameOut = false;
            if (helper.dirty) {
                MarkDirty(helper);
            }
        }
    }
    if ((condition & (G_IO_HUP | G_IO_ERR)) != 0) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

gboolean OnTerminate(gpointer)
{
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

void OnWebProcessGone(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer)
{
    std::fprintf(stderr, "halyard-htmlview: the web process ended\n");
    gtk_main_quit();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: halyard-htmlview <width> <height> [address]\n");
        return 2;
    }
    Helper helper;
    helper.width = std::atoi(argv[1]);
    helper.height = std::atoi(argv[2]);
    if (helper.width <= 0 || helper.height <= 0 || helper.width > 8192 || helper.height > 8192) {
        std::fprintf(stderr, "halyard-htmlview: bad size\n");
        return 2;
    }
    helper.sandboxed = SandboxCanStart();
    if (!helper.sandboxed) {
        g_setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", TRUE);
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "halyard-htmlview: no display\n");
        return HV::CannotStart;
    }

    WebKitWebContext* context = webkit_web_context_new();
    if (helper.sandboxed) {
        webkit_web_context_set_sandbox_enabled(context, TRUE);
    } else {
        // No page of the network: every request goes to a proxy that is never there.
        WebKitNetworkProxySettings* proxy =
            webkit_network_proxy_settings_new("http://127.0.0.1:9", nullptr);
        webkit_website_data_manager_set_network_proxy_settings(
            webkit_web_context_get_website_data_manager(context), WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
            proxy);
        webkit_network_proxy_settings_free(proxy);
    }
    helper.view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    g_object_unref(context);
    WebKitSettings* settings = webkit_web_view_get_settings(helper.view);
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    g_signal_connect(helper.view, "decide-policy", G_CALLBACK(OnDecidePolicy), &helper);
    g_signal_connect(helper.view, "load-changed", G_CALLBACK(OnLoadChanged), &helper);
    g_signal_connect(helper.view, "load-failed", G_CALLBACK(OnLoadFailed), &helper);
    // The web process starts with the first load: begun before the window is built, its start
    // runs beside the rest of ours.
    if (argc == 4 && MayNavigate(helper, argv[3])) {
        helper.startPage = StartPage::Loading;
        webkit_web_view_load_uri(helper.view, argv[3]);
    }

    helper.window = gtk_offscreen_window_new();
    gtk_window_set_default_size(GTK_WINDOW(helper.window), helper.width, helper.height);
    gtk_widget_set_size_request(GTK_WIDGET(helper.view), helper.width, helper.height);
    gtk_container_add(GTK_CONTAINER(helper.window), GTK_WIDGET(helper.view));
    g_signal_connect(helper.window, "damage-event", G_CALLBACK(OnDamage), &helper);
    g_signal_connect(helper.view, "web-process-terminated", G_CALLBACK(OnWebProcessGone), &helper);
    gtk_widget_show_all(helper.window);

    g_unix_fd_add(helper.link.Descriptor(),
                  static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnLink, &helper);
    g_unix_signal_add(SIGTERM, OnTerminate, nullptr);

    HV::ReadyMessage ready;
    ready.sandboxed = helper.sandboxed ? 1 : 0;
    if (!helper.link.Send(&ready, sizeof(ready))) {
        return 1;
    }
    MarkDirty(helper);
    gtk_main();
    // The web library's process-wide caches are not torn down: end without the exit handlers.
    std::fflush(nullptr);
    std::_Exit(0);
}
