// The runner GUI: the one object per runtime process that owns the GUI side of the runtime and
// runs the main loop. Every subsystem reaches it through RunnerGUI::Instance.
#pragma once

#include <kit/GUIObject.h>

#include <cstdint>
#include <string>
#include <vector>

class FontTable;
class RootVisualizationAbs;
class RunnerServicesAbs;
class SpecialFunctionRegistryAbs;
struct FontSpec;
struct ImageSequence;

namespace Platform::Gui {
class RuntimeWindowAbs;
}

namespace Tiller::Utility {
class DateTime;
class TimeoutThread;
} // namespace Tiller::Utility

// One animation of the project: its frames, each a project image number shown for a time.
struct AnimationEntry
{
    struct Frame
    {
        uint32_t imageNumber = 0;
        uint32_t durationMs = 0;
    };
    std::vector<Frame> frames;
};

// Runs the second fixed communication command of the PLC access on every communication; the
// script engine's cyclic step calls it.
void ForwardExecuteOnAllOther();

class RunnerGUI
{
public:
    // Null before the runner GUI was initialised and again after its destruction. The pointer
    // is written on the GUI thread during start-up; any thread may read it.
    static RunnerGUI* Instance();
    static void SetInstance(RunnerGUI* runner);

    virtual ~RunnerGUI() = default;

    // The main loop: kit cycles and the due periodic jobs until the kit is told to quit.
    virtual void Run() = 0;
    virtual void StartTimeoutThread() = 0;
    virtual void RefreshDateTime() = 0;
    // The whole root for redraw, unless it is invisible.
    virtual void InvalidateAll() = 0;
    // False when the language is the current one or has no language file (see RunnerGUIImpl).
    virtual bool SetLanguage(uint8_t language, bool doNotStore) = 0;

    virtual RunnerServicesAbs& GetServices() = 0;
    virtual RootVisualizationAbs* GetRootVisualization() = 0;
    virtual Platform::Gui::RuntimeWindowAbs& GetWindow() = 0;
    virtual SpecialFunctionRegistryAbs* GetSpecialFunctions() = 0;
    virtual Tiller::Utility::TimeoutThread* GetTimeoutThread() = 0;

    // Texts of the current language; empty for an unknown id. Any thread.
    virtual std::string GetText(uint32_t id) const = 0;
    virtual std::string GetErrorText(uint32_t id) const = 0;
    virtual std::string GetHelpText(uint32_t id) const = 0;
    // The kit image of a project image index (0 beyond the table); with request set the image
    // is also loaded at once.
    virtual int32_t GetImage(uint32_t index, bool request) = 0;
    virtual int32_t GetFont(const FontSpec& spec) = 0;
    virtual int32_t GetPrintFont() = 0;
    virtual FontTable& GetFontTable() = 0;
    // 255 before the first language was loaded.
    virtual uint8_t GetLanguage() const = 0;
    virtual uint32_t GetAverageErrorTextLength() const = 0;
    // The sequence whose first image is registered under the kit image id; null when none.
    virtual const ImageSequence* FindImageSequence(int32_t kitImage) = 0;
    virtual Tiller::Utility::DateTime& GetDateTime() = 0;
    // The visible kit object at the point (depth first), the root itself when no child is
    // there, null outside the root.
    virtual CGUIObject* FindObjectAt(eC_Value x, eC_Value y) = 0;
    // -1 when no project image has that kit id.
    virtual int32_t GetImageIndex(int32_t kitImage) const = 0;
    // The animation of an animation id; null when the project has none under it.
    virtual const AnimationEntry* FindAnimation(uint32_t /*id*/) const { return nullptr; }
};
