// Screens over a kit root, tags in the value pool and controls that write down what their screen
// tells them.
#pragma once

#include "support/FakeScreenRoot.h"
#include "support/FakeSubscriptionHost.h"

#include <screens/ScreenBase.h>

#include <controls/ObjectControl.h>

#include <services/TaskQueue.h>
#include <tags/NumericValue.h>
#include <tags/Value.h>
#include <tags/ValueFormatter.h>
#include <tags/ValueManager.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Halyard::Test {

// Turns the calls a screen makes on its controls into lines such as "c shown", so a test can
// compare their order across several controls. The log is borrowed and has to outlive the control.
class ProbeControl final : public Controls::ObjectControl
{
public:
    ProbeControl(CGUICompositeObject* parent, Controls::SubscriptionHostAbs* host,
                 std::vector<std::string>* log, std::string name)
        : ObjectControl(parent, host), m_Log(log), m_Name(std::move(name))
    {}
    void ElementsScreenShown() override { Write("shown"); }
    void ElementsScreenHidden() override { Write("leave"); }
    void ElementsScreenReleased() override { Write("released"); }
    void OnScreenHiddenHook() override { Write("hidden"); }
    // The data is not looked at; the line records just that a change arrived.
    void OnValueChanged(DataModel::DataAbs*) override { Write("update"); }
    void ClearEditTarget() override { Write("edit ended"); }

private:
    void Write(const std::string& what) { m_Log->push_back(m_Name + " " + what); }

    std::vector<std::string>* m_Log;
    std::string m_Name;
};

// Gives a test an 800 by 480 parent, eight tags numbered 100 to 107 and a log shared by its
// probes. Tests address tags by index, so index 3 is tag 103.
class ScreenTest : public ::testing::Test
{
protected:
    static constexpr uint32_t FirstTag = 100;
    static constexpr uint32_t TagCount = 8;

    void SetUp() override
    {
        auto* pool = Tag::ValueManager::Instance();
        // The pool is a single instance shared by the tests, so buckets left from before are
        // dropped first.
        pool->ClearBuckets();
        pool->AddBucket(FirstTag, TagCount);
        // Tags of a communication, unlike the internal values the pool makes by default.
        for (uint32_t i = 0; i < TagCount; ++i) {
            pool->SetValue(FirstTag + i, Tag::Value::Create<int32_t>(0));
            pool->Find(FirstTag + i)->SetFlag(Tag::Value::Internal, false);
            pool->Find(FirstTag + i)->SetCommunicationMask(0x01);
        }
        // Work queued by setting the tags is run now, so that it does not turn up in the middle of
        // a test.
        Tiller::Utility::TaskQueue::Instance().Run();
    }
    // Screens and their controls go before their tags.
    void TearDown() override
    {
        // The log is declared after top and so destroyed before it. Probes hold a pointer to the
        // log, which is why the objects are taken out here and not left to the destructors.
        top.RemoveAllObjects();
        Tiller::Utility::TaskQueue::Instance().Run();
        Tag::ValueManager::Instance()->ClearBuckets();
    }

    static Tag::Value* TagAt(uint32_t index)
    {
        return Tag::ValueManager::Instance()->Find(FirstTag + index);
    }
    static void Change(uint32_t index, int32_t value)
    {
        TagAt(index)->Set(value);
        // Running the queue before returning lets a test check the effects of the change straight
        // away.
        Tiller::Utility::TaskQueue::Instance().Run();
    }
    static std::unique_ptr<Tag::ValueFormatter> BindingOf(uint32_t index)
    {
        return std::make_unique<Tag::ValueFormatter>(Tag::Value::OwnedPtr(TagAt(index), true), 0);
    }
    // Puts the shared parent and a null runtime in front of the given arguments. The raw pointer
    // belongs to a child of top; a test may delete it early, otherwise TearDown clears it away.
    template <class Screen, class... Args> Screen* Make(Args&&... args)
    {
        return new Screen(&top, nullptr, std::forward<Args>(args)...);
    }
    ProbeControl* AddProbe(Screens::ScreenBase& screen, uint16_t type, const std::string& name)
    {
        // The screen serves both as parent and as subscription host, and the type doubles as the
        // key for registering.
        auto* control = new ProbeControl(&screen, &screen, &log, name);
        control->SetItemType(type);
        screen.RegisterControl(type, control);
        return control;
    }
    // Hands over the lines and leaves the log empty, so the next call returns just what came
    // after.
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

    ScopedUsageCounting usage;
    FakeScreenRoot root;
    CGUICompositeObject top{nullptr, CGUIRect(0, 0, 800, 480)};
    std::vector<std::string> log;
};

} // namespace Halyard::Test
