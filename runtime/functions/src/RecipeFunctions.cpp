#include <sf/RecipeFunctions.h>

#include <sf/FrontScreen.h>
#include <sf/RecipeControlHost.h>

#include <app/Runtime.h>
#include <recipes/Recipe.h>
#include <recipes/RecipeDefinition.h>
#include <recipes/RecipeDescriptor.h>
#include <recipes/RecipeManager.h>
#include <tags/PlcAccess.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>

#include <services/LogSetup.h>

#include <cstddef>
#include <optional>
#include <string>

namespace SF {

namespace {

constexpr std::uint16_t TextKeyboard = 65200;
constexpr std::uint16_t NoDialog = detail::DialogRequestHandle::NoDialog;

// The operations of a recipe's twelve confirmation dialogs.
enum DialogIndex : std::uint16_t
{
    LoadDialog = 0,
    SaveDialog = 1,
    PasteDialog = 2,
    ClearDialog = 3,
    DefaultDialog = 4,
    SaveAsDialog = 5,
    SaveAsLoadDialog = 6,
    RenameDialog = 7,
    ProtectionDialog = 8,
    NewNextDialog = 9,
    SaveAsNextDialog = 10,
    LoadFlaggedDialog = 11,
};

// The caller kind that names "'Save to next'" in the recipe's refusals.
constexpr int SaveToNext = 10;

void Trace(const char* text)
{
    HALYARD_LOG(kc::Logger::Log::Debug, "SF") << text << std::endl;
}

std::uint16_t RecipeIdOf(const Param& first)
{
    return static_cast<std::uint16_t>(first.number & 0xFFFFu);
}

std::int32_t EntryOf(const Param& param)
{
    return static_cast<std::int32_t>(param.number);
}

RecipeManager* ManagerOf(const detail::RecipeServices& with)
{
    return with.runtime != nullptr ? with.runtime->GetRecipeManager() : nullptr;
}

RecipeDescriptor* FindDescriptor(const detail::RecipeServices& with, std::uint16_t recipeId)
{
    RecipeManager* manager = ManagerOf(with);
    return manager != nullptr ? manager->FindDescriptorById(recipeId) : nullptr;
}

// The control that shows the recipe, given to the runtime as the one last worked on.
RecipeControlAbs* FindControl(const detail::RecipeServices& with, std::uint16_t recipeId)
{
    RecipeControlAbs* control =
        with.controls != nullptr ? with.controls->FindRecipeControl(recipeId) : nullptr;
    if (control != nullptr) {
        control->SetAsLastUsed();
    }
    return control;
}

std::uint16_t DialogOf(const RecipeDescriptor* descriptor, std::uint16_t index)
{
    return descriptor != nullptr ? descriptor->GetDialogId(index) : NoDialog;
}

std::uint16_t DialogOf(RecipeControlAbs& control, std::uint16_t index)
{
    const Recipe* recipe = control.GetRecipe();
    return DialogOf(recipe != nullptr ? recipe->GetDescriptor() : nullptr, index);
}

// True: stop now (a confirmation opened, or the operator cancelled).
bool AskFirst(const detail::RecipeServices& with, std::uint16_t dialog, std::uint16_t id,
              const Param& first, const Param& second)
{
    return detail::DialogRequestHandle(with.keyboard, with.request)
        .Handle(dialog, id, first, second);
}

bool AnswerPending(const detail::RecipeServices& with)
{
    return with.request != nullptr && with.request->answer != detail::DialogRequest::None;
}

// The control's recipe refuses an invalid or protected entry itself, with beep and message.
bool Refused(RecipeControlAbs& control, std::int32_t entry, std::uint16_t id)
{
    Recipe* recipe = control.GetRecipe();
    return recipe == nullptr || recipe->RefuseIfProtected(entry, id);
}

// The recipe's shared object for one function, given back on every way out (also when a step
// throws), so that a control showing the recipe sees the change in its own entry list.
class RecipeLease
{
public:
    RecipeLease(RecipeManager& manager, const RecipeDescriptor& descriptor)
        : m_Manager(manager), m_Index(descriptor.GetIndex()),
          m_Recipe(manager.AcquireRecipe(m_Index))
    {}
    ~RecipeLease()
    {
        if (m_Recipe != nullptr) {
            m_Manager.ReleaseRecipe(m_Index);
        }
    }
    RecipeLease(const RecipeLease&) = delete;
    RecipeLease& operator=(const RecipeLease&) = delete;

    // Null when the recipe's files could not be read.
    Recipe* Get() const { return m_Recipe != nullptr && m_Recipe->IsUsable() ? m_Recipe : nullptr; }

private:
    RecipeManager& m_Manager;
    std::uint16_t m_Index;
    Recipe* m_Recipe;
};

template <typename Work>
bool OnRecipe(const detail::RecipeServices& with, const RecipeDescriptor& descriptor, Work work)
{
    RecipeManager* manager = ManagerOf(with);
    if (manager == nullptr) {
        return false;
    }
    const RecipeLease lease(*manager, descriptor);
    Recipe* recipe = lease.Get();
    return recipe != nullptr && work(*recipe);
}

// The text of a string tag, read from its PLC first; nothing for another type or a failed read.
std::optional<std::string> ReadText(Tag::Value* tag)
{
    if (tag == nullptr || !tag->IsString() || !Tag::PlcAccess::Instance().ReadValue(tag)) {
        return std::nullopt;
    }
    return Tag::ValueFormatter(Tag::Value::OwnedPtr::Borrow(tag), 4).GetTextCopy();
}

std::optional<std::string> ReadTextOfTag(const detail::RecipeServices& with, std::uint32_t tagId)
{
    RecipeManager* manager = ManagerOf(with);
    return manager != nullptr ? ReadText(manager->GetValues().Find(tagId)) : std::nullopt;
}

std::uint16_t KeyboardOf(std::uint16_t id, std::uint16_t builtInId, const Param& second)
{
    return id == builtInId ? TextKeyboard : static_cast<std::uint16_t>(second.number & 0xFFFFu);
}

// Name input on the cursor line, then (once the name is in and a confirmation answered) the name
// stored; true while the input or the confirmation is open.
bool NameInput(const detail::RecipeServices& with, RecipeControlAbs& control, std::uint16_t id,
               std::uint16_t keyboard, const Param& first, const Param& second,
               std::uint16_t dialog, bool loadAfter = false)
{
    const std::int32_t entry = control.GetCursorLine();
    if (Refused(control, entry, id)) {
        return false;
    }
    if (!AnswerPending(with)) {
        control.OpenNameInput(entry, keyboard, id, first, second, dialog);
        return true;
    }
    if (AskFirst(with, DialogOf(control, dialog), id, first, second)) {
        return true;
    }
    if (!control.SetEntryName(entry, control.GetNameInputText())) {
        return false;
    }
    return !loadAfter || control.LoadEntry(entry, false);
}

// The name input opens on the cursor line; once the name is in (and confirmed) it goes into the
// free entry, and the cursor moves there.
template <typename Store>
bool NameIntoFreeEntry(const detail::RecipeServices& with, RecipeControlAbs& control,
                       std::uint16_t id, std::uint16_t keyboard, const Param& first,
                       const Param& second, std::uint16_t dialog, std::int32_t free, Store store)
{
    if (!AnswerPending(with)) {
        control.OpenNameInput(control.GetCursorLine(), keyboard, id, first, second, dialog);
        return true;
    }
    if (AskFirst(with, DialogOf(control, dialog), id, first, second)) {
        return true;
    }
    if (!store(free, control.GetNameInputText())) {
        return false;
    }
    control.Select(free);
    return true;
}

// The storage path of 2048 and 2049: the recipe's remembered entry, confirmed first only for a
// screen operation.
template <typename Work>
bool OnRememberedEntry(const detail::RecipeServices& with, std::uint16_t id, const Param& first,
                       const Param& second, Caller caller, std::uint16_t dialog, Work work)
{
    const std::uint16_t recipeId = RecipeIdOf(first);
    const RecipeDescriptor* descriptor = FindDescriptor(with, recipeId);
    if (descriptor == nullptr) {
        return false;
    }
    with.runtime->SetLastRecipe(recipeId);
    if (caller == Caller::Screen &&
        AskFirst(with, DialogOf(descriptor, dialog), id, first, second)) {
        return true;
    }
    return OnRecipe(with, *descriptor,
                    [&](Recipe& recipe) { return work(recipe, descriptor->GetSelectedEntry()); });
}

// The PLC's parameter 2: the recipe id in bits 0-3, the entry in bits 4-15.
struct PlcTarget
{
    const RecipeDescriptor* descriptor = nullptr;
    std::int32_t entry = 0;
};

PlcTarget PlcTargetOf(const detail::RecipeServices& with, const Param& second)
{
    return {FindDescriptor(with, static_cast<std::uint16_t>(second.number & 0x0Fu)),
            static_cast<std::int32_t>((second.number >> 4) & 0x0FFFu)};
}

void RefreshShown(const detail::RecipeServices& with, const RecipeDescriptor& descriptor)
{
    if (RecipeControlAbs* control = FindControl(with, descriptor.GetId())) {
        control->Refresh();
    }
}

} // namespace

bool CopyRecipeEntry::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                 Caller, SpecialFunctions::Completion&) const
{
    Trace("Copy recipe entry");
    RecipeControlAbs* control = FindControl(with, RecipeIdOf(first));
    return control != nullptr && control->MarkEntryForCopy(control->GetCursorLine());
}

bool EditRecipeEntry::operator()(std::uint16_t id, const Param& first, const Param& second,
                                 std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    const char* texts[] = {"Paste recipe entry", "Clear recipe entry", "Default recipe entry"};
    if (id < 2052 || id > 2054) {
        return false;
    }
    Trace(texts[id - 2052]);
    RecipeControlAbs* control = FindControl(with, RecipeIdOf(first));
    if (control == nullptr) {
        return false;
    }
    const std::int32_t entry = control->GetCursorLine();
    if (Refused(*control, entry, id)) {
        return false;
    }
    const std::uint16_t dialog = id == 2052   ? PasteDialog
                                 : id == 2053 ? ClearDialog
                                              : DefaultDialog;
    if (AskFirst(with, DialogOf(*control, dialog), id, first, second)) {
        return true;
    }
    switch (id) {
    case 2052:
        return control->PasteEntry(entry);
    case 2053:
        return control->ClearEntry(entry);
    default:
        return control->RestoreDefaultEntry(entry);
    }
}

bool SaveAsRecipeEntry::operator()(std::uint16_t id, const Param& first, const Param& second,
                                   std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Trace("Save recipe entry as");
    RecipeControlAbs* control = FindControl(with, RecipeIdOf(first));
    return control != nullptr &&
           NameInput(with, *control, id, KeyboardOf(id, 2063, second), first, second, SaveAsDialog);
}

bool SaveAsLoadRecipeEntry::operator()(std::uint16_t id, const Param& first, const Param& second,
                                       std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Trace("Save as load recipe entry");
    RecipeControlAbs* control = FindControl(with, RecipeIdOf(first));
    return control != nullptr && NameInput(with, *control, id, KeyboardOf(id, 2067, second), first,
                                           second, SaveAsLoadDialog, true);
}

bool SaveAsNextRecipeEntry::operator()(std::uint16_t id, const Param& first, const Param& second,
                                       std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Trace("Save as next recipe entry");
    RecipeControlAbs* control = FindControl(with, RecipeIdOf(first));
    Recipe* recipe = control != nullptr ? control->GetRecipe() : nullptr;
    if (recipe == nullptr) {
        return false;
    }
    const std::int32_t free = recipe->FindFreeEntry(SaveToNext);
    if (free < 0 || recipe->RefuseIfProtected(free, id)) {
        return false;
    }
    return NameIntoFreeEntry(with, *control, id, KeyboardOf(id, 2077, second), first, second,
                             SaveAsNextDialog, free,
                             [control](std::int32_t entry, const std::string& name) {
                                 return control->SetEntryName(entry, name);
                             });
}

bool NewNextRecipeEntry::operator()(std::uint16_t id, const Param& first, const Param& second,
                                    std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Trace("New next recipe entry");
    RecipeControlAbs* control = FindControl(with, RecipeIdOf(first));
    if (control == nullptr) {
        return false;
    }
    const std::int32_t free = control->SelectNextFreeEntry();
    if (free < 0) {
        return false;
    }
    return NameIntoFreeEntry(with, *control, id, KeyboardOf(id, 2079, second), first, second,
                             NewNextDialog, free,
                             [control](std::int32_t entry, const std::string& name) {
                                 return control->CreateEntry(entry, name);
                             });
}

bool CopyNextRecipeEntry::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                     Caller, SpecialFunctions::Completion&) const
{
    Trace("Copy next recipe entry");
    RecipeControlAbs* control = FindControl(with, RecipeIdOf(first));
    return control != nullptr && control->CopyToNextFreeEntry(control->GetCursorLine());
}

bool SelectLoadRecipeEntry::operator()(std::uint16_t, const Param& first, const Param&,
                                       std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Trace("Select loaded recipe entry");
    RecipeControlAbs* control = FindControl(with, RecipeIdOf(first));
    return control != nullptr && control->SelectLoadedEntry();
}

bool RecipeEntrySearchNext::operator()(std::uint16_t id, const Param& first, const Param&,
                                       std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Trace("Recipe entry search next");
    RecipeControlAbs* control = FindControl(with, RecipeIdOf(first));
    return control != nullptr && control->FindNextEntry(id == 2075);
}

bool RecipeEntrySearch::operator()(std::uint16_t id, const Param& first, const Param& second,
                                   std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Trace("Recipe entry search");
    RecipeControlAbs* control = FindControl(with, RecipeIdOf(first));
    if (control == nullptr) {
        return false;
    }
    const bool builtIn = id == 2068 || id == 2074;
    const std::uint16_t keyboard =
        builtIn ? TextKeyboard : static_cast<std::uint16_t>(second.number & 0xFFFFu);
    const std::uint16_t kind = id == 2068 || id == 2073 ? 100 : 101;
    return control->StartEntrySearch(keyboard, kind);
}

bool SaveAsRecipeEntryVar::operator()(std::uint16_t id, const Param& first, const Param& second,
                                      std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Trace("Save as recipe entry var");
    RecipeControlAbs* control = FindControl(with, RecipeIdOf(first));
    if (control == nullptr) {
        return false;
    }
    const std::int32_t entry = control->GetCursorLine();
    if (Refused(*control, entry, id)) {
        return false;
    }
    const std::optional<std::string> name = ReadTextOfTag(with, second.number);
    return name && control->SetEntryName(entry, *name);
}

bool RecipeScroll::operator()(std::uint16_t id, const Param& first, const Param&, std::uint16_t,
                              Caller, SpecialFunctions::Completion&) const
{
    using Move = RecipeControlAbs::Move;
    static constexpr Move moves[] = {Move::PreviousLine, Move::NextLine,  Move::PageUp,
                                     Move::PageDown,     Move::FirstLine, Move::LastLine};
    Trace("Recipe scroll");
    if (id < 2056 || id > 2061) {
        return false;
    }
    RecipeControlAbs* control = FindControl(with, RecipeIdOf(first));
    if (control == nullptr) {
        return false;
    }
    control->Scroll(moves[id - 2056]);
    control->NotifySelection();
    return true;
}

bool RecipeRefreshLabels::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                     Caller, SpecialFunctions::Completion&) const
{
    RecipeControlAbs* control = FindControl(with, RecipeIdOf(first));
    Recipe* recipe = control != nullptr ? control->GetRecipe() : nullptr;
    RecipeManager* manager = ManagerOf(with);
    if (recipe == nullptr || recipe->GetDescriptor() == nullptr || manager == nullptr ||
        !manager->CheckRecipe(recipe->GetDescriptor()->GetName())) {
        return false;
    }
    recipe->RefreshLabels();
    control->Redraw();
    return true;
}

bool ChangeRecipeProtection::operator()(std::uint16_t id, const Param& first, const Param& second,
                                        std::uint16_t, Caller caller,
                                        SpecialFunctions::Completion&) const
{
    Trace("Change recipe protection");
    if (RecipeControlAbs* control = FindControl(with, RecipeIdOf(first))) {
        if (AskFirst(with, DialogOf(*control, ProtectionDialog), id, first, second)) {
            return true;
        }
        return control->ToggleProtection(control->GetCursorLine());
    }
    return OnRememberedEntry(
        with, id, first, second, caller, ProtectionDialog,
        [](Recipe& recipe, std::int32_t entry) { return recipe.ToggleProtection(entry); });
}

bool SaveRecipeEntry::operator()(std::uint16_t id, const Param& first, const Param& second,
                                 std::uint16_t, Caller caller, SpecialFunctions::Completion&) const
{
    Trace("Save recipe entry");
    if (RecipeControlAbs* control = FindControl(with, RecipeIdOf(first))) {
        if (AskFirst(with, DialogOf(*control, SaveDialog), id, first, second)) {
            return true;
        }
        return control->SaveEntry();
    }
    return OnRememberedEntry(with, id, first, second, caller, SaveDialog,
                             [](Recipe& recipe, std::int32_t entry) {
                                 return recipe.WriteEntry(entry, Recipe::SaveTags);
                             });
}

bool LoadRecipeEntry::operator()(std::uint16_t id, const Param& first, const Param& second,
                                 std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Trace("Load recipe entry");
    const std::uint16_t recipeId = RecipeIdOf(first);
    if (RecipeControlAbs* control = FindControl(with, recipeId)) {
        const Recipe* recipe = control->GetRecipe();
        const RecipeDescriptor* descriptor = recipe != nullptr ? recipe->GetDescriptor() : nullptr;
        const bool flagged = DialogOf(descriptor, LoadFlaggedDialog) != NoDialog &&
                             recipe->GetDefinition() != nullptr &&
                             recipe->GetDefinition()->AnyTagFlagged();
        if (AskFirst(with, DialogOf(descriptor, flagged ? LoadFlaggedDialog : LoadDialog), id,
                     first, second)) {
            return true;
        }
        return control->LoadEntry(control->GetCursorLine(), false);
    }
    const RecipeDescriptor* descriptor = FindDescriptor(with, recipeId);
    return descriptor != nullptr && OnRecipe(with, *descriptor, [&](Recipe& recipe) {
               return recipe.LoadEntry(EntryOf(second), true);
           });
}

bool ChangeRecipeEntryName::operator()(std::uint16_t id, const Param& first, const Param& second,
                                       std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Trace("Change recipe entry name");
    const std::uint16_t recipeId = RecipeIdOf(first);
    if (RecipeControlAbs* control = FindControl(with, recipeId)) {
        return NameInput(with, *control, id, KeyboardOf(id, 2055, second), first, second,
                         RenameDialog);
    }
    const RecipeDescriptor* descriptor = FindDescriptor(with, recipeId);
    Tag::Value* nameTag = descriptor != nullptr ? descriptor->GetEntryNameTag() : nullptr;
    if (nameTag == nullptr) {
        return false;
    }
    const std::string name =
        Tag::ValueFormatter(Tag::Value::OwnedPtr::Borrow(nameTag), 4).GetText();
    const std::int32_t entry = EntryOf(second);
    return OnRecipe(with, *descriptor, [&](Recipe& recipe) {
        return !recipe.RefuseIfProtected(entry, id) && recipe.RenameEntry(entry, name);
    });
}

bool SaveAsNextRecipeEntryVar::operator()(std::uint16_t id, const Param& first, const Param& second,
                                          std::uint16_t, Caller,
                                          SpecialFunctions::Completion&) const
{
    Trace("Save as next recipe entry var");
    const std::uint16_t recipeId = RecipeIdOf(first);
    const RecipeDescriptor* descriptor = FindDescriptor(with, recipeId);
    if (descriptor == nullptr) {
        return false;
    }
    return OnRecipe(with, *descriptor, [&](Recipe& recipe) {
        const std::int32_t free = recipe.FindFreeEntry(SaveToNext);
        if (recipe.RefuseIfProtected(free, id)) {
            return false;
        }
        const std::optional<std::string> name = ReadTextOfTag(with, second.number);
        if (!name) {
            return false;
        }
        if (RecipeControlAbs* control = FindControl(with, recipeId)) {
            return control->SaveAsNextFreeEntry(*name);
        }
        if (!recipe.SaveAsNextEntry(SaveToNext, free, *name)) {
            return false;
        }
        if (with.controls != nullptr) {
            with.controls->MarkRecipeChanged(descriptor->GetIndex());
        }
        return true;
    });
}

bool ChangeRecipeProtectionByPlc::operator()(std::uint16_t, const Param&, const Param& second,
                                             std::uint16_t, Caller,
                                             SpecialFunctions::Completion&) const
{
    Trace("Change recipe protection (from PLC)");
    const PlcTarget target = PlcTargetOf(with, second);
    if (target.descriptor == nullptr) {
        return false;
    }
    if (RecipeControlAbs* control = FindControl(with, target.descriptor->GetId())) {
        const bool done = control->ToggleProtection(target.entry);
        control->Refresh();
        return done;
    }
    return OnRecipe(with, *target.descriptor,
                    [&](Recipe& recipe) { return recipe.ToggleProtection(target.entry); });
}

bool SaveRecipeEntryByPlc::operator()(std::uint16_t, const Param&, const Param& second,
                                      std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Trace("Save recipe entry (from PLC)");
    const PlcTarget target = PlcTargetOf(with, second);
    if (target.descriptor == nullptr) {
        return false;
    }
    const bool done = OnRecipe(with, *target.descriptor, [&](Recipe& recipe) {
        return recipe.WriteEntry(target.entry, Recipe::SaveTags);
    });
    RefreshShown(with, *target.descriptor);
    return done;
}

bool LoadRecipeEntryByPlc::operator()(std::uint16_t, const Param&, const Param& second,
                                      std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Trace("Load recipe entry (from PLC)");
    const PlcTarget target = PlcTargetOf(with, second);
    if (target.descriptor == nullptr) {
        return false;
    }
    if (RecipeControlAbs* control = FindControl(with, target.descriptor->GetId())) {
        const bool done = control->LoadEntry(target.entry, true);
        control->Refresh();
        return done;
    }
    return OnRecipe(with, *target.descriptor,
                    [&](Recipe& recipe) { return recipe.LoadEntry(target.entry, true); });
}

bool ChangeRecipeEntryNameByPlc::operator()(std::uint16_t, const Param&, const Param& second,
                                            std::uint16_t, Caller,
                                            SpecialFunctions::Completion&) const
{
    Trace("Change recipe entry name (from PLC)");
    const PlcTarget target = PlcTargetOf(with, second);
    if (target.descriptor == nullptr) {
        return false;
    }
    const std::optional<std::string> name = ReadText(target.descriptor->GetEntryNameTag());
    if (!name) {
        return false;
    }
    const bool done = OnRecipe(with, *target.descriptor, [&](Recipe& recipe) {
        if (!recipe.RenameEntry(target.entry, *name)) {
            return false;
        }
        recipe.PublishCurrentEntryName();
        return true;
    });
    RefreshShown(with, *target.descriptor);
    return done;
}

} // namespace SF
