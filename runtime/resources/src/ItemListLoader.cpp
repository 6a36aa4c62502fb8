/*
 * Builds screens, keyboards and pop-ups from item list files. ItemListLoader works in steps: Start
 * opens the file and creates an empty screen, each ReadNext reads the head or one further part,
 * and Take hands over the finished object. Its LoadKeyboard instead fills a keyboard that already
 * exists, in one call. The free functions read a pop-up, a pop-up window or a passive screen in
 * one go and return a raw pointer. They look at the list rectangle first, because these screens
 * are constructed with it.
 */
#include <resources/ItemListLoader.h>
#include <resources/Prefetch.h>

#include <screens/Keyboard.h>
#include <screens/PopupWindow.h>
#include <screens/ScreenFileLayout.h>
#include <screens/ScrollScreen.h>
#include <screens/StandardScreen.h>
#include <screens/SystemKeyboard.h>
#include <screens/ValueKeyboard.h>

#include <app/Runtime.h>
#include <items/ItemList.h>
#include <services/LogSetup.h>
#include <services/SystemMessages.h>
#include <services/TextFile.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

namespace Resource {

namespace {

// Both ends belong to the range: 65010, 65011 and 65012 may be created without a file.
constexpr uint16_t FirstBuiltInKeyboard = 65010;
constexpr uint16_t LastBuiltInKeyboard = 65012;

CGUIRect RectOf(const Items::ListHeadInfo& head)
{
    return CGUIRect(head.rect[0], head.rect[1], head.rect[2], head.rect[3]);
}

// Gives null when the file cannot be opened, so a caller tests the pointer and decides itself
// whether to report it.
std::unique_ptr<Tiller::Utility::TextFile> OpenList(const std::string& path)
{
    auto file = std::make_unique<Tiller::Utility::TextFile>();
    if (!file->Open(path, Tiller::Utility::TextFile::ModeRead))
        return nullptr;
    return file;
}

// The list rectangle, before the list is read: the pop-up's class depends on its size.
std::optional<CGUIRect> PeekRect(const std::string& path)
{
    // A stream of its own leaves the read position of the caller's open TextFile untouched.
    std::ifstream in(path, std::ios::binary);
    std::array<uint8_t, ScreenFile::ListHead::Size> head{};
    // A file shorter than a full list head gives no rectangle, which callers treat as a read
    // error.
    if (!in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size())))
        return std::nullopt;
    Items::ListHeadInfo info;
    for (size_t i = 0; i < info.rect.size(); ++i) {
        const size_t at = ScreenFile::ListHead::Rect + 2 * i;
        // Two bytes, low byte first, read as a signed value: F6 FF becomes 0xFFF6, which is -10.
        info.rect[i] = int16_t(head[at] | (head[at + 1] << 8));
    }
    return RectOf(info);
}

} // namespace

ItemListLoader::ItemListLoader(ScreenPathFunction path, Items::ControlFactoryAbs& factory,
                               Items::ItemEnvironment environment, Runtime* runtime)
    : m_Path(std::move(path)), m_Factory(factory), m_Environment(std::move(environment)),
      m_Runtime(runtime)
{}

ItemListLoader::~ItemListLoader()
{
    // Closing explicitly destroys the list before the screen it refers to, whatever the order of
    // the members.
    Close();
}

// Begins a stepwise load and drops one that is still under way. On true, ReadNext must be called
// until it reports Done or Failed; on false nothing is left open. No message is posted here, so
// reporting the failure is up to the caller.
bool ItemListLoader::Start(uint16_t id, uint8_t kind)
{
    Close();
    const bool keyboard = kind != ScreenKind;
    m_File = OpenList(GetFileName(id, kind));
    // The built-in keyboards come up empty without their file.
    const bool builtIn = keyboard && id >= FirstBuiltInKeyboard && id <= LastBuiltInKeyboard;
    if (!m_File && !builtIn)
        return false;
    m_Id = id;
    m_Kind = kind;
    // The rectangle comes with the head; the screen takes it once the head is read.
    if (keyboard)
        m_Screen = MakeKeyboard(id, kind);
    else
        m_Screen = std::make_unique<Screens::StandardScreen>(
            nullptr, m_Runtime, CGUIRect(0, 0, 0, 0), id, Screens::ScreenAbs::KindProject, nullptr);
    // The file is already open at this point and has to be given up along with the failed start.
    if (!m_Screen) {
        m_File.reset();
        return false;
    }
    // The list works on *m_Screen, so the screen must exist first and must outlive the list.
    m_List = std::make_unique<Items::ItemList>(
        *m_Screen, m_Factory, m_Environment, GetFileName(id, kind),
        keyboard ? Items::ItemList::AnyKind : ScreenFile::ListKind::Screen);
    m_List->SetKeyboard(keyboard);
    // Makes the first ReadNext take the head instead of an item.
    m_HeadRead = false;
    return true;
}

// Creates the empty keyboard object for an id and value kind. With id 12 and kind 7 the screen id
// becomes 65104, while the object still gets 12 as its own id. An id above 65000 is used unchanged
// for both.
std::unique_ptr<Screens::ScreenBase> ItemListLoader::MakeKeyboard(uint16_t id, uint8_t dataType)
{
    // The area comes with the head.
    const CGUIRect area(0, 0, 0, 0);
    // A configured id at or below 65000 stands for the built-in keyboard of the value kind.
    const uint16_t screenId = GetKeyboardScreenId(id, dataType);
    // The project chooses the built-in keyboard classes by id (header byte 149) and whether
    // keyboards open beside the control that opened them (header byte 148, bit 1).
    const bool byId = (m_Runtime != nullptr && m_Runtime->GetProjectByte149() != 0) ||
                      Screens::Keyboard::GetKeyboardsById();
    const bool placeNearOwner = m_Runtime != nullptr && m_Runtime->GetProjectFlag148Bit1() != 0;
    // Either the project byte or the global keyboard setting is enough to choose by id. This path
    // passes the screen id at creation; the other passes it afterwards.
    if (byId)
        return Screens::SystemKeyboard::Create(nullptr, m_Runtime, area, id,
                                               Screens::ScreenAbs::KindKeyboard, placeNearOwner,
                                               nullptr, nullptr, screenId);
    std::unique_ptr<Screens::Keyboard> keyboard = Screens::Keyboard::CreateByDataType(
        nullptr, m_Runtime, area, id, Screens::ScreenAbs::KindKeyboard, placeNearOwner, nullptr,
        dataType);
    // Keyboards of other classes do not receive the built-in id; the cast gives null for them and
    // for a failed creation.
    if (auto* value = dynamic_cast<Screens::ValueKeyboard*>(keyboard.get()))
        value->SetBuiltInKeyboardId(screenId);
    return keyboard;
}

// Does one step of the load so that a caller can spread the work. The first call reads the head
// and places the screen, and later calls continue with the list. A list with nothing after its
// head is Done on the first call. Failed means that everything opened by Start has been closed.
ScreenLoaderAbs::Step ItemListLoader::ReadNext()
{
    // No list means that Start has not succeeded or that the load has already ended.
    if (!m_List)
        return Step::Failed;
    if (!m_File) {
        // A built-in keyboard without its file: its head stays zero.
        m_List.reset();
        m_Done = std::move(m_Screen);
        return Step::Done;
    }
    if (!m_HeadRead) {
        if (!m_List->ReadHead(*m_File))
            return Fail();
        m_HeadRead = true;
        // Keyboards take the rectangle through SetArea, other screens through SetRelRect.
        if (auto* keyboard = dynamic_cast<Screens::Keyboard*>(m_Screen.get()))
            keyboard->SetArea(RectOf(m_List->GetHead()));
        else if (m_Screen)
            m_Screen->SetRelRect(RectOf(m_List->GetHead()));
    } else if (!m_List->ReadNext(*m_File)) {
        return Fail();
    }
    // The count is tested after the head as well as after each later read, so nothing is read past
    // the last entry.
    if (m_List->GetRemainingCount() != 0)
        return Step::More;
    // The list must go before the screen is moved on, because it holds a reference to that screen.
    m_List.reset();
    m_File.reset();
    // Links are read for project screens only, once their items are complete. They are an extra: a
    // missing or damaged link table does not fail the screen.
    if (m_Kind == ScreenKind && m_Screen)
        ReadLinks(*m_Screen);
    m_Done = std::move(m_Screen);
    return Step::Done;
}

void ItemListLoader::ReadLinks(Screens::ScreenBase& screen) const
{
    if (!m_LinkLimit || m_Runtime == nullptr)
        return;
    const uint32_t limit = m_LinkLimit();
    uint16_t count = 0;
    uint32_t offset = 0;
    // A limit of zero turns links off, and a screen without an entry in the runtime has none to
    // read.
    if (limit == 0 || !m_Runtime->GetScreenLinks(m_Id, count, offset))
        return;
    LinkTable table;
    if (!ReadLinkTable(m_Runtime->GetScreenPrefetchPath(), count, offset, limit, table))
        return;
    // The screen keeps at most 255 links.
    const size_t kept = std::min<size_t>(table.links.size(), 255);
    // The references must be sized before the loop fetches them by index.
    screen.ResizeReferences(static_cast<uint8_t>(kept));
    for (size_t i = 0; i < kept; ++i) {
        Screens::ScreenReference* reference = screen.GetReference(static_cast<uint8_t>(i));
        reference->id = table.links[i].id;
        reference->kind = table.links[i].kind;
        reference->weight = table.links[i].weight;
    }
    screen.SetBackWeight(table.backWeight);
}

std::unique_ptr<Screens::ScreenBase> ItemListLoader::Take()
{
    // Moves the object out, so a second call returns null. Close does not touch m_Done, which lets
    // a finished object survive until it is taken.
    return std::move(m_Done);
}

ScreenLoaderAbs::Step ItemListLoader::Fail()
{
    Close();
    return Step::Failed;
}

void ItemListLoader::Close()
{
    // The list goes before the screen it fills.
    m_List.reset();
    m_File.reset();
    m_Screen.reset();
    m_HeadRead = false;
}

// Fills a keyboard owned by the caller in a single call. It ends any stepwise load of this loader
// first, so a caller that still needs that load has to start it again. A missing file leaves the
// new keyboard untouched, while a failed read empties it.
bool ItemListLoader::LoadKeyboard(uint16_t id, uint8_t kind, Screens::ScreenBase& keyboard)
{
    CloseKeyboard();
    Close();
    const std::string name = GetFileName(id, kind);
    std::unique_ptr<Tiller::Utility::TextFile> file = OpenList(name);
    if (!file) {
        SystemMessage::PostFileReadError(name);
        return false;
    }
    // Set before reading, so that CloseKeyboard can find the keyboard and clear it when the read
    // fails.
    m_Keyboard = CGUIObjectHandle(&keyboard);
    Items::ItemList list(keyboard, m_Factory, m_Environment, name);
    list.SetKeyboard(true);
    if (!list.Read(*file)) {
        // Half a keyboard is not shown.
        SystemMessage::PostFileReadError(name);
        CloseKeyboard();
        return false;
    }
    return true;
}

void ItemListLoader::CloseKeyboard()
{
    Close();
    // The handle can come back null here, for instance when no keyboard was loaded, and then there
    // is nothing to empty.
    if (auto* keyboard = m_Keyboard.GetAs<Screens::ScreenBase>())
        keyboard->RemoveAllControls();
    m_Keyboard = CGUIObjectHandle();
}

namespace {

// Reads the list of the file into the screen that make builds from the list rectangle; null after
// the file-read message when the file is missing or cannot be read. withoutFile: the screen is
// built empty when the file is missing.
Screens::ScreenBase*
ReadPopupList(CGUICompositeObject* parent, const std::string& path,
              Items::ControlFactoryAbs& factory, const Items::ItemEnvironment& environment,
              const std::function<std::unique_ptr<Screens::ScreenBase>(const CGUIRect&)>& make,
              bool withoutFile = false)
{
    // The order is fixed: open, look at the rectangle, build the screen from it, then read the
    // items into that screen.
    std::unique_ptr<Tiller::Utility::TextFile> file = OpenList(path);
    std::unique_ptr<Screens::ScreenBase> screen;
    if (!file && withoutFile) {
        screen = make(CGUIRect(0, 0, 0, 0));
    } else {
        const std::optional<CGUIRect> rect = file ? PeekRect(path) : std::nullopt;
        if (!file || !rect) {
            SystemMessage::PostFileReadError(path);
            return nullptr;
        }
        screen = make(*rect);
        bool read = false;
        {
            // The inner block ends the list's life before the screen can be destroyed by the
            // failure return or handed on.
            Items::ItemList list(*screen, factory, environment, path, ScreenFile::ListKind::Popup);
            read = list.Read(*file);
        }
        if (!read) {
            SystemMessage::PostFileReadError(path);
            return nullptr;
        }
    }
    // The screen joins its parent only after a complete read, so a failed one never shows up
    // there. Without a parent, the caller is left with the only pointer.
    if (parent != nullptr)
        parent->AddObject(screen.get());
    return screen.release();
}

} // namespace

Screens::ScreenBase* LoadScreenFile(uint16_t id, CGUICompositeObject* parent,
                                    const std::string& path, Items::ControlFactoryAbs& factory,
                                    const Items::ItemEnvironment& environment, float displayWidth,
                                    float displayHeight, Runtime* runtime)
{
    // Pop-up buttons read their pop-ups while they are built: a pop-up that leads back to a
    // screen still being read would be read without end.
    static std::vector<uint16_t> reading;
    // If pop-up 5 contains 6 and 6 contains 5, reading holds 5 and 6 when 5 is asked for again,
    // and the inner call returns null. The vector is shared by all calls without a lock, so loads
    // must stay on one thread.
    if (std::find(reading.begin(), reading.end(), id) != reading.end()) {
        HALYARD_LOG(kc::Logger::Log::Warning, "Screens")
            << "Pop-up screen " << id << " contains itself: not read again\n";
        return nullptr;
    }
    reading.push_back(id);
    // Removes the id on every way out, also when an exception passes through. Calls nest, so the
    // last element is always the one this call added.
    struct Done
    {
        std::vector<uint16_t>& ids;
        ~Done() { ids.pop_back(); }
    } done{reading};
    // The size test is strict: on an 800 by 480 display an 800 by 480 pop-up stays a standard
    // screen, and one 801 wide scrolls.
    return ReadPopupList(parent, path, factory, environment,
                         [&](const CGUIRect& rect) -> std::unique_ptr<Screens::ScreenBase> {
                             // A pop-up larger than the display scrolls.
                             if (rect.GetWidth() > displayWidth || rect.GetHeight() > displayHeight)
                                 return std::make_unique<Screens::ScrollScreen>(
                                     nullptr, runtime, rect, id, displayWidth, displayHeight);
                             return std::make_unique<Screens::StandardScreen>(
                                 nullptr, runtime, rect, id, Screens::ScreenAbs::KindContent,
                                 nullptr);
                         });
}

Screens::PopupWindow* LoadPopupWindow(uint16_t id, CGUICompositeObject* parent,
                                      const std::string& path, Items::ControlFactoryAbs& factory,
                                      const Items::ItemEnvironment& environment,
                                      ConfigurationAbs* configuration, Runtime* runtime)
{
    // A built-in id without its file gives an empty window with a zero rectangle instead of an
    // error.
    const bool builtIn = id >= FirstBuiltInKeyboard && id <= LastBuiltInKeyboard;
    Screens::ScreenBase* screen = ReadPopupList(
        parent, path, factory, environment,
        [&](const CGUIRect& rect) {
            return std::make_unique<Screens::PopupWindow>(nullptr, runtime, rect, id, false, false,
                                                          configuration);
        },
        builtIn);
    // The cast holds because the function passed above creates nothing but PopupWindow objects;
    // null stays null.
    return static_cast<Screens::PopupWindow*>(screen);
}

Screens::ScreenBase* LoadPassiveScreen(uint16_t id, const std::string& path,
                                       Items::ControlFactoryAbs& factory,
                                       const Items::ItemEnvironment& environment,
                                       Controls::ControlBase* owner, Runtime* runtime)
{
    // A missing file is returned as null without a message. A file that is there but cannot be
    // read is reported below.
    std::unique_ptr<Tiller::Utility::TextFile> file = OpenList(path);
    if (!file)
        return nullptr;
    const std::optional<CGUIRect> rect = PeekRect(path);
    bool read = false;
    std::unique_ptr<Screens::StandardScreen> screen;
    if (rect) {
        screen = std::make_unique<Screens::StandardScreen>(nullptr, runtime, *rect, id,
                                                           Screens::ScreenAbs::KindLoaded, nullptr);
        // Declared after the screen and in this block, so the list is gone before the screen is
        // released or destroyed.
        Items::ItemList list(*screen, factory, environment, path);
        read = list.Read(*file);
    }
    if (!read) {
        SystemMessage::PostFileReadError(path);
        return nullptr;
    }
    // The owner is set only on a screen that was read completely. The raw pointer then passes to
    // the caller, as no parent is involved.
    screen->SetOwnerControl(owner);
    return screen.release();
}

} // namespace Resource
