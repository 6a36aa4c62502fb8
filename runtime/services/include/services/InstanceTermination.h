// "-quit" between runtime instances: asking the others to end, and turning that request into
// closing this instance's window.
#pragma once

#include <functional>

namespace Tiller::Utility {

// Sends SIGTERM to every other process of this user whose executable has this program's file
// name (the whole name, case included). False when the process list cannot be read.
bool QuitOtherInstances();

// Receives SIGTERM for the window layer: while installed, each SIGTERM calls the hook once on a
// watcher thread (the hook posts the window's close to the GUI thread) instead of ending the
// process.
class TerminationRequest
{
public:
    // False when a hook is installed already or the signal cannot be taken over.
    static bool Install(std::function<void()> onRequest);
    // Gives SIGTERM its previous action back and stops the watcher; harmless when not installed.
    static void Uninstall();
};

} // namespace Tiller::Utility
