// The OpenGL entry points the kit's wrappers call, fetched by name through the surface.
#pragma once

#include <GL/gl.h>

// One row per function: return type, name without the gl prefix, parameter list. Whoever expands
// the list passes a macro as X, and that macro decides what a row turns into, so a function added
// here reaches each expansion without a second edit. The parameter list stands in its own
// parentheses so that its commas don't split it into several macro arguments. Each row but the
// last needs its trailing backslash, or the list ends there.
#define KIT_GL_FUNCTIONS(X)                                                                        \
    X(void, Viewport, (GLint, GLint, GLsizei, GLsizei))                                            \
    X(void, MatrixMode, (GLenum))                                                                  \
    X(void, LoadIdentity, ())                                                                      \
    X(void, Ortho, (GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble))                   \
    X(void, PushMatrix, ())                                                                        \
    X(void, PopMatrix, ())                                                                         \
    X(void, Translatef, (GLfloat, GLfloat, GLfloat))                                               \
    X(void, Rotatef, (GLfloat, GLfloat, GLfloat, GLfloat))                                         \
    X(void, Enable, (GLenum))                                                                      \
    X(void, Disable, (GLenum))                                                                     \
    X(void, BlendFunc, (GLenum, GLenum))                                                           \
    X(void, Color4ub, (GLubyte, GLubyte, GLubyte, GLubyte))                                        \
    X(void, Scissor, (GLint, GLint, GLsizei, GLsizei))                                             \
    X(void, ClearColor, (GLfloat, GLfloat, GLfloat, GLfloat))                                      \
    X(void, Clear, (GLbitfield))                                                                   \
    X(void, EnableClientState, (GLenum))                                                           \
    X(void, DisableClientState, (GLenum))                                                          \
    X(void, VertexPointer, (GLint, GLenum, GLsizei, const void*))                                  \
    X(void, TexCoordPointer, (GLint, GLenum, GLsizei, const void*))                                \
    X(void, DrawArrays, (GLenum, GLint, GLsizei))                                                  \
    X(void, GenTextures, (GLsizei, GLuint*))                                                       \
    X(void, DeleteTextures, (GLsizei, const GLuint*))                                              \
    X(void, BindTexture, (GLenum, GLuint))                                                         \
    X(void, TexParameteri, (GLenum, GLenum, GLint))                                                \
    X(void, TexEnvi, (GLenum, GLenum, GLint))                                                      \
    X(void, TexImage2D,                                                                            \
      (GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*))                \
    X(void, TexSubImage2D,                                                                         \
      (GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*))                \
    X(void, PixelStorei, (GLenum, GLint))                                                          \
    X(void, CopyTexSubImage2D, (GLenum, GLint, GLint, GLint, GLint, GLint, GLsizei, GLsizei))      \
    X(void, ReadBuffer, (GLenum))                                                                  \
    X(void, ReadPixels, (GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))                   \
    X(void, Finish, ())                                                                            \
    X(void, LineWidth, (GLfloat))                                                                  \
    X(GLenum, GetError, ())

// Framebuffer objects, for the bitmap planes: a driver without them still draws on the screen.
#define KIT_GL_FRAMEBUFFER_FUNCTIONS(X)                                                            \
    X(void, GenFramebuffers, (GLsizei, GLuint*))                                                   \
    X(void, DeleteFramebuffers, (GLsizei, const GLuint*))                                          \
    X(void, BindFramebuffer, (GLenum, GLuint))                                                     \
    X(void, FramebufferTexture2D, (GLenum, GLenum, GLenum, GLuint, GLint))                         \
    X(GLenum, CheckFramebufferStatus, (GLenum))

// A table of function pointers, all null until they are filled in, and calling a null one is
// undefined behaviour. That is why the text wrapper tests IsReady() on the graphics wrapper before
// it uses GL() to set up or delete its texture. The framebuffer pointers come from a list of their
// own, with hasFramebuffers starting as false; text drawing uses only functions of the first list.
struct GLFunctions
{
// Turns a row into a pointer member. For example, the row for Enable becomes void(APIENTRY*
// Enable)(GLenum) = nullptr; so a call reads gl.Enable(...). APIENTRY carries the calling
// convention of the platform's GL library, which the pointer type must match.
#define KIT_GL_MEMBER(ret, name, args) ret(APIENTRY* name) args = nullptr;
    // The macro supplies the semicolons, so the rows follow each other with no separator. Both
    // lists land in one struct, so a name may appear in only one of them.
    KIT_GL_FUNCTIONS(KIT_GL_MEMBER)
    KIT_GL_FRAMEBUFFER_FUNCTIONS(KIT_GL_MEMBER)
#undef KIT_GL_MEMBER
    bool hasFramebuffers = false;
};
