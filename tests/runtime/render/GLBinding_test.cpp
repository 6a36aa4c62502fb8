// The OpenGL version check and the extension tables, with fake lookups (no context needed).
#include <render/GLBinding.h>
#include <render/GLContextRegistry.h>

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <thread>

using namespace Rnd;

// Each row pairs a version string and a profile value with the verdict expected for the two
// together. The rows fix the limit at 1.5 and show that text which does not parse counts as too
// old: "3" has no minor part, " 3.0" starts with a space, and the twenty-digit major number fits
// no ordinary integer.
TEST(OpenGLVersion, NeedsOnePointFiveAndACompatibilityContext)
{
    struct Case
    {
        const char* version;
        // The two Mesa rows both say 4.5, yet the one with 1 here is turned down as CoreProfile
        // and the one with 2 is accepted, so a high version alone is not enough.
        int profile;
        GLVersionVerdict verdict;
    };
    const Case cases[] = {
        {"1.4.0", 0, GLVersionVerdict::TooOld},
        {"1.5", 0, GLVersionVerdict::Accepted},
        {"2.1.2 NVIDIA 304.137", 0, GLVersionVerdict::Accepted},
        {"4.6", 0, GLVersionVerdict::Accepted},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 2, GLVersionVerdict::Accepted},
        {"4.5 (Core Profile) Mesa 22.3.6", 1, GLVersionVerdict::CoreProfile},
        {"junk", 0, GLVersionVerdict::TooOld},
        {"", 0, GLVersionVerdict::TooOld},
        {"3", 0, GLVersionVerdict::TooOld},
        {" 3.0", 0, GLVersionVerdict::TooOld},
        {"0.9", 0, GLVersionVerdict::TooOld},
        {"99999999999999999999.1", 0, GLVersionVerdict::TooOld},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.verdict, JudgeOpenGLVersion(c.version, c.profile)) << '"' << c.version << '"';
    EXPECT_EQ(GLVersionVerdict::TooOld, JudgeOpenGLVersion(nullptr, 0));
    EXPECT_EQ("OpenGL 1.5 or higher is required to run the simulator",
              OpenGLVersionFailureText(true));
    EXPECT_EQ("OpenGL 1.5 or higher is required", OpenGLVersionFailureText(false));
}

TEST(OpenGLLoader, ALookupWithoutTheFunctionsFails)
{
    // Calling an empty std::function throws std::bad_function_call, which is not a runtime_error,
    // so the loader has to deal with an empty lookup itself.
    EXPECT_THROW(OpenGLLoader(GLProcLookup{}), std::runtime_error);
    EXPECT_THROW(OpenGLLoader([](const char*) -> void* { return nullptr; }), std::runtime_error);
    // Neither failed load may leave a half-filled table behind as the current one.
    EXPECT_FALSE(GL().complete);
}

namespace {
// Answers every name except those listed, with a distinct non-null address it never calls.
GLProcLookup LookupWithout(std::set<std::string> missing)
{
    return [missing](const char* name) -> void* {
        // One static char answers for all names. Its address stays valid after the lambda returns,
        // and only null or non-null matters to the tests.
        static char dummy;
        return missing.count(name) ? nullptr : &dummy;
    };
}
} // namespace

TEST(ExtensionEntryPoints, AvailableOnlyWhenEveryEntryPointAndTheFeatureAreThere)
{
    BufferEntryPoints buffers;
    buffers.Load(LookupWithout({}), "2.1 Mesa", "");
    EXPECT_TRUE(buffers.available);
    // Both spellings have to be missing, as either one is enough. The same object was available a
    // moment ago, so Load must also clear the flag and the pointers of the earlier load.
    buffers.Load(LookupWithout({"glBufferSubDataARB", "glBufferSubData"}), "2.1", "");
    EXPECT_FALSE(buffers.available);
    EXPECT_EQ(nullptr, buffers.glBufferSubDataARB);
    buffers.Load(LookupWithout({"glBufferSubDataARB"}), "2.1", ""); // the core name will do
    EXPECT_TRUE(buffers.available);
    // The extension name must match as a whole word: a plain substring search would find
    // GL_ARB_vertex_buffer_object inside the longer name ending in _x.
    buffers.Load(LookupWithout({}), "1.4", "GL_EXT_texture GL_ARB_vertex_buffer_object_x");
    EXPECT_FALSE(buffers.available) << "stubs of an unsupported feature must not count";
    buffers.Load(LookupWithout({}), "1.4", "GL_EXT_texture GL_ARB_vertex_buffer_object");
    EXPECT_TRUE(buffers.available);

    FramebufferEntryPoints framebuffers;
    framebuffers.Load(LookupWithout({}), "2.1", "GL_ARB_multitexture");
    EXPECT_FALSE(framebuffers.available);
    framebuffers.Load(LookupWithout({}), "2.1", "GL_EXT_framebuffer_object");
    EXPECT_TRUE(framebuffers.available);
    // Version 4.5 includes framebuffer objects without an extension string, so only the missing
    // entry point can make this load fail.
    framebuffers.Load(LookupWithout({"glCheckFramebufferStatusEXT", "glCheckFramebufferStatus"}),
                      "4.5", "");
    EXPECT_FALSE(framebuffers.available);
    framebuffers.Load(GLProcLookup{}, "4.5", "");
    EXPECT_FALSE(framebuffers.available);
}

TEST(GLContextRegistry, FindsTheEntryOnlyOnTheRegisteredThread)
{
    GLContextRegistry& registry = GLContextRegistry::Instance();
    int swapIntervals = 0;
    ASSERT_TRUE(registry.RegisterCurrentThread(LookupWithout({}), 1, [&](int interval) {
        EXPECT_EQ(1, interval);
        ++swapIntervals;
        return true;
    }));
    EXPECT_EQ(1, swapIntervals);
    const GLContextEntry* entry = registry.FindForCurrentThread();
    ASSERT_NE(nullptr, entry);
    EXPECT_TRUE(entry->registered);
    // No GL table is bound here, so the context offers nothing: nothing is available.
    EXPECT_FALSE(entry->framebuffers.available);
    // Starts out non-null, so the null seen after the join proves that the other thread did the
    // lookup and found nothing.
    const GLContextEntry* elsewhere = entry;
    std::thread([&] { elsewhere = registry.FindForCurrentThread(); }).join();
    EXPECT_EQ(nullptr, elsewhere);
    // The registry is one instance for the whole process; an entry left here would still be found
    // by later tests on this thread.
    registry.UnregisterMainThread();
    EXPECT_EQ(nullptr, registry.FindForCurrentThread());
}
