/*
 * Passes calls made on the screen host on to the root visualization. It keeps a handle to the root
 * instead of a pointer and looks it up when a call needs it; once the root is gone, commands do
 * nothing and queries give null or NoScreen. The size check is the exception, since it goes to a
 * static function of the root class.
 */
#include <visualization/RootScreenHost.h>

#include <visualization/RootVisualization.h>

#include <screens/ScreenAbs.h>

#include <tags/ValueManager.h>

RootScreenHost::RootScreenHost(RootVisualization& root) : m_Root(root.GetHandle()) {}

RootVisualization* RootScreenHost::Root() const
{
    return m_Root.GetAs<RootVisualization>();
}

Screens::ScreenAbs* RootScreenHost::GetSlideInPanel() const
{
    const RootVisualization* root = Root();
    return root != nullptr ? root->GetSlideInPanel() : nullptr;
}

uint16_t RootScreenHost::GetCurrentScreenId() const
{
    const RootVisualization* root = Root();
    return root != nullptr ? static_cast<uint16_t>(root->GetCurrentScreenId())
                           : RootVisualization::NoScreen;
}

void RootScreenHost::ReleasePressedButtons(Screens::ScreenAbs& screen)
{
    if (RootVisualization* root = Root())
        root->ReleasePressedButtons(screen);
}

bool RootScreenHost::CheckScreenSize(const Screens::ScreenAbs& screen) const
{
    return RootVisualization::CheckScreenSize(const_cast<Screens::ScreenAbs&>(screen).GetObject());
}

// Marks nothing unless the value found for the tag is the one the services report as frame time;
// NoteFrameTimeUse makes that comparison.
void RootScreenHost::MarkSystemValue137Used(uint32_t tagId)
{
    RootVisualization* root = Root();
    const Tag::ValueManager* values = Tag::ValueManager::Instance();
    if (root != nullptr && values != nullptr)
        root->NoteFrameTimeUse(values->Find(tagId));
}

// The flag is kept once in the root, so the screen passed in plays no part.
void RootScreenHost::SetScreenFlag(const Screens::ScreenAbs&, bool flag)
{
    if (RootVisualization* root = Root())
        root->SetScreenFlag(flag);
}

void RootScreenHost::ArmScreenTimeout(uint32_t milliseconds, uint16_t timeoutScreen)
{
    if (RootVisualization* root = Root())
        root->SetScreenTimeout(milliseconds, timeoutScreen);
}

void RootScreenHost::ArmSecondTimeout(uint32_t milliseconds)
{
    if (RootVisualization* root = Root())
        root->ArmSecondTimeout(milliseconds);
}
