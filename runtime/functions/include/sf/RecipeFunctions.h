// The recipe functions: load, save, rename, protect, copy, paste, clear, restore, create, search
// and scroll recipe entries, on the recipe control shown for the recipe or, for a few, on the
// recipe's files directly; and the PLC's variants of four of them.
#pragma once

#include <sf/Confirmation.h>

class Runtime;

namespace SF {

class FrontScreenAbs;

namespace detail {

// What every recipe function keeps: the runtime with its recipe manager, where the controls are
// found, and the confirmation handle with the process's pending request.
struct RecipeServices
{
    Runtime* runtime = nullptr;
    FrontScreenAbs* controls = nullptr;
    DialogRequest* request = nullptr;
    KeyboardServices keyboard;
};

} // namespace detail

// One signature for all of them: (id, parameter 1, parameter 2, value, caller, completion).
#define HALYARD_SF_RECIPE_FUNCTION(Name)                                                           \
    struct Name                                                                                    \
    {                                                                                              \
        detail::RecipeServices with;                                                               \
        bool operator()(std::uint16_t id, const Param& first, const Param& second,                 \
                        std::uint16_t value, Caller caller,                                        \
                        SpecialFunctions::Completion& completion) const;                           \
    }

// Through the control only (none shown: false).
HALYARD_SF_RECIPE_FUNCTION(CopyRecipeEntry);
// 2052 paste, 2053 clear, 2054 default values: refused for a protected entry before any dialog.
HALYARD_SF_RECIPE_FUNCTION(EditRecipeEntry);
using PasteRecipeEntry = EditRecipeEntry;
using ClearRecipeEntry = EditRecipeEntry;
using DefaultRecipeEntry = EditRecipeEntry;
// The first id of each pair types the name on keyboard 65200, the second on parameter 2's.
HALYARD_SF_RECIPE_FUNCTION(SaveAsRecipeEntry);
HALYARD_SF_RECIPE_FUNCTION(SaveAsLoadRecipeEntry);
HALYARD_SF_RECIPE_FUNCTION(SaveAsNextRecipeEntry);
HALYARD_SF_RECIPE_FUNCTION(NewNextRecipeEntry);
HALYARD_SF_RECIPE_FUNCTION(CopyNextRecipeEntry);
HALYARD_SF_RECIPE_FUNCTION(SelectLoadRecipeEntry);
HALYARD_SF_RECIPE_FUNCTION(RecipeEntrySearchNext);
HALYARD_SF_RECIPE_FUNCTION(RecipeEntrySearch);
HALYARD_SF_RECIPE_FUNCTION(SaveAsRecipeEntryVar);
HALYARD_SF_RECIPE_FUNCTION(RecipeScroll);
HALYARD_SF_RECIPE_FUNCTION(RecipeRefreshLabels);

// On the control when one is shown, else on the recipe's files.
HALYARD_SF_RECIPE_FUNCTION(ChangeRecipeProtection);
HALYARD_SF_RECIPE_FUNCTION(SaveRecipeEntry);
HALYARD_SF_RECIPE_FUNCTION(LoadRecipeEntry);
HALYARD_SF_RECIPE_FUNCTION(ChangeRecipeEntryName);
HALYARD_SF_RECIPE_FUNCTION(SaveAsNextRecipeEntryVar);

// The PLC's variants: parameter 2 holds the recipe id in bits 0-3 and the entry in bits 4-15;
// they never ask for confirmation.
HALYARD_SF_RECIPE_FUNCTION(ChangeRecipeProtectionByPlc);
HALYARD_SF_RECIPE_FUNCTION(SaveRecipeEntryByPlc);
HALYARD_SF_RECIPE_FUNCTION(LoadRecipeEntryByPlc);
HALYARD_SF_RECIPE_FUNCTION(ChangeRecipeEntryNameByPlc);

#undef HALYARD_SF_RECIPE_FUNCTION

} // namespace SF
