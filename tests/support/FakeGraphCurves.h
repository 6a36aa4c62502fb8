// Curve classes that write down how the curve factories construct them, for the factory tests
// until the trend graph's own curves are there.
#pragma once

#include <controls/GraphCurveFactory.h>

#include <cmath>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace Halyard::Test {

// Provides curve classes whose shared base logs a name and kind for each construction, with
// switches that make the allocation or the constructor fail. The log, the switches and the count
// of frees are static and outlive a single test, so each test has to reset what it relies on.
struct FakeGraphCurves
{
    using PointList = std::vector<std::pair<float, float>>;
    using DataValue = int;
    // The five pass-through values; the last is the ruler.
    struct Values
    {
        int a = 0, b = 0, c = 0, d = 0;
        const void* ruler = nullptr;
    };

    static std::vector<std::string>& Log()
    {
        // A function's static needs no definition outside the header; the reference lets a test
        // read and clear the log.
        static std::vector<std::string> log;
        return log;
    }
    // The next allocation of a curve fails, or its constructor throws.
    static bool& NoMemory()
    {
        // Stays set until the test sets it back.
        static bool flag = false;
        return flag;
    }
    static bool& ConstructorThrows()
    {
        static bool flag = false;
        return flag;
    }

    class Curve
    {
    public:
        Curve(const char* name, int kind, const Values& values) : kind(kind), values(values)
        {
            // Thrown before the log entry, so a failed construction leaves no line.
            if (ConstructorThrows())
                throw std::runtime_error("curve");
            Log().push_back(std::string(name) + " " + std::to_string(kind));
        }
        virtual ~Curve() = default;
        // As it is noexcept, a null result makes the new expression yield null without running the
        // constructor. Declaring only this form hides the global ones, so a plain new of a curve
        // does not compile.
        static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept
        {
            if (NoMemory())
                return nullptr;
            return ::operator new(size, tag);
        }
        static void operator delete(void* p) noexcept { ::operator delete(p); }
        // The language calls this form when a constructor throws inside new (std::nothrow). An
        // ordinary delete uses the one above, so Frees counts only the memory given back after a
        // failed construction.
        static void operator delete(void* p, const std::nothrow_t&) noexcept
        {
            ++Frees();
            ::operator delete(p);
        }
        static int& Frees()
        {
            static int frees = 0;
            return frees;
        }
        int kind;
        Values values;
    };
    class Line final : public Curve
    {
    public:
        Line(int kind, PointList& shared, uint32_t count, const Values& values)
            : Curve("line", kind, values), shared(&shared)
        {
            // Only kind 2 sizes the two lists; for other kinds the shared list is untouched and
            // the own one stays empty.
            if (kind == 2) {
                shared.resize(count);
                own.resize(count);
            }
        }
        // Points to the caller's list, which must outlive the curve.
        PointList* shared;
        PointList own;
    };
    class Bar final : public Curve
    {
    public:
        Bar(int kind, DataValue data, const Values& values) : Curve("bar", kind, values), data(data)
        {}
        DataValue data;
    };
    // Makes its render target of the plot's truncated size.
    class Texture final : public Curve
    {
    public:
        // A plot 99.7 wide gets a target 99 wide.
        Texture(const Controls::PlotRect& plot, int kind, const Values& values)
            : Curve("texture", kind, values),
              targetWidth(static_cast<int>(std::trunc(plot.right - plot.left))),
              targetHeight(static_cast<int>(std::trunc(plot.bottom - plot.top)))
        {}
        int targetWidth;
        int targetHeight;
    };
    class Plain final : public Curve
    {
    public:
        Plain(int kind, const Values& values) : Curve("plain", kind, values) {}
    };
};

} // namespace Halyard::Test
