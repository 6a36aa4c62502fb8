// The GUI shutdown's services: the splash in its shutdown look and the touch locks released.
#include <controls/RuntimeShutdownServices.h>

#include <app/Splash.h>
#include <app/TouchManagerImpl.h>

#include <tags/InternalValues.h>
#include <tags/ValueManager.h>

#include <gtest/gtest.h>

TEST(RuntimeShutdownServices, ShutdownLookOfTheSplashAndTouchLocksReleased)
{
    Splash::Destroy();
    SetSplashSurfaceFactory([](const SplashLayout&) { return nullptr; });
    Splash::Set(std::make_shared<SplashScreenModelNull>());
    Tag::ValueManager::Release();
    Tag::SystemValue::CreateInternalValues();
    Tiller::Touch::Manager touch(nullptr, std::make_shared<Tiller::Touch::detail::BacklightHWS>());
    touch.LockCounted();
    touch.LockCounted();
    int stopped = 0;
    Controls::RuntimeShutdownServices services(&touch, [&] { ++stopped; });

    services.ReleaseTouchLocks();
    EXPECT_FALSE(touch.IsLocked());
    EXPECT_EQ(0u, touch.GetLockCount());
    EXPECT_FALSE(touch.IsLockWorkerRunning());
    services.StopServices();
    EXPECT_EQ(1, stopped);

    // The null look of the boot keeps its kind: the web modes show nothing at shutdown either.
    services.ShowSplash("Shutting down...");
    EXPECT_NE(nullptr, dynamic_cast<SplashScreenModelNull*>(Splash::Get()->GetModel().get()));

    Splash::Destroy();
    Splash::Set(std::make_shared<SplashScreenModelWin>(false, false));
    Splash::Close();
    services.ShowSplash("Shutting down...");
    auto* model = dynamic_cast<SplashScreenModelWin*>(Splash::Get()->GetModel().get());
    ASSERT_NE(nullptr, model);
    model->Flush();
    EXPECT_TRUE(model->GetLayout().shutdownLook);
    EXPECT_EQ("Shutting down...", model->GetLastStatus());
    Splash::Destroy();
    SetSplashSurfaceFactory(nullptr);
    Tag::ValueManager::Release();
}
