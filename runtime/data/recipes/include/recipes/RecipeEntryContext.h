// The recipe entry that the value entry in progress belongs to. Whoever opens a keyboard for a
// recipe field makes it the runtime's entry context; the keyboard shows its texts and data-set
// number in its recipe fields and clears the context when it closes.
#pragma once

#include <app/Runtime.h>

#include <cstdint>
#include <string>

class RecipeEntryContextAbs
{
public:
    virtual ~RecipeEntryContextAbs() = default;
    // The two names of the entry (the fields 2064 and 2065) and a third text (2082).
    virtual std::string GetFirstName() const = 0;
    virtual std::string GetSecondName() const = 0;
    virtual std::string GetThirdText() const = 0;
    // The recipe's current data set; -1 when none.
    virtual std::int32_t GetCurrentDataSet() const = 0;
};

namespace detail {
inline RecipeEntryContextAbs*& LastRecipeEntryContext()
{
    static RecipeEntryContextAbs* context = nullptr;
    return context;
}
} // namespace detail

// The runtime keeps the context as a pointer-wide number; these keep the conversion in one place.
// A number that someone else wrote there is no context: only the one set here is handed out.
inline void SetRecipeEntryContext(Runtime& runtime, RecipeEntryContextAbs* context)
{
    detail::LastRecipeEntryContext() = context;
    runtime.SetRecipeControlEntry(reinterpret_cast<uintptr_t>(context));
}

inline RecipeEntryContextAbs* GetRecipeEntryContext(const Runtime& runtime)
{
    RecipeEntryContextAbs* context = detail::LastRecipeEntryContext();
    return context != nullptr &&
                   runtime.GetRecipeControlEntry() == reinterpret_cast<uintptr_t>(context)
               ? context
               : nullptr;
}

// No entry in progress: no context and entry index 0xFFFF.
inline void ClearRecipeEntryContext(Runtime& runtime)
{
    detail::LastRecipeEntryContext() = nullptr;
    runtime.SetRecipeControlEntry(0);
    runtime.SetRecipeControlWord(0xFFFF);
}
