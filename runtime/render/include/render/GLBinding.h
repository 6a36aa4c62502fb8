// The renderer's OpenGL binding: every GL function the renderer calls is fetched by name from the
// runtime window's context (never linked), and the context is checked to be a compatibility
// context of OpenGL 1.5 or later before anything draws.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform {
class GLSurfaceAbs;
}

namespace Rnd {

// Fetches an entry point by name; nullptr when the driver has none.
using GLProcLookup = std::function<void*(const char* name)>;

#define RND_GL_FUNCTIONS(X)                                                                        \
    X(void, VertexPointer, (GLint, GLenum, GLsizei, const void*))                                  \
    X(void, Color4f, (GLfloat, GLfloat, GLfloat, GLfloat))                                         \
    X(void, Color4ub, (GLubyte, GLubyte, GLubyte, GLubyte))                                        \
    X(void, DisableClientState, (GLenum))                                                          \
    X(void, PopMatrix, ())                                                                         \
    X(void, DrawArrays, (GLenum, GLint, GLsizei))                                                  \
    X(void, MultMatrixf, (const GLfloat*))                                                         \
    X(void, PushMatrix, ())                                                                        \
    X(void, MatrixMode, (GLenum))                                                                  \
    X(void, EnableClientState, (GLenum))                                                           \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                              \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                   \
    X(void, TexImage2D,                                                                            \
      (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))                \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                                \
    X(void, GenTextures, (GLsizei, GLuint*))                                                       \
    X(void, Clear, (GLbitfield))                                                                   \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                      \
    X(void, ColorMask, (GLboolean, GLboolean, GLboolean, GLboolean))                               \
    X(void, BlendFunc, (GLenum, GLenum))                                                           \
    X(void, Enable, (GLenum))                                                                      \
    X(void, Disable, (GLenum))                                                                     \
    X(void, TexCoordPointer, (GLint, GLenum, GLsizei, const void*))                                \
    X(void, GetIntegerv, (GLenum, GLint*))                                                         \
    X(void, LoadIdentity, ())                                                                      \
    X(void, DrawElements, (GLenum, GLsizei, GLenum, const void*))                                  \
    X(void, LoadMatrixf, (const GLfloat*))                                                         \
    X(void, LineWidth, (GLfloat))                                                                  \
    X(void, Rotatef, (GLfloat, GLfloat, GLfloat, GLfloat))                                         \
    X(void, Translatef, (GLfloat, GLfloat, GLfloat))                                               \
    X(const GLubyte*, GetString, (GLenum))                                                         \
    X(void, ColorPointer, (GLint, GLenum, GLsizei, const void*))                                   \
    X(void, Ortho, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))                   \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                            \
    X(void, TexEnvf, (GLenum, GLenum, GLfloat))                                                    \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                             \
    X(GLenum, GetError, ())                                                                        \
    X(void, TexParameterf, (GLenum, GLenum, GLfloat))                                              \
    X(void, Flush, ())                                                                             \
    X(void, Finish, ())                                                                            \
    X(void, BindTexture, (GLenum, GLuint))                                                         \
    X(void, ReadBuffer, (GLenum))                                                                  \
    X(void, PixelStorei, (GLenum, GLint))                                                          \
    X(void, TexSubImage2D,                                                                         \
      (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*))                \
    X(void, ClearStencil, (GLint))                                                                 \
    X(void, StencilFunc, (GLenum, GLint, GLuint))                                                  \
    X(void, StencilOp, (GLenum, GLenum, GLenum))                                                   \
    X(void, StencilMask, (GLuint))                                                                 \
    X(GLboolean, IsEnabled, (GLenum))

// The process-wide table of the bound functions. A function the driver lacks stays null.
struct GLApi
{
#define RND_GL_MEMBER(ret, name, args) ret(APIENTRY* name) args = nullptr;
    RND_GL_FUNCTIONS(RND_GL_MEMBER)
#undef RND_GL_MEMBER
    // True when every function above was found.
    bool complete = false;
};

// The bound table (all null before an OpenGLLoader has run).
const GLApi& GL();

// Binds the table through the lookup. A lookup that is empty, or a driver that lacks any of the
// functions, fails: "Fatal error" / "Cannot load OpenGL libraries" is shown and std::runtime_error
// with that text is thrown (no entry point of a half-bound table is ever called).
class OpenGLLoader
{
public:
    explicit OpenGLLoader(GLProcLookup lookup);
    ~OpenGLLoader();
    OpenGLLoader(const OpenGLLoader&) = delete;
    OpenGLLoader& operator=(const OpenGLLoader&) = delete;

    const GLProcLookup& Lookup() const { return m_Lookup; }

private:
    void LoadFunctions();
    [[noreturn]] static void Fail();

    GLProcLookup m_Lookup;
};

// What a version check found.
enum class GLVersionVerdict
{
    Accepted,
    TooOld,      // below 1.5, or not "major.minor" at the start
    CoreProfile, // a core-profile context has no fixed-function pipeline
};

// The version string of glGetString(GL_VERSION) ("%u.%u" at its start; 1.5 or later), and the
// context profile mask (GL_CONTEXT_PROFILE_MASK; 0 where the version has none).
GLVersionVerdict JudgeOpenGLVersion(const char* version, GLint profileMask);

// The text of a refused version check.
std::string OpenGLVersionFailureText(bool simulator);

// Checks the current context; throws ShutDownError (with its text shown) when it is refused.
void CheckOpenGLVersion(bool simulator);

// The binding of the platform render model: binds through the surface (whose context is made
// current first), then checks the version.
class OpenGLLibrary
{
public:
    OpenGLLibrary(Platform::GLSurfaceAbs& surface, bool simulator);
    // For tests and tools: bind through any lookup; the context must be current.
    OpenGLLibrary(GLProcLookup lookup, bool simulator);
    ~OpenGLLibrary();

    const GLProcLookup& Lookup() const { return m_pLoader->Lookup(); }

private:
    std::unique_ptr<OpenGLLoader> m_pLoader;
};

} // namespace Rnd
