#include <startup/ScreenOverlays.h>

#include <app/Runtime.h>
#include <app/TouchManagerImpl.h>
#include <controls/Dialogs.h>
#include <controls/GuiCommands.h>
#include <controls/KitCommands.h>
#include <controls/SubScreenContainer.h>
#include <controls/SystemImagePopup.h>
#include <controls/SystemMessageBanner.h>
#include <controls/SystemMessageDisplay.h>
#include <controls/TableControl.h>
#include <controls/TouchOverlayPopups.h>
#include <eventlog/HalyardLogServer.h>
#include <runner/RunnerGUI.h>
#include <screens/ScreenAbs.h>
#include <services/DeferredCallQueue.h>
#include <services/SystemMessageView.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>
#include <visualization/RootVisualization.h>

#include <kit/GUI.h>

namespace Startup {

namespace {

using Tiller::Utility::DeferredCallQueue;

SystemMessageView::Services ViewServicesOf(Runtime& runtime)
{
    SystemMessageView::Services services;
    services.table = [&runtime]() -> const SystemMessageTable* {
        return runtime.GetSystemMessageTable();
    };
    services.setTag = [](uint32_t tagId, int value) {
        if (Tag::Value* tag = Tag::ValueManager::Instance()->Find(tagId)) {
            tag->Set(static_cast<uint8_t>(value != 0 ? 1 : 0));
        }
    };
    services.logEvent = [](int number, const std::string& text, bool, SystemMessage::Action) {
        if (HalyardLogServer* server = HalyardLogServer::Instance()) {
            server->LogSystemMessage(number, text);
        }
    };
    return services;
}

void RefreshScreen(Screens::ScreenAbs* screen)
{
    if (screen != nullptr) {
        screen->RefreshControls();
        screen->GetObject().InvalidateArea();
    }
}

// The values on the current screen and its pop-ups are formatted again: a conversion changed.
void RedrawFrontScreens(void*, int)
{
    RootVisualization* root = RootVisualization::Instance();
    if (root == nullptr) {
        return;
    }
    RefreshScreen(root->GetCurrentScreen());
    for (uint16_t i = 0; i < root->GetPopupCountValue(); ++i) {
        RefreshScreen(root->GetPopupAt(i));
    }
}

// The language changes in the kit's next command pass, outside the dispatch; the current screen
// is read again so that its texts are those of the new language.
void ChangeLanguage(void*, int argument)
{
    const auto language = static_cast<uint8_t>(argument & 0xFF);
    Controls::PostCommand(std::make_shared<Controls::CallbackCommand>(
        [language] {
            RunnerGUI* runner = RunnerGUI::Instance();
            if (runner == nullptr || !runner->SetLanguage(language, false)) {
                return;
            }
            RootVisualization* root = RootVisualization::Instance();
            if (root != nullptr && root->GetCurrentScreen() != nullptr) {
                root->ReloadCurrentScreen();
            }
            runner->InvalidateAll();
        },
        0));
}

// A cancel from the touch controller: the press in progress ends without a release at its
// place, and so do the presses of the current screen's buttons.
void CancelPresses(CGUI& root)
{
    root.ReleasePressedObject(false);
    RootVisualization* visualization = RootVisualization::Instance();
    if (visualization != nullptr && visualization->GetCurrentScreen() != nullptr) {
        visualization->ReleasePressedButtons(*visualization->GetCurrentScreen());
    }
}

} // namespace

ScreenOverlays::ScreenOverlays(CGUI& root, Runtime& runtime)
    : m_Runtime(runtime), m_Display(std::make_unique<Controls::KitSystemMessageDisplay>(
                              root, runtime.GetDeferredCallQueue()))
{
    SystemMessageView& view = SystemMessageView::Instance();
    view.SetServices(ViewServicesOf(runtime));
    view.Init(m_Display.get(), runtime.GetSystemMessageScreen(), runtime.GetSystemMessageWord(),
              runtime.GetSystemMessageFlags());
    if (auto* touch = dynamic_cast<Tiller::Touch::Manager*>(runtime.GetTouchManager())) {
        m_ImagePopups = std::make_unique<Controls::SystemImagePopups>(root);
        m_TouchPopups = std::make_unique<Controls::TouchOverlayPopups>(
            root, [touch] { touch->ClearTouchStatus(); }, m_ImagePopups.get());
        m_TouchPopups->SetCancelPresses([&root] { CancelPresses(root); });
    }
}

void ScreenOverlays::AttachTouchManager()
{
    if (!m_TouchPopups) {
        return;
    }
    if (auto* touch = dynamic_cast<Tiller::Touch::Manager*>(m_Runtime.GetTouchManager())) {
        touch->AttachVisualization(m_TouchPopups.get());
    }
}

ScreenOverlays::~ScreenOverlays()
{
    if (m_TouchPopups) {
        if (auto* touch = dynamic_cast<Tiller::Touch::Manager*>(m_Runtime.GetTouchManager())) {
            touch->Init(nullptr);
        }
        m_TouchPopups.reset();
        m_ImagePopups.reset();
    }
    // Messages posted from now on find no display; the settings stay for a later one.
    SystemMessageView& view = SystemMessageView::Instance();
    const SystemMessageView::PopupSettings settings = view.GetPopupSettings();
    view.Init(nullptr, settings.fontId, settings.size,
              static_cast<uint8_t>((settings.optionA ? 0x02 : 0) | (settings.optionB ? 0x01 : 0)));
    view.SetServices({});
    m_Display.reset();
}

void InstallDeferredCalls(DeferredCallQueue& queue)
{
    queue.SetHandler(DeferredCallQueue::UpdateCurrentScreen, &RedrawFrontScreens);
    queue.SetHandler(Controls::TableControl::RefreshHandler,
                     &Controls::TableControl::RunDeferredRefresh);
    queue.SetHandler(Controls::SystemMessageBanner::RemovalHandler,
                     &Controls::SystemMessageBanner::RunRemoval);
    queue.SetHandler(DeferredCallQueue::RunnerCommand, &ChangeLanguage);
    queue.SetHandler(DeferredCallQueue::UpdateSubScreen,
                     &Controls::SubScreenContainer::SettleHandler);
    queue.SetHandler(DeferredCallQueue::SwitchScrolling,
                     &Controls::SubScreenContainer::ScrollToCurrentHandler);
}

void RemoveDeferredCalls(DeferredCallQueue& queue)
{
    queue.SetHandler(DeferredCallQueue::UpdateCurrentScreen, nullptr);
    queue.SetHandler(Controls::TableControl::RefreshHandler, nullptr);
    queue.SetHandler(Controls::SystemMessageBanner::RemovalHandler, nullptr);
    queue.SetHandler(DeferredCallQueue::RunnerCommand, nullptr);
    queue.SetHandler(DeferredCallQueue::UpdateSubScreen, nullptr);
    queue.SetHandler(DeferredCallQueue::SwitchScrolling, nullptr);
}

} // namespace Startup
