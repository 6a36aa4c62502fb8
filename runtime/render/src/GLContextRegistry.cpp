/*
 * Records which thread owns the OpenGL context and which optional entry points, buffer objects and
 * framebuffer objects, that context offers. Registration reads version and extension texts through
 * the shared GL() table, so the table must be loaded and the context current by then; otherwise
 * both texts are empty and neither group becomes available. Each group needs all its functions
 * found and support announced by the context. Afterwards FindForCurrentThread hands the entry to
 * the registered thread alone, and other threads get null.
 */
#include <render/GLContextRegistry.h>

#include <sstream>

namespace Rnd {
namespace {

// Tries the extension name first and the core name second; `pointer` ends up null when the lookup
// knows neither.
template <typename T>
bool Fetch(const GLProcLookup& lookup, T& pointer, const char* first, const char* second)
{
    pointer = reinterpret_cast<T>(lookup(first));
    if (!pointer)
        pointer = reinterpret_cast<T>(lookup(second));
    return pointer != nullptr;
}

// Major and minor of a "major.minor..." version text; 0.0 when it has none.
std::pair<int, int> VersionOf(const std::string& version)
{
    int major = 0, minor = 0;
    char dot = 0;
    std::istringstream in(version);
    // "4.6.0" gives {4, 6}. Text that starts with a word fails at the first read and gives {0, 0},
    // which is below every version asked for here.
    if (!(in >> major >> dot >> minor) || dot != '.')
        return {0, 0};
    return {major, minor};
}

bool AtLeast(const std::string& version, int major, int minor)
{
    const auto [ma, mi] = VersionOf(version);
    // The minor number counts only when the majors are equal: 2.0 satisfies 1.5, while 1.4 does
    // not.
    return ma > major || (ma == major && mi >= minor);
}

} // namespace

// Matches whole space-separated names. A plain find would also accept a longer name that merely
// contains the wanted one, so both neighbours of each hit are checked and the search moves on
// after a partial hit.
bool HasExtension(const std::string& extensions, const std::string& name)
{
    if (name.empty())
        return false;
    for (size_t at = extensions.find(name); at != std::string::npos;
         at = extensions.find(name, at + 1)) {
        const bool startOk = at == 0 || extensions[at - 1] == ' ';
        const size_t end = at + name.size();
        const bool endOk = end == extensions.size() || extensions[end] == ' ';
        if (startOk && endOk)
            return true;
    }
    return false;
}

std::string CurrentExtensions()
{
    const GLApi& gl = GL();
    if (!gl.complete)
        return {};
    const auto* text = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    // glGetString returns null on an error, and a std::string must not be built from null.
    return text ? text : "";
}

std::string CurrentVersion()
{
    const GLApi& gl = GL();
    if (!gl.complete)
        return {};
    const auto* text = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
    return text ? text : "";
}

void BufferEntryPoints::Load(const GLProcLookup& lookup, const std::string& version,
                             const std::string& extensions)
{
    // Drops the pointers of an earlier context first, so a null lookup leaves the group empty and
    // unavailable.
    Clear();
    if (!lookup)
        return;
    bool all = Fetch(lookup, glActiveTexture, "glActiveTextureARB", "glActiveTexture");
    // Fetch stands left of && here and below so that it still runs after an earlier miss; the
    // other way round, the remaining pointers would not be fetched.
    all =
        Fetch(lookup, glClientActiveTexture, "glClientActiveTextureARB", "glClientActiveTexture") &&
        all;
    all = Fetch(lookup, glBindBufferARB, "glBindBufferARB", "glBindBuffer") && all;
    all = Fetch(lookup, glDeleteBuffersARB, "glDeleteBuffersARB", "glDeleteBuffers") && all;
    all = Fetch(lookup, glGenBuffersARB, "glGenBuffersARB", "glGenBuffers") && all;
    all = Fetch(lookup, glBufferDataARB, "glBufferDataARB", "glBufferData") && all;
    all = Fetch(lookup, glBufferSubDataARB, "glBufferSubDataARB", "glBufferSubData") && all;
    // A lookup may hand out stubs for names the context does not support: ask the context too.
    const bool offered =
        AtLeast(version, 1, 5) || HasExtension(extensions, "GL_ARB_vertex_buffer_object");
    // Pointers may be set even when this is false, so callers have to test `available` and not a
    // single pointer.
    available = all && offered;
}

void FramebufferEntryPoints::Load(const GLProcLookup& lookup, const std::string& version,
                                  const std::string& extensions)
{
    Clear();
    if (!lookup)
        return;
    bool all = Fetch(lookup, glGenFramebuffersEXT, "glGenFramebuffersEXT", "glGenFramebuffers");
    all = Fetch(lookup, glBindFramebufferEXT, "glBindFramebufferEXT", "glBindFramebuffer") && all;
    all = Fetch(lookup, glFramebufferTexture2DEXT, "glFramebufferTexture2DEXT",
                "glFramebufferTexture2D") &&
          all;
    all =
        Fetch(lookup, glDeleteFramebuffersEXT, "glDeleteFramebuffersEXT", "glDeleteFramebuffers") &&
        all;
    all = Fetch(lookup, glCheckFramebufferStatusEXT, "glCheckFramebufferStatusEXT",
                "glCheckFramebufferStatus") &&
          all;
    all =
        Fetch(lookup, glGenRenderbuffersEXT, "glGenRenderbuffersEXT", "glGenRenderbuffers") && all;
    all =
        Fetch(lookup, glBindRenderbufferEXT, "glBindRenderbufferEXT", "glBindRenderbuffer") && all;
    all = Fetch(lookup, glRenderbufferStorageEXT, "glRenderbufferStorageEXT",
                "glRenderbufferStorage") &&
          all;
    all = Fetch(lookup, glFramebufferRenderbufferEXT, "glFramebufferRenderbufferEXT",
                "glFramebufferRenderbuffer") &&
          all;
    all = Fetch(lookup, glDeleteRenderbuffersEXT, "glDeleteRenderbuffersEXT",
                "glDeleteRenderbuffers") &&
          all;
    // Framebuffer objects are core from 3.0; older contexts must name one of the two extensions.
    const bool offered = AtLeast(version, 3, 0) ||
                         HasExtension(extensions, "GL_EXT_framebuffer_object") ||
                         HasExtension(extensions, "GL_ARB_framebuffer_object");
    available = all && offered;
}

GLContextRegistry& GLContextRegistry::Instance()
{
    static GLContextRegistry registry;
    return registry;
}

// Makes the calling thread the owner, replacing an earlier registration. The result is true even
// when a group is unavailable, so it says nothing about the features. The lock is held while
// `lookup` and `setSwapInterval` run.
bool GLContextRegistry::RegisterCurrentThread(const GLProcLookup& lookup, uintptr_t context,
                                              const std::function<bool(int)>& setSwapInterval)
{
    std::lock_guard lock(m_Mutex);
    m_MainThread = std::this_thread::get_id();
    m_Main.registered = true;
    m_Main.context = context;
    const std::string version = CurrentVersion();
    const std::string extensions = CurrentExtensions();
    m_Main.buffers.Load(lookup, version, extensions);
    m_Main.framebuffers.Load(lookup, version, extensions);
    if (setSwapInterval)
        setSwapInterval(1); // one vertical retrace per swap where the driver allows it
    return true;
}

void GLContextRegistry::UnregisterMainThread()
{
    std::lock_guard lock(m_Mutex);
    m_MainThread = std::thread::id();
    // Resets the entry in place: a pointer handed out earlier still points at it but now reads an
    // unregistered entry.
    m_Main = GLContextEntry{};
}

const GLContextEntry* GLContextRegistry::FindForCurrentThread() const
{
    std::lock_guard lock(m_Mutex);
    // A default thread id stands for no thread, which is the state after unregistering.
    if (m_MainThread == std::thread::id() || m_MainThread != std::this_thread::get_id())
        return nullptr;
    // The lock covers only the check; the caller reads the entry after it is released.
    return &m_Main;
}

} // namespace Rnd
