#include <sf/FrontScreen.h>
#include <sf/ListFunctions.h>

#include <controls/ListBox.h>
#include <controls/SubScreenContainer.h>
#include <tags/Value.h>

#include <services/SystemMessages.h>

namespace SF {

namespace {

enum ListBoxId : std::uint16_t
{
    First = 5632,
    Last,
    Previous,
    Next,
    PageUp,
    PageDown,
    SelectNumber,
    SelectFromTag,
};

Controls::SubScreenContainer* ContainerOf(FrontScreenAbs* finder, const Param& first)
{
    return finder != nullptr ? finder->FindSubScreenContainer(first.number) : nullptr;
}

} // namespace

bool ListBoxScroll::operator()(std::uint16_t id, const Param& first, const Param& second,
                               std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    if (finder == nullptr || !finder->HasFrontScreen()) {
        return false;
    }
    Controls::ListBox* box = finder->FindListBox(first.number);
    if (box == nullptr) {
        SystemMessage::PostTextWithDetail("Listbox Control not found!",
                                          static_cast<int>(first.number));
        return false;
    }
    switch (id) {
    case First:
        box->First();
        break;
    case Last:
        box->Last();
        break;
    case Previous:
        box->Previous();
        break;
    case Next:
        box->Next();
        break;
    case PageUp:
        box->PageUp();
        break;
    case PageDown:
        box->PageDown();
        break;
    case SelectNumber:
        box->SelectIndex(second.number & 0xFFFFu);
        break;
    case SelectFromTag: {
        // The callers name a tag that exists; one that does not selects nothing.
        const Tag::Value* tag = second.GetTag();
        if (tag == nullptr) {
            return false;
        }
        box->SelectIndex(tag->AsInt32());
        break;
    }
    default:
        return false;
    }
    return true;
}

bool NextSubScreen::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                               Caller, SpecialFunctions::Completion&) const
{
    Controls::SubScreenContainer* container = ContainerOf(finder, first);
    return container != nullptr && container->NextSubScreen();
}

bool PrevSubScreen::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                               Caller, SpecialFunctions::Completion&) const
{
    Controls::SubScreenContainer* container = ContainerOf(finder, first);
    return container != nullptr && container->PrevSubScreen();
}

bool GotoSubScreen::operator()(std::uint16_t, const Param& first, const Param& second,
                               std::uint16_t, Caller, SpecialFunctions::Completion&) const
{
    Controls::SubScreenContainer* container = ContainerOf(finder, first);
    return container != nullptr &&
           container->GotoSubScreen(static_cast<std::int32_t>(second.number & 0xFFFFu));
}

bool FirstSubScreen::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                                Caller, SpecialFunctions::Completion&) const
{
    Controls::SubScreenContainer* container = ContainerOf(finder, first);
    return container != nullptr && container->FirstSubScreen(false);
}

bool LastSubScreen::operator()(std::uint16_t, const Param& first, const Param&, std::uint16_t,
                               Caller, SpecialFunctions::Completion&) const
{
    Controls::SubScreenContainer* container = ContainerOf(finder, first);
    return container != nullptr && container->LastSubScreen();
}

} // namespace SF
