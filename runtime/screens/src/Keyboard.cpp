/*
 * Runs the popup keyboard that edits a bound value, either in an area of its own or in place
 * inside the owner control. A typed character becomes a function request, which RunFunction hands
 * to the installed execute function or to the special functions service, and WriteText sends the
 * finished text to the bound value. Bindings, role controls and key mappings belong to the layout
 * on show; layouts can be stashed by keyboard id and put back without being read again. When
 * editing ends, the owner gets its own formatter back before the keyboard lets go of it.
 */
#include <screens/Keyboard.h>
#include <screens/ValueKeyboard.h>

#include <app/ConfigurationAbs.h>
#include <app/Runtime.h>
#include <controls/ControlBase.h>
#include <controls/ControlServices.h>
#include <controls/TagValue.h>
#include <platform/gui/Beep.h>
#include <recipes/RecipeDescriptor.h>
#include <recipes/RecipeEntryContext.h>
#include <recipes/RecipeManager.h>
#include <services/SystemMessages.h>
#include <services/TaskQueue.h>
#include <services/TextEncoding.h>
#include <sf/Param.h>
#include <tags/PlcAccess.h>
#include <tags/StringValue.h>
#include <tags/ValueFormatter.h>
#include <util/Text.h>

#include <kit/GUI.h>
#include <kit/GUIEvent.h>

#include <algorithm>
#include <array>
#include <new>
#include <utility>

namespace Screens {

namespace {

bool g_ModalKeyboardBackground = false;
bool g_KeyboardsById = false;

// Created on first use, so it can be set during start-up in whatever order. It is empty until
// then, and WriteText falls back to the PLC access.
Keyboard::WriteFunction& WriteSlot()
{
    static Keyboard::WriteFunction write;
    return write;
}

Keyboard::ExecuteFunction& ExecuteSlot()
{
    static Keyboard::ExecuteFunction execute;
    return execute;
}

// IsUserDialog also accepts 65128, which it tests separately from this list.
constexpr std::array<uint16_t, 11> UserDialogIds = {65104, 65107, 65108, 65110, 65111, 65112,
                                                    65113, 65114, 65124, 65125, 65127};

// Kit key codes of the display-cursor keys and the functions they run.
constexpr std::array<std::pair<uint32_t, uint16_t>, 4> CursorKeys = {
    std::pair<uint32_t, uint16_t>{4, 1223}, {5, 1224}, {12, 1225}, {13, 1226}};

} // namespace

// A rectangle of zero width means editing in place: the entry is shown by the owner control, and
// the keyboard itself takes the focus.
Keyboard::Keyboard(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect, uint16_t id,
                   uint16_t kind, bool placeNearOwner, Controls::ControlBase* owner,
                   Tag::ValueFormatter* bound, bool background)
    : PopupScreen(parent, runtime, rect, id, kind, background, placeNearOwner), m_Bound(bound),
      m_KeyboardId(id), m_InPlace(rect.GetWidth() == 0)
{
    SetOwnerControl(owner);
    SetPositionId(id);
    // The position store works on the configuration, so a keyboard created without a runtime or
    // configuration gets none here.
    if (runtime != nullptr) {
        if (ConfigurationAbs* configuration = runtime->GetConfiguration())
            SetPositionStore(std::make_unique<PopupPositionStore>(
                PopupPositionStore::ForKeyboards(*configuration)));
    }
}

Keyboard::~Keyboard() = default;

bool Keyboard::ModalBackgroundFor(uint16_t id)
{
    // Ids 65010 to 65012 never get the modal background, even when the setting is on.
    return g_ModalKeyboardBackground && (id < 65010 || id > 65012);
}

void Keyboard::SetModalKeyboardBackground(bool on)
{
    g_ModalKeyboardBackground = on;
}

bool Keyboard::GetKeyboardsById()
{
    return g_KeyboardsById;
}

void Keyboard::SetKeyboardsById(bool on)
{
    g_KeyboardsById = on;
}

void Keyboard::SetArea(const CGUIRect& rect)
{
    SetRelRect(rect);
    SetX(rect.GetX1());
    SetY(rect.GetY1());
    // Worked out again as in the constructor, so a new area can switch the keyboard between
    // in-place and popup editing.
    m_InPlace = rect.GetWidth() == 0;
}

// Places the decimal point by counting digits from the right, whatever point the text had: with
// two decimals "12.5" becomes "1.25" and "-7" becomes "-0.07". Empty text with no decimals gives
// "0".
std::string Keyboard::ShiftDecimals(std::string text, size_t decimals)
{
    if (const size_t point = text.find('.'); point != std::string::npos)
        text.erase(point, 1);
    const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    // One digit more than the decimals is needed so that something stands before the point. Zeros
    // go in behind the sign: "-7" grows to "-007".
    while (text.size() - sign < decimals + 1)
        text.insert(sign, "0");
    // Zeros in front of the whole part that the shift left behind.
    while (text.size() - sign > decimals + 1 && text[sign] == '0')
        text.erase(sign, 1);
    if (decimals > 0)
        text.insert(text.size() - decimals, ".");
    return text;
}

void Keyboard::SetWriteFunction(WriteFunction write)
{
    WriteSlot() = std::move(write);
}

void Keyboard::SetExecuteFunction(ExecuteFunction execute)
{
    ExecuteSlot() = std::move(execute);
}

int Keyboard::KeyboardDataType(const Tag::Value* value)
{
    // With no value to ask, the type is the 8-bit integer, so CreateForFormatter still has a type
    // to choose a keyboard by when the formatter or its value is null.
    return value != nullptr ? value->GetDataType() : Tag::Value::TypeInt8;
}

std::unique_ptr<Keyboard>
Keyboard::CreateForFormatter(CGUICompositeObject* parent, Runtime* runtime, const CGUIRect& rect,
                             uint16_t id, uint16_t kind, bool placeNearOwner,
                             Controls::ControlBase* owner, Tag::ValueFormatter* formatter)
{
    const Tag::Value* value = formatter != nullptr ? formatter->GetValue() : nullptr;
    return CreateByDataType(parent, runtime, rect, id, kind, placeNearOwner, owner,
                            KeyboardDataType(value));
}

// Repairs a time held as decimal digit pairs after it was stepped by one. Going up, 1259 becomes
// 1260 and adding 40 gives 1300; going down, 1300 becomes 1299 and taking 40 away gives 1259. A
// value whose pairs are in range comes back unchanged.
int64_t Keyboard::CorrectTimeFields(bool up, uint8_t kind, int64_t value)
{
    const int64_t d = up ? 1 : -1;
    // The remainder keeps the sign of the value in C++, so negative times need the second test:
    // -1260 leaves -60.
    const auto outside = [](int64_t part) { return part % 100 > 59 || part % 100 < -59; };
    switch (kind) {
    case 5:
    case 11:
    case 12:
        if (outside(value))
            value += 40 * d;
        break;
    case 8:
        // The lowest pair goes first, because its carry can push the next pair out of range:
        // 125960 becomes 126000, and the second step makes that 130000.
        if (outside(value))
            value += 40 * d;
        if (outside(value / 100))
            value += 4000 * d;
        break;
    case 10:
        // Three digits lie below the pair checked here, so 59999 stepped up to 60000 becomes
        // 100000.
        if (outside(value / 1000))
            value += 40000 * d;
        break;
    default:
        break;
    }
    return value;
}

// Turns a typed character into the function to run and the code passed with it. With digitsOnly, a
// character other than a digit, minus, point, backspace, enter or escape gives an empty request.
// That filter lets letters A to F through no more than other letters.
Keyboard::KeyRequest Keyboard::MapCharacter(uint32_t key, bool digitsOnly, bool signKey,
                                            bool answerOk,
                                            const std::map<uint16_t, uint16_t>& keyMap)
{
    const uint32_t code = CodeOf(Utf8Of(key));
    const bool digit = key >= '0' && key <= '9';
    if (digitsOnly && !(key == 8 || key == 13 || key == 27 || key == '-' || key == '.' || digit))
        return {};
    switch (key) {
    case 8:
        return {FunctionBackspace, code};
    case 13: {
        // A mapped accept code on the layout wins over both plain accept and answerOk, and its own
        // code replaces that of the enter key.
        const auto mapped = keyMap.find(FunctionAcceptWithCode);
        if (mapped != keyMap.end())
            return {FunctionAcceptWithCode, mapped->second};
        return {answerOk ? FunctionAnswerOk : FunctionAccept, code};
    }
    case 27:
        return {FunctionCancel, code};
    case ' ':
        return {FunctionSpace, code};
    case '-':
        // Without a sign key function, the minus is entered like an ordinary character.
        return {signKey ? FunctionSign : FunctionEnterKey, code};
    default:
        return {FunctionEnterKey, code};
    }
}

// Encodes one code point in one to four bytes: 0x20AC gives E2 82 AC. From 0x110000 on there is no
// encoding, and the text stays empty.
std::string Keyboard::Utf8Of(char32_t point)
{
    std::string text;
    if (point < 0x80) {
        text.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        text.push_back(static_cast<char>(0xC0 | (point >> 6)));
        text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
        text.push_back(static_cast<char>(0xE0 | (point >> 12)));
        text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x110000) {
        text.push_back(static_cast<char>(0xF0 | (point >> 18)));
        text.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
    return text;
}

// Reverses CodeOf, lowest byte first. The first zero byte ends the text, so code 0 gives an empty
// string.
std::string Keyboard::CodeText(uint32_t code)
{
    std::string text;
    for (int i = 0; i < 4 && (code >> (8 * i)) != 0; ++i)
        text.push_back(static_cast<char>((code >> (8 * i)) & 0xFF));
    return text;
}

// Packs up to four bytes, enough for one UTF-8 character, with the first byte lowest: E2 82 AC
// becomes 0x00AC82E2. Bytes after the fourth are ignored.
uint32_t Keyboard::CodeOf(const std::string& text)
{
    uint32_t code = 0;
    for (size_t i = 0; i < text.size() && i < 4; ++i)
        code |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * i);
    return code;
}

// Kind 1 takes hexadecimal digits in either case, 2 octal, 3 binary, and 0, 4 and the time kinds
// decimal ones. Empty text, a multi-byte character and an unlisted kind that is no time kind are
// refused.
bool Keyboard::IsDigitOfKind(uint8_t displayKind, const std::string& character)
{
    if (character.size() != 1)
        return false;
    const char c = character[0];
    switch (displayKind) {
    case 1:
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    case 2:
        return c >= '0' && c <= '7';
    case 3:
        return c == '0' || c == '1';
    case 0:
    case 4:
        return c >= '0' && c <= '9';
    default:
        return IsTimeKind(displayKind) && c >= '0' && c <= '9';
    }
}

bool Keyboard::IsTimeKind(uint8_t displayKind)
{
    return displayKind == 5 || Tag::ValueFormatter::IsTimeKind(displayKind);
}

std::string Keyboard::CutToBytes(const std::string& text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    // The limit counts bytes and can fall inside a character, so its cut-off start goes too and
    // the result may be shorter than the limit.
    return Tiller::Utility::Text::DropIncompleteUtf8Tail(text.substr(0, bytes));
}

void Keyboard::Beep()
{
    Platform::Beep(500, 100);
}

void Keyboard::TakeFocus()
{
    CGUI* gui = CGUI::Instance();
    if (gui == nullptr)
        return;
    // Kept before the focus moves, since afterwards the kit would report an object of this
    // keyboard.
    m_SavedFocus = gui->GetFocusedObject();
    if (m_InPlace) {
        gui->SetFocus(this);
        return;
    }
    // Tries the children from last to first until one accepts the focus. Counting from the size
    // down to 1 keeps the unsigned index from wrapping, also with no children.
    for (size_t i = GetNumberOfChildren(); i > 0; --i) {
        CGUIObject* child = GetChild(i - 1);
        if (child != nullptr && child->IsFocusable() && gui->SetFocus(child))
            return;
    }
}

void Keyboard::RemoveAllControls()
{
    // A stashed layout that is shown goes with the children; it is read again when asked for.
    std::erase_if(m_Layouts, [this](const auto& entry) {
        const std::vector<CGUIObject*>& objects = entry.second.objects;
        return std::any_of(objects.begin(), objects.end(), [this](const CGUIObject* object) {
            return object->GetParent() == this;
        });
    });
    // Bindings hold references to controls and may unsubscribe when destroyed, so they go while
    // the controls are still there. The other tables hold plain pointers to the same controls and
    // must not outlast them.
    m_Bindings.clear();
    m_RoleControls.clear();
    m_KeyMap.clear();
    m_ScrollNavigation = CGUIObjectHandle();
    PopupScreen::RemoveAllControls();
}

// Returns false when the entry is refused, and then keeps the answer callback for the next try. An
// accept with code 0 succeeds but drops the callback without calling it.
bool Keyboard::AcceptClose(uint16_t code)
{
    if (!Accept(code))
        return false;
    // Taken out of the member before the call, so that closing again from within the callback
    // cannot run it twice.
    std::function<void()> answer = std::exchange(m_Answer, nullptr);
    if (answer && code != 0)
        answer();
    return true;
}

void Keyboard::Release()
{
    // Cleared even on a repeated call, so a released keyboard cannot answer any more.
    m_Answer = nullptr;
    if (IsReleased())
        return;
    // Observers go first, then the tasks already queued are run while the layouts and their
    // controls still exist.
    DropObservers();
    Tiller::Utility::TaskQueue::Instance().Run();
    if (m_Open) {
        NotifyOwner();
        m_Open = false;
    }
    // The current layout takes its entry out of m_Layouts before the rest is walked, so its
    // objects are not handled twice.
    DropCurrentLayout();
    DropOtherLayouts();
    PopupScreen::Release();
}

void Keyboard::NotifyOwner()
{
    RestoreOwnerFormatter();
}

void Keyboard::ShowInOwner()
{
    auto* owner = dynamic_cast<Controls::ValueControlBase*>(GetOwnerControl());
    Tag::ValueFormatter* display = GetDisplayFormatter();
    if (!m_InPlace || owner == nullptr || display == nullptr)
        return;
    owner->ShowFormatter(display);
    // Remembered so that RestoreOwnerFormatter can tell this formatter from one that somebody else
    // put into the control later.
    m_ShownInOwner = display;
    owner->Refresh();
}

void Keyboard::RestoreOwnerFormatter()
{
    // Forgotten at once, so calling this from both NotifyOwner and EndEditing restores the
    // formatter at most once.
    Tag::ValueFormatter* shown = std::exchange(m_ShownInOwner, nullptr);
    auto* owner = dynamic_cast<Controls::ValueControlBase*>(GetOwnerControl());
    // Only the formatter this keyboard put in; another one the control shows is not ours.
    if (owner != nullptr && shown != nullptr && owner->GetBinding() == shown)
        owner->RestoreFormatter();
}

void Keyboard::EndEditing()
{
    // Value updates queued for the keyboard run before its owner lets it go.
    Tiller::Utility::TaskQueue::Instance().Run();
    // Has to come before the owner is cleared below, because the owner is looked up again to give
    // it back its formatter.
    RestoreOwnerFormatter();
    if (Controls::ControlBase* owner = GetOwnerControl()) {
        owner->ClearEditTarget();
        SetOwnerControl(nullptr);
    }
    SavePosition();
    // Only a keyboard that filled at least one recipe field clears the shared context.
    if (m_RecipeContext) {
        m_RecipeContext = false;
        if (Runtime* runtime = GetRuntime())
            ClearRecipeEntryContext(*runtime);
    }
}

// Leaves the place being edited out of the modal shade. The rectangle of the control's own owner
// wins over the one passed in, and with neither the old setting stays.
void Keyboard::ShadeOwnerRect(Controls::ControlBase* owner, const CGUIRect* rect)
{
    if (!HasModalBackground())
        return;
    if (owner != nullptr && owner->GetOwner() != nullptr)
        SetOwnerRect(true, owner->GetOwner()->GetAbsRect());
    else if (rect != nullptr)
        SetOwnerRect(true, *rect);
}

// Fills the recipe fields of the layout from the entry context, so the role controls must be
// registered before this runs. Fields of a role the layout lacks are skipped.
void Keyboard::BindChildren()
{
    Runtime* runtime = GetRuntime();
    if (runtime == nullptr)
        return;
    const RecipeEntryContextAbs* context = GetRecipeEntryContext(*runtime);
    const auto show = [this](uint16_t role, const std::string& text) {
        for (Controls::ControlBase* control : GetRoleControls(role)) {
            SetFieldText(*control, text);
            // Set only when a field was really filled; EndEditing reads it to decide whether to
            // clear the context.
            m_RecipeContext = true;
        }
    };
    if (context != nullptr) {
        show(RoleRecipeFirstName, context->GetFirstName());
        show(RoleRecipeSecondName, context->GetSecondName());
        show(RoleRecipeText, context->GetThirdText());
    }
    if (GetRoleControls(RoleRecipeDataSet).empty())
        return;
    // Without a context, the current data set of the recipe of the runtime's entry index.
    int32_t dataSet = -1;
    if (context != nullptr) {
        dataSet = context->GetCurrentDataSet();
    } else if (const RecipeManager* recipes = runtime->GetRecipeManager()) {
        const uint16_t index = runtime->GetRecipeControlWord();
        // Index 0xFFFF selects no recipe. The data set then stays -1, and the field shows "-1".
        const RecipeDescriptor* recipe = index != 0xFFFF ? recipes->FindDescriptor(index) : nullptr;
        if (recipe != nullptr)
            dataSet = recipe->GetSelectedEntry();
    }
    show(RoleRecipeDataSet, std::to_string(dataSet));
}

// Sorts a control of the layout by its function: fields are listed by role, an accept key adds a
// key mapping, and a scroll list is tied to this keyboard. Other functions are ignored.
void Keyboard::RegisterKeyboardItem(uint16_t function, Controls::ControlBase& control,
                                    uint32_t first, uint32_t second)
{
    switch (function) {
    case RoleMinimum:
    case RoleMaximum:
    case RoleEntry:
    case RoleRecipeFirstName:
    case RoleRecipeSecondName:
    case RoleRecipeDataSet:
    case RoleRecipeText:
        RegisterRoleControl(function, &control);
        break;
    case FunctionAcceptWithCode:
        // The mapping holds 16 bits, so the upper half of the parameter is dropped.
        AddKeyMapping(FunctionAcceptWithCode, static_cast<uint16_t>(first));
        break;
    case FunctionScrollNavigation:
        if (auto* list = dynamic_cast<Controls::ScrollNavigationControl*>(&control)) {
            SetScrollNavigation(list);
            // Only the low byte of each parameter is used: 0x0105 is passed on as 5.
            list->SetTarget(this, static_cast<uint16_t>(first & 0xFF),
                            static_cast<uint8_t>(second & 0xFF));
        }
        break;
    default:
        break;
    }
}

void Keyboard::SetScrollNavigation(Controls::ScrollNavigationControl* control)
{
    m_ScrollNavigation = CGUIObjectHandle(control);
}

void Keyboard::UpdateScrollNavigation()
{
    if (Controls::ScrollNavigationControl* list = GetScrollNavigation())
        list->UpdateLabels();
}

bool Keyboard::AcceptsText() const
{
    return m_Open && m_TextFormatter != nullptr;
}

// Takes the shown layout off the keyboard without deleting its objects and files it under the
// keyboard id. Call it before the id changes, or the layout is filed under the wrong one.
void Keyboard::StashLayout()
{
    // Nothing shown, nothing kept: the layout is read again when it is asked for.
    if (GetNumberOfChildren() == 0)
        return;
    const auto [entry, isNew] = m_Layouts.try_emplace(GetKeyboardId());
    Layout& layout = entry->second;
    // Registrations and roles are copied before the children leave, since they are lost with them.
    // An id already filed keeps its first record, and only the children are detached.
    if (isNew) {
        GetRegistry().ForEach(
            [&layout](Controls::ControlBase& control) { layout.registered.push_back(&control); });
        layout.roles = m_RoleControls;
        layout.keyMap = m_KeyMap;
        layout.scrollNavigation = m_ScrollNavigation;
    }
    // The list shrinks with each removal, so child 0 is always the next one. The objects must all
    // be detached before RemoveAllControls, which erases a layout that still has one on show.
    while (GetNumberOfChildren() > 0) {
        CGUIObject* child = GetChild(0);
        if (isNew)
            layout.objects.push_back(child);
        RemoveObject(child);
    }
    // The fields and registrations went with the children.
    RemoveAllControls();
}

// Puts a stashed layout back in its recorded child order and registers its controls again; false
// means the layout has to be read. Bindings are not part of a layout, so they must be set anew.
bool Keyboard::RestoreLayout(uint16_t id)
{
    const auto found = m_Layouts.find(id);
    if (found == m_Layouts.end())
        return false;
    const Layout& layout = found->second;
    for (CGUIObject* object : layout.objects)
        AddObject(object);
    for (Controls::ControlBase* control : layout.registered)
        RegisterControl(control->GetItemType(), control);
    m_RoleControls = layout.roles;
    m_KeyMap = layout.keyMap;
    m_ScrollNavigation = layout.scrollNavigation;
    return true;
}

void Keyboard::DropOtherLayouts()
{
    for (auto& [id, layout] : m_Layouts) {
        // Detached objects have no parent to delete them, so the keyboard does. One that is on
        // show stays with the children.
        std::erase_if(layout.objects, [this](CGUIObject* object) {
            if (object->GetParent() == this)
                return false;
            delete object;
            return true;
        });
    }
}

void Keyboard::DropCurrentLayout()
{
    const auto found = m_Layouts.find(GetKeyboardId());
    if (found == m_Layouts.end())
        return;
    // Moved out and erased first, because RemoveAllControls changes m_Layouts as well and could
    // invalidate the iterator.
    std::vector<CGUIObject*> objects = std::move(found->second.objects);
    m_Layouts.erase(found);
    // Those shown go with the keyboard's children; the fields go before the controls they name.
    std::erase_if(objects, [this](CGUIObject* object) { return object->GetParent() == this; });
    RemoveAllControls();
    for (CGUIObject* object : objects) {
        // An object that has meanwhile gone to another parent is taken out there first, so that
        // parent keeps no pointer to it.
        if (object->GetParent() != nullptr)
            object->GetParent()->RemoveObject(object);
        delete object;
    }
}

void Keyboard::RegisterRoleControl(uint16_t code, Controls::ControlBase* control)
{
    m_RoleControls[code].push_back(control);
}

// An unknown code gives a shared empty list. Looking up with find keeps the query from adding an
// entry, and the returned reference stays valid either way.
const std::vector<Controls::ControlBase*>& Keyboard::GetRoleControls(uint16_t code) const
{
    static const std::vector<Controls::ControlBase*> none;
    const auto found = m_RoleControls.find(code);
    return found != m_RoleControls.end() ? found->second : none;
}

KeyboardBindingAbs* Keyboard::GetBinding(Controls::ControlBase* control) const
{
    const auto found = m_Bindings.find(control);
    return found != m_Bindings.end() ? found->second.get() : nullptr;
}

// Passing null simply removes the binding of the control.
void Keyboard::SetBinding(Controls::ControlBase* control,
                          std::unique_ptr<KeyboardBindingAbs> binding)
{
    // The old binding unsubscribes before the new one is in place.
    m_Bindings.erase(control);
    if (binding)
        m_Bindings.emplace(control, std::move(binding));
}

void Keyboard::RefreshBindings()
{
    // The loop walks the map itself, so an Update must not add or remove bindings.
    for (auto& [control, binding] : m_Bindings)
        binding->Update();
    // The control that shows the entry in place draws each key as it is typed.
    if (m_ShownInOwner != nullptr && GetOwnerControl() != nullptr &&
        GetOwnerControl()->GetBinding() == m_ShownInOwner)
        GetOwnerControl()->Refresh();
}

bool Keyboard::IsUserDialog() const
{
    const uint16_t id = GetKeyboardId();
    return id == 65128 ||
           std::find(UserDialogIds.begin(), UserDialogIds.end(), id) != UserDialogIds.end();
}

// Either the keyboard id or the password mark of the bound formatter is enough to hide the entry.
bool Keyboard::IsMasked() const
{
    const uint16_t id = GetKeyboardId();
    return id == 65007 || id == 65207 || (m_Bound != nullptr && m_Bound->password);
}

bool Keyboard::SetTextFormatterText(const std::string& text)
{
    return m_TextFormatter != nullptr && m_TextFormatter->SetFromText(text);
}

std::string Keyboard::GetTextFormatterText()
{
    return m_TextFormatter != nullptr ? m_TextFormatter->GetText(true) : std::string();
}

bool Keyboard::BoundValueIsTypeLimit() const
{
    return m_Bound != nullptr && TagValue::IsTypeLimit(*m_Bound);
}

// Tells whether one more character still fits the bound value: with size 10, a ninth character
// added to eight fits and an eleventh added to ten does not. Without a value nothing fits.
bool Keyboard::FitsMaxLength(const std::string& text, uint32_t code) const
{
    const Tag::Value* value = m_Bound != nullptr ? m_Bound->GetValue() : nullptr;
    if (value == nullptr)
        return false;
    // Values that are not strings are measured with encoding 0.
    int encoding = 0;
    if (const auto* string = dynamic_cast<const Tag::StringValue*>(value))
        encoding = string->GetEncoding();
    namespace Text = Tiller::Utility::Text;
    const unsigned id = static_cast<unsigned>(encoding);
    const unsigned textLength = Text::LengthInEncoding(text, id);
    const unsigned characterLength = Text::LengthInEncoding(CodeText(code), id);
    // The failure mark is tested before the sum, which would wrap: 0xFFFFFFFF plus 1 is 0 and
    // would seem to fit.
    if (textLength == 0xFFFFFFFFu || characterLength == 0xFFFFFFFFu)
        return false;
    // UTF-16 lengths are units; the size counts characters of the encoding's width.
    return textLength + characterLength <= value->GetSize();
}

bool Keyboard::WriteText(const std::string& text)
{
    if (m_Bound == nullptr)
        return false;
    // A masked entry marks its value as sensitive before the write, so the mark is already there
    // when the write handles it.
    if (IsMasked()) {
        if (Tag::Value* value = m_Bound->GetValue())
            value->SetFlag(Tag::Value::Sensitive, true);
    }
    // An installed write function replaces the PLC access entirely; its result alone decides
    // whether the error message is posted.
    const bool written = WriteSlot()
                             ? WriteSlot()(*m_Bound, text)
                             : Tag::PlcAccess::Instance().AssignAndSyncWrite(*m_Bound, text);
    if (!written)
        SystemMessage::PostError("The entered value could not be written");
    return written;
}

void Keyboard::RunFunction(uint16_t id, uint32_t code)
{
    const SF::Param first = SF::Param::FromValue(25, code);
    const SF::Param second = SF::Param::FromValue(9, 0);
    // An installed execute function takes the call alone, and the service is not asked. With
    // neither of them, the key does nothing.
    if (ExecuteSlot()) {
        ExecuteSlot()(id, first, second);
        return;
    }
    if (Controls::SpecialFunctionsAbs* functions = Controls::GetServices().specialFunctions)
        functions->Execute(id, first, second, 1, 0xFFFF);
}

bool Keyboard::DoChar(const CGUIKeyboardEvent& event)
{
    const KeyRequest request = RequestFor(static_cast<uint32_t>(event.GetCharacter()));
    if (request.function != 0)
        RunFunction(request.function, request.code);
    // Reported as handled even when the character was refused and no function ran.
    return true;
}

// Handles just the display-cursor keys, which carry no character and so run with code 0. For other
// keys it returns false.
bool Keyboard::DoKeyDown(const CGUIKeyboardEvent& event)
{
    for (const auto& [key, function] : CursorKeys) {
        if (event.GetKeyCode() == key) {
            RunFunction(function, 0);
            return true;
        }
    }
    return false;
}

bool Keyboard::DoDrag(eC_Value dx, eC_Value dy, eC_Value, eC_Value)
{
    if (!IsMovable())
        return false;
    // The position moves by the distance of this drag step, so successive steps add up.
    SetRelPos(GetRelXPos() + dx, GetRelYPos() + dy);
    InvalidateArea();
    return true;
}

} // namespace Screens
