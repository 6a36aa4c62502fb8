// The splash screen and the boot error log as windows of their own, drawn with our fonts into a
// plain window; without a display they fall back to the console and the log.
#pragma once

#include <app/Splash.h>
#include <services/StartupObserver.h>

#include <memory>

namespace StartupWindows {

// nullptr when no window can be made (no display).
std::unique_ptr<SplashSurfaceAbs> CreateSplashSurface(const SplashLayout& layout);
// A window made with the first message it shows; the console when no window can be made then.
std::unique_ptr<BootErrorSurfaceAbs> CreateBootErrorSurface();
// Makes the splash use these windows, centred on the first display.
void Install();

// The pixels of our own boot and shutdown pictures, ARGB, for the layout's picture id and size.
void DrawPicture(uint32_t* pixels, int width, int height, int pictureId);

} // namespace StartupWindows
