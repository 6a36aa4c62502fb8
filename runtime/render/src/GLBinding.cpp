/*
 * Loads the OpenGL functions into one process-wide table and refuses to go on with an unsuitable
 * context. OpenGLLibrary ties the steps together: it builds an OpenGLLoader, which fills the table
 * through the lookup, and then checks the version through that same table, so the context must be
 * current first. Either step ends in an exception on failure. The table lives as long as its
 * loader, whose destructor empties it.
 */
#include <render/GLBinding.h>

#include <platform/GLSurface.h>
#include <services/LogSetup.h>
#include <services/MessageBox.h>
#include <services/RuntimeExceptions.h>

#include <cctype>
#include <stdexcept>

#ifndef GL_CONTEXT_PROFILE_MASK
#define GL_CONTEXT_PROFILE_MASK 0x9126
#endif
#ifndef GL_CONTEXT_CORE_PROFILE_BIT
#define GL_CONTEXT_CORE_PROFILE_BIT 0x00000001
#endif

namespace Rnd {
namespace {

GLApi g_GL;

// Reads the digits at text[i]; false when there are none.
bool ReadNumber(const char* text, size_t& i, unsigned long& value)
{
    if (!std::isdigit(static_cast<unsigned char>(text[i])))
        return false;
    value = 0;
    while (std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + static_cast<unsigned long>(text[i] - '0');
        // 100000 passes and 100001 fails; with this bound the next step reaches at most 1000009,
        // which fits even a 32-bit unsigned long.
        if (value > 100000)
            return false; // no such version; and no overflow
        ++i;
    }
    return true;
}

} // namespace

const GLApi& GL()
{
    return g_GL;
}

OpenGLLoader::OpenGLLoader(GLProcLookup lookup) : m_Lookup(std::move(lookup))
{
    LoadFunctions();
}

OpenGLLoader::~OpenGLLoader()
{
    // The table is shared by all users of GL(), so after this they see complete == false and null
    // pointers.
    g_GL = GLApi{};
}

void OpenGLLoader::LoadFunctions()
{
    if (!m_Lookup)
        Fail();
    // Filled locally and copied to g_GL only when every name was found, so a failed load leaves
    // the shared table as it was.
    GLApi table;
    bool complete = true;
#define RND_GL_BIND(ret, name, args)                                                               \
    table.name = reinterpret_cast<ret(APIENTRY*) args>(m_Lookup("gl" #name));                      \
    complete = complete && table.name != nullptr;
    RND_GL_FUNCTIONS(RND_GL_BIND)
#undef RND_GL_BIND
    if (!complete)
        Fail();
    table.complete = true;
    g_GL = table;
}

void OpenGLLoader::Fail()
{
    SystemMessage::ShowMessageBox("Fatal error", "Cannot load OpenGL libraries",
                                  SystemMessage::MessageBoxFlags::IconError);
    throw std::runtime_error("Cannot load OpenGL libraries");
}

GLVersionVerdict JudgeOpenGLVersion(const char* version, GLint profileMask)
{
    if (!version)
        return GLVersionVerdict::TooOld;
    size_t i = 0;
    unsigned long major = 0, minor = 0;
    // Text that does not begin with "major.minor" counts as too old. Whatever follows the minor
    // number is ignored, so "2.1.0 x" reads as 2.1.
    if (!ReadNumber(version, i, major) || version[i++] != '.' || !ReadNumber(version, i, minor))
        return GLVersionVerdict::TooOld;
    // 1.4 is refused, 1.5 and 2.0 pass.
    if (major < 1 || (major == 1 && minor < 5))
        return GLVersionVerdict::TooOld;
    if ((profileMask & GL_CONTEXT_CORE_PROFILE_BIT) != 0)
        return GLVersionVerdict::CoreProfile;
    return GLVersionVerdict::Accepted;
}

std::string OpenGLVersionFailureText(bool simulator)
{
    return simulator ? "OpenGL 1.5 or higher is required to run the simulator"
                     : "OpenGL 1.5 or higher is required";
}

void CheckOpenGLVersion(bool simulator)
{
    const GLApi& gl = GL();
    // This start value stands when the table is incomplete, so a missing load ends in the same
    // exception as an old version.
    GLVersionVerdict verdict = GLVersionVerdict::TooOld;
    if (gl.complete) {
        const auto* version = reinterpret_cast<const char*>(gl.GetString(GL_VERSION));
        GLint profile = 0;
        if (version && version[0] >= '3' && version[0] <= '9') {
            gl.GetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
            gl.GetError(); // versions before 3.2 know no profile mask
        }
        verdict = JudgeOpenGLVersion(version, profile);
    }
    if (verdict == GLVersionVerdict::Accepted)
        return;
    const std::string text = OpenGLVersionFailureText(simulator);
    HALYARD_LOG(kc::Logger::Log::Error, "OpenGLVersion") << text << "\n";
    throw ShutDownError(text);
}

OpenGLLibrary::OpenGLLibrary(Platform::GLSurfaceAbs& surface, bool simulator)
{
    // Has to come before the loader: function lookup and the version query both depend on a
    // current context.
    if (!surface.MakeCurrent())
        throw ShutDownError(OpenGLVersionFailureText(simulator));
    // The loader stores this lambda, which refers to `surface` without owning it, so the surface
    // must outlive any later use of the lookup.
    m_pLoader = std::make_unique<OpenGLLoader>(
        [&surface](const char* name) { return surface.GetProcAddress(name); });
    // If this throws, the already built m_pLoader is destroyed and the shared table is emptied
    // again.
    CheckOpenGLVersion(simulator);
}

OpenGLLibrary::OpenGLLibrary(GLProcLookup lookup, bool simulator)
    : m_pLoader(std::make_unique<OpenGLLoader>(std::move(lookup)))
{
    CheckOpenGLVersion(simulator);
}

OpenGLLibrary::~OpenGLLibrary() = default;

} // namespace Rnd
