// The OpenGL extension entry points (multitexturing, buffer objects, framebuffer objects) and the
// registry that keeps them for the GUI thread's context. Drawing code checks `available` of a
// table before it calls through it: a missing entry point is never called.
#pragma once

#include <render/GLBinding.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Rnd {

struct BufferEntryPoints
{
    PFNGLACTIVETEXTUREARBPROC glActiveTexture = nullptr;
    PFNGLCLIENTACTIVETEXTUREARBPROC glClientActiveTexture = nullptr;
    PFNGLBINDBUFFERARBPROC glBindBufferARB = nullptr;
    PFNGLDELETEBUFFERSARBPROC glDeleteBuffersARB = nullptr;
    PFNGLGENBUFFERSARBPROC glGenBuffersARB = nullptr;
    PFNGLBUFFERDATAARBPROC glBufferDataARB = nullptr;
    PFNGLBUFFERSUBDATAARBPROC glBufferSubDataARB = nullptr;
    bool available = false;

    // Fetches the seven entry points (the ARB name first, then the core one). Available when all
    // were found and the context offers buffer objects (OpenGL 1.5, or the extension).
    void Load(const GLProcLookup& lookup, const std::string& version,
              const std::string& extensions);
    void Clear() { *this = BufferEntryPoints{}; }
};

struct FramebufferEntryPoints
{
    PFNGLGENFRAMEBUFFERSEXTPROC glGenFramebuffersEXT = nullptr;
    PFNGLBINDFRAMEBUFFEREXTPROC glBindFramebufferEXT = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC glFramebufferTexture2DEXT = nullptr;
    PFNGLDELETEFRAMEBUFFERSEXTPROC glDeleteFramebuffersEXT = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC glCheckFramebufferStatusEXT = nullptr;
    PFNGLGENRENDERBUFFERSEXTPROC glGenRenderbuffersEXT = nullptr;
    PFNGLBINDRENDERBUFFEREXTPROC glBindRenderbufferEXT = nullptr;
    PFNGLRENDERBUFFERSTORAGEEXTPROC glRenderbufferStorageEXT = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC glFramebufferRenderbufferEXT = nullptr;
    PFNGLDELETERENDERBUFFERSEXTPROC glDeleteRenderbuffersEXT = nullptr;
    bool available = false;

    // Fetches the ten entry points (EXT name first, then the core one). Available when all were
    // found and the context offers framebuffer objects (OpenGL 3.0, or one of the extensions).
    void Load(const GLProcLookup& lookup, const std::string& version,
              const std::string& extensions);
    void Clear() { *this = FramebufferEntryPoints{}; }
};

struct GLContextEntry
{
    BufferEntryPoints buffers;
    FramebufferEntryPoints framebuffers;
    bool registered = false;
    // An identity of the context (the lookup's owner); informational.
    uintptr_t context = 0;
};

// True when the space-separated extension list names the extension exactly.
bool HasExtension(const std::string& extensions, const std::string& name);
// The current context's extension list (empty without a bound GL table).
std::string CurrentExtensions();
std::string CurrentVersion();

// The registry of the GUI thread's context. All operations lock; only the GUI thread registers.
class GLContextRegistry
{
public:
    static GLContextRegistry& Instance();

    // The calling thread becomes the main thread; both tables are loaded through the lookup of
    // the current context; vertical sync is asked for through `setSwapInterval` when given.
    bool RegisterCurrentThread(const GLProcLookup& lookup, uintptr_t context,
                               const std::function<bool(int)>& setSwapInterval = {});
    void UnregisterMainThread();
    // The main entry on the main thread; nullptr on any other thread or when none is registered.
    const GLContextEntry* FindForCurrentThread() const;

private:
    GLContextRegistry() = default;

    mutable std::mutex m_Mutex;
    GLContextEntry m_Main;
    std::thread::id m_MainThread;
};

} // namespace Rnd
