// The application state kept in a file, for the normal runtime and the web daemons.
#pragma once

#include "app/AppState.h"

// Lines end with CR LF on disk. A write replaces the file as a whole (temporary file, sync,
// rename), so a power loss or a kill leaves the old or the new state. A file that exists but
// could not be read or parsed is never written over: the state then lives in memory only.
class AppStateFile final : public AppState
{
public:
    AppStateFile();
    // Saves, forced.
    ~AppStateFile() override;

protected:
    bool StoreText() override;
    bool FetchText(std::ostream& text) override;

private:
    bool m_KeepUserFile = false;
};
