/*
 * Holds the current font wrapper as a plain, non-owning pointer and the wrapper's selected font
 * id. Font files and the default path are passed on to the shared FontRegistry.
 */
#include <kit/FntWrap.h>

#include "FontRegistry.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace {
CFntWrap* g_Instance = nullptr;
}

CFntWrap* CFntWrap::GetInstance()
{
    return g_Instance;
}
void CFntWrap::SetInstance(CFntWrap* wrapper)
{
    g_Instance = wrapper;
}
void CFntWrap::ClearInstance(const CFntWrap* wrapper)
{
    // Destroying a wrapper that has already been replaced must leave its successor in place.
    if (g_Instance == wrapper)
        g_Instance = nullptr;
}

CFntWrap::~CFntWrap()
{
    ClearInstance(this);
}

void CFntWrap::SetFont(FontResource_t id)
{
    m_CurrentFont = id;
}

eC_Value CFntWrap::GetTextWidth(const std::string& text)
{
    // The extent call yields both dimensions; the height is dropped.
    eC_Value width = 0, height = 0;
    GetTextExtent(text, width, height);
    return width;
}

bool CFntWrap::AddFontFile(const std::string& path)
{
    return KitGfx::FontRegistry::Get().Add(path);
}

bool CFntWrap::RemoveFontFile(const std::string& path)
{
    return KitGfx::FontRegistry::Get().Remove(path);
}

bool CFntWrap::IsFamilyInstalled(const std::string& family)
{
    if (family.empty())
        return false;
    // Registered fonts are asked first; the installed ones are searched only when that finds
    // nothing.
    if (!KitGfx::FontRegistry::Get().FindFamily(family).empty())
        return true;
    return !KitGfx::FindInstalledFamily(family).empty();
}

std::string CFntWrap::GetDefaultFontPath()
{
    return KitGfx::FontRegistry::Get().DefaultPath();
}

void CFntWrap::SetDefaultFontPath(const std::string& path)
{
    KitGfx::FontRegistry::Get().SetDefaultPath(path);
}
