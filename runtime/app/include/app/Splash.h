// The splash screen: one process-wide holder of the current look, a window look with its marker
// animation, and a null look for the modes without a display.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class SplashScreenModel;

// Makes a new model of the class it was taken from.
class SplashScreenRecreatorAbs
{
public:
    virtual ~SplashScreenRecreatorAbs() = default;
    virtual std::shared_ptr<SplashScreenModel> Create(bool parentIsActiveWindow,
                                                      bool shutdownLook) = 0;
};

class SplashScreenModel
{
public:
    virtual ~SplashScreenModel() = default;
    // A UTF-8 status line.
    virtual void SetStatus(const std::string& text) = 0;
    virtual void Repaint() = 0;
    virtual std::shared_ptr<SplashScreenRecreatorAbs> GetRecreator() = 0;
};

template <typename Model> class SplashScreenIbis final : public SplashScreenRecreatorAbs
{
public:
    std::shared_ptr<SplashScreenModel> Create(bool parentIsActiveWindow, bool shutdownLook) override
    {
        return std::make_shared<Model>(parentIsActiveWindow, shutdownLook);
    }
};

class SplashScreenModelNull final : public SplashScreenModel
{
public:
    SplashScreenModelNull() = default;
    SplashScreenModelNull(bool, bool) {}
    void SetStatus(const std::string&) override {}
    void Repaint() override {}
    std::shared_ptr<SplashScreenRecreatorAbs> GetRecreator() override
    {
        return std::make_shared<SplashScreenIbis<SplashScreenModelNull>>();
    }
};

// Where the splash is placed and what it draws where, for a reference area (the active window,
// else the screen) of the given size.
struct SplashLayout
{
    struct Rect
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        bool operator==(const Rect&) const = default;
    };

    static constexpr int SmallBelowWidth = 450;

    static SplashLayout For(int referenceLeft, int referenceTop, int referenceWidth,
                            int referenceHeight, bool shutdownLook);

    bool small = false;
    bool shutdownLook = false;
    // 101 boot, 112 shutdown, 108 small boot, 113 small shutdown.
    int pictureId = 101;
    // Client size (the picture's size) and the window's top-left corner on the screen.
    int width = 310;
    int height = 150;
    int x = 0;
    int y = 0;
    Rect status;
    int statusX = 10;
    int statusY = 0;
    int versionX = 118;
    int versionY = 78;
    // Marker square i (0 to 4).
    Rect Square(int i) const;
};

// What the window look draws on. Every call comes from the window model's own thread, which
// creates the surface, draws on it and destroys it.
class SplashSurfaceAbs
{
public:
    virtual ~SplashSurfaceAbs() = default;
    virtual void DrawPicture(int pictureId) = 0;
    virtual void Fill(const SplashLayout::Rect& rect, uint32_t rgb) = 0;
    // UTF-8 text with its top-left corner at (x, y); the version line uses the splash font.
    virtual void DrawText(int x, int y, const std::string& text, uint32_t rgb, bool splashFont) = 0;
    // Shows what was drawn since the last call.
    virtual void Present() = 0;
};

// Makes the surface for a layout, on the calling (the model's) thread; nullptr when there is no
// display. The default shows an SDL window where a display is there.
using SplashSurfaceFactory = std::function<std::unique_ptr<SplashSurfaceAbs>(const SplashLayout&)>;
void SetSplashSurfaceFactory(SplashSurfaceFactory factory);
// The reference area: the screen, or the active window when asked for.
using SplashReferenceArea =
    std::function<void(bool activeWindow, int& left, int& top, int& width, int& height)>;
void SetSplashReferenceArea(SplashReferenceArea area);

// The version text "v10.4.0 (29090) " of the splash and the boot error log.
const std::string& SplashVersionText();

// The window look: a borderless window centred on the reference area with the boot picture, the
// version text, one status line and five squares in which a marker steps twice a second. All
// drawing happens on the model's own thread; SetStatus and Repaint hand their work to it.
class SplashScreenModelWin final : public SplashScreenModel
{
public:
    static constexpr uint32_t VersionColour = 0x4C4C4C;
    static constexpr uint32_t StatusColour = 0xFFFFFF;
    static constexpr uint32_t BootStatusBackground = 0x003F69;
    static constexpr uint32_t ShutdownStatusBackground = 0x353535;
    static constexpr uint32_t MarkerColour = 0x003F69;
    static constexpr uint32_t MarkerOff = 0xFFFFFF;
    static constexpr uint32_t StepMs = 500;

    SplashScreenModelWin(bool parentIsActiveWindow, bool shutdownLook);
    ~SplashScreenModelWin() override;
    SplashScreenModelWin(const SplashScreenModelWin&) = delete;
    SplashScreenModelWin& operator=(const SplashScreenModelWin&) = delete;

    void SetStatus(const std::string& text) override;
    void Repaint() override;
    std::shared_ptr<SplashScreenRecreatorAbs> GetRecreator() override;

    const SplashLayout& GetLayout() const;
    std::string GetLastStatus() const;
    // Waits until the model's thread has done what was handed to it so far (tests).
    void Flush();

private:
    struct Worker;
    std::unique_ptr<Worker> m_Worker;
};

namespace Splash {

class Holder
{
public:
    Holder(std::shared_ptr<SplashScreenModel> model,
           std::shared_ptr<SplashScreenRecreatorAbs> recreator)
        : m_Model(std::move(model)), m_Recreator(std::move(recreator))
    {}
    std::shared_ptr<SplashScreenModel> GetModel() const;

private:
    friend void Recreate(bool, bool);
    friend void Close();
    friend void SetStatus(const std::string&);
    friend void Repaint();
    std::shared_ptr<SplashScreenModel> m_Model;
    std::shared_ptr<SplashScreenRecreatorAbs> m_Recreator;
};

// Null before the first Set.
Holder* Get();
// Only the first call makes the holder; later ones are ignored.
void Set(std::shared_ptr<SplashScreenModel> model);
void SetStatus(const std::string& text);
void Repaint();
// A new model of the holder's kind replaces the current one.
void Recreate(bool parentIsActiveWindow, bool shutdownLook);
// The null model replaces the current one; the recreator stays.
void Close();
void Destroy();

} // namespace Splash
