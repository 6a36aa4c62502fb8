// A real browser for the web visualisation's program tests: Debian's chromium, headless, worked
// over DevTools by tests/peers/browser/devtools_browser.py, one command a line. Points are pixels
// of the panel's canvas.
#pragma once

#include <support/PipedChild.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Halyard::Test {

class WebBrowser
{
public:
    static constexpr const char* Chromium = "/usr/bin/chromium";
    static constexpr const char* Python = "/usr/bin/python3";

    // Empty when the browser can run here; otherwise what is missing.
    static std::string Missing()
    {
        for (const char* program : {Chromium, Python}) {
            if (::access(program, X_OK) != 0) {
                return std::string(program) + " is missing (scripts/install-deps)";
            }
        }
        return {};
    }

    // A browser with its own profile folder (its cookies: one browser, one session) that trusts
    // the certificate; what chromium prints goes to the log.
    WebBrowser(const std::string& profile, const std::string& certificate, const std::string& log)
        : m_Driver(Python, {DEVTOOLS_BROWSER_SCRIPT, "--chromium", Chromium, "--profile", profile,
                            "--certificate", certificate, "--log", log})
    {
        // The browser's start takes seconds on a loaded machine.
        const auto line = m_Driver.ReadLine(std::chrono::seconds(120));
        m_Start = line.value_or("no answer from the browser driver");
        m_Ready = m_Start.rfind("READY ", 0) == 0;
    }
    ~WebBrowser() { Quit(); }
    WebBrowser(const WebBrowser&) = delete;
    WebBrowser& operator=(const WebBrowser&) = delete;

    bool Ready() const { return m_Ready; }
    // No chromium (or no DevTools client) to run: a missing peer rather than a failure.
    bool NoChromium() const { return m_Start.rfind("NOCHROMIUM ", 0) == 0; }
    // The driver's first line: "READY <version>", or why the browser did not start.
    const std::string& StartLine() const { return m_Start; }
    // The last "ERROR ..." answer, for a failure's message.
    const std::string& LastError() const { return m_Error; }

    // The address of the page loaded, or the page that followed the login.
    std::optional<std::string> Open(const std::string& address) { return Call("open " + address); }
    std::optional<std::string> Login(const std::string& password)
    {
        return Call("login " + password);
    }
    std::optional<std::string> Url() { return Call("url"); }
    // The value of a script expression in the page, as JSON; empty when the script failed.
    std::string Evaluate(const std::string& expression)
    {
        return Call("eval " + expression).value_or("");
    }

    // 0xRRGGBB of the canvas's pixel.
    std::optional<std::uint32_t> Pixel(int x, int y)
    {
        const auto answer = Call("pixel " + std::to_string(x) + " " + std::to_string(y));
        if (!answer || answer->size() != 6) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(std::stoul(*answer, nullptr, 16));
    }

    // What an area of the canvas shows: a digest of its pixels, and how many of them are dark
    // (text in black on a light field).
    struct Area
    {
        std::string digest;
        int dark = 0;
        bool operator==(const Area&) const = default;
        friend void PrintTo(const Area& area, std::ostream* out)
        {
            *out << area.digest.substr(0, 16) << "... with " << area.dark << " dark pixels";
        }
    };
    std::optional<Area> AreaOf(int x, int y, int width, int height)
    {
        const auto answer = Call("area " + std::to_string(x) + " " + std::to_string(y) + " " +
                                 std::to_string(width) + " " + std::to_string(height));
        const std::size_t blank = answer ? answer->find(' ') : std::string::npos;
        if (blank == std::string::npos) {
            return std::nullopt;
        }
        return Area{answer->substr(0, blank), std::stoi(answer->substr(blank + 1))};
    }

    // The area's pixels as 0xRRGGBB, row by row, passed through the file.
    std::optional<std::vector<std::uint32_t>> Pixels(int x, int y, int width, int height,
                                                     const std::string& file)
    {
        if (!Call("rgb " + std::to_string(x) + " " + std::to_string(y) + " " +
                  std::to_string(width) + " " + std::to_string(height) + " " + file)) {
            return std::nullopt;
        }
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        if (bytes.size() != static_cast<std::size_t>(width) * height * 3) {
            m_Error = "rgb: " + std::to_string(bytes.size()) + " bytes in " + file;
            return std::nullopt;
        }
        std::vector<std::uint32_t> pixels;
        pixels.reserve(bytes.size() / 3);
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            const auto byte = [&](std::size_t at) {
                return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]));
            };
            pixels.push_back(byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2));
        }
        return pixels;
    }

    // Presses and releases each key on the page's focused element: characters, or Enter,
    // Backspace, Escape or Tab, separated by blanks.
    bool Keys(const std::string& keys) { return Call("keys " + keys).has_value(); }

    bool Press(int x, int y) { return Pointer("press", x, y); }
    bool Release(int x, int y) { return Pointer("release", x, y); }
    bool Click(int x, int y) { return Pointer("click", x, y); }
    bool ClickElement(const std::string& id) { return Call("click-element " + id).has_value(); }
    // The value of the page's cookie of that name (also one that scripts cannot read); empty
    // when there is none.
    std::optional<std::string> Cookie(const std::string& name) { return Call("cookie " + name); }
    bool Screenshot(const std::string& file) { return Call("screenshot " + file).has_value(); }

    // Closes the browser; true once it and its driver have ended.
    bool Quit()
    {
        if (m_Quit) {
            return m_Ended;
        }
        m_Quit = true;
        if (m_Ready) {
            m_Driver.Send("quit");
        }
        const auto code = m_Driver.Finish(std::chrono::seconds(60));
        m_Ended = code.has_value() && *code == 0;
        return m_Ended;
    }

private:
    // The text after "OK", or nothing when the driver answered "ERROR ..." or not at all.
    std::optional<std::string> Call(const std::string& command)
    {
        if (!m_Ready || m_Quit) {
            m_Error = "the browser is not running";
            return std::nullopt;
        }
        m_Driver.Send(command);
        const auto line = m_Driver.ReadLine(std::chrono::seconds(120));
        if (line && (*line == "OK" || line->rfind("OK ", 0) == 0)) {
            return line->size() > 3 ? line->substr(3) : std::string();
        }
        m_Error = command + ": " + line.value_or("no answer");
        return std::nullopt;
    }
    bool Pointer(const std::string& kind, int x, int y)
    {
        return Call(kind + " " + std::to_string(x) + " " + std::to_string(y)).has_value();
    }

    PipedChild m_Driver;
    std::string m_Start;
    std::string m_Error;
    bool m_Ready = false;
    bool m_Quit = false;
    bool m_Ended = false;
};

} // namespace Halyard::Test
