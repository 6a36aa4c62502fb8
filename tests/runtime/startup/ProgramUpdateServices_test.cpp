// Value changes delivered on the GUI thread reach the scripts' changed-input test while the
// program's update services are installed, and only changes that were delivered count.
#include <startup/ProgramUpdateServices.h>
#include <startup/RuntimeScriptHost.h>

#include <app/RuntimeImpl.h>
#include <scripts/ScriptInputTags.h>
#include <services/TaskQueue.h>
#include <tags/NumericValue.h>
#include <tags/UpdateObserver.h>

#include <gtest/gtest.h>

namespace {

class QuietObserver final : public Tag::UpdateObserver
{
public:
    explicit QuietObserver(Tiller::Utility::TaskQueueAbs& queue) : UpdateObserver(&queue) {}
    void OnUpdate(DataModel::DataAbs*) override {}
};

TEST(ProgramUpdateServicesTest, DeliveredChangesReachTheScriptsUntilThePassEnds)
{
    RuntimeImpl runtime(false, false, false, false);
    Startup::RuntimeScriptHost scripts(runtime);
    Tiller::Utility::TaskQueue queue;
    QuietObserver observer(queue);
    Tag::NumericValueImpl<int> watched{0};
    Tag::NumericValueImpl<int> unwatched{0};
    watched.GetObservedData().AddObserver(Tag::OwnedPtr<Tag::DataObserverAbs>::Borrow(&observer));
    {
        Startup::ProgramUpdateServices services;
        watched.Set(1);
        unwatched.Set(1);
        EXPECT_FALSE(scripts.InputTagChanged(watched)) << "not delivered yet";
        queue.Run();
        EXPECT_TRUE(scripts.InputTagChanged(watched));
        EXPECT_FALSE(scripts.InputTagChanged(unwatched));
        // What the end of a complete cyclic pass does.
        Scripting::ScriptInputTags::Instance().Clear();
        EXPECT_FALSE(scripts.InputTagChanged(watched));
    }
    EXPECT_EQ(nullptr, Tag::UpdateServicesAbs::Instance());
    watched.Set(2);
    queue.Run();
    EXPECT_FALSE(scripts.InputTagChanged(watched));
    watched.GetObservedData().RemoveObserver(&observer);
}

} // namespace
