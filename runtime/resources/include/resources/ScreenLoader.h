// What the resource manager asks of a screen or keyboard loader: one list at a time, read one
// item record per step so that background loading never blocks a whole idle turn.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Screens {
class ScreenBase;
}

namespace Resource {

class ScreenLoaderAbs
{
public:
    enum class Step
    {
        More,
        Done,
        Failed,
    };

    virtual ~ScreenLoaderAbs() = default;
    // Opens the file of the id and starts its list (kind: 255 for a screen, else the value kind
    // of a keyboard). False when the file cannot be opened; the built-in keyboards 65010 to
    // 65012 start without one.
    virtual bool Start(uint16_t id, uint8_t kind) = 0;
    // Reads one record of the list in progress.
    virtual Step ReadNext() = 0;
    // After Done: the built object; the loader keeps nothing of it.
    virtual std::unique_ptr<Screens::ScreenBase> Take() = 0;
    // Ends a list in progress and destroys what it has built so far.
    virtual void Close() = 0;
    virtual bool InProgress() const = 0;
    virtual uint16_t GetId() const = 0;
    virtual uint8_t GetKind() const = 0;
    // The full file name for messages.
    virtual std::string GetFileName(uint16_t id, uint8_t kind) const = 0;
    // Reads a keyboard list whole into an existing keyboard object; false (after the file-read
    // message) when it cannot. Loaders that cannot fill an existing object refuse.
    virtual bool LoadKeyboard(uint16_t /*id*/, uint8_t /*kind*/, Screens::ScreenBase& /*target*/)
    {
        return false;
    }
    // Ends a keyboard load and removes what it put into the keyboard object.
    virtual void CloseKeyboard() {}
};

} // namespace Resource
