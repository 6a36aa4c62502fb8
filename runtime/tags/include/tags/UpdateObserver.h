// The base of observers whose work runs on the GUI thread: notifications are posted to the task
// queue.
#pragma once

#include <tags/DataObserverAbs.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace Tiller::Utility {
class TaskQueueAbs;
}

namespace Tag {

// What a delivered update touches besides the observer: the renderer's refresh switch and the
// script interpreter's set of changed inputs. Nothing is called while none is installed.
class UpdateServicesAbs
{
public:
    virtual ~UpdateServicesAbs() = default;
    virtual void SuspendRefresh() = 0;
    virtual void ResumeRefresh() = 0;
    virtual void AddScriptInputTag(DataModel::DataAbs* data) = 0;

    static UpdateServicesAbs* Instance();
    static void Install(UpdateServicesAbs* services);
};

// Update, SuspendRefresh and ResumeRefresh run on the notifying thread under the data object's
// lock and only post a task. The posted task carries a token of the observer: once the observer
// is destroyed (on the GUI thread) its queued tasks do nothing.
class UpdateObserver : public DataObserverAbs
{
public:
    // The process's task queue when none is given.
    explicit UpdateObserver(Tiller::Utility::TaskQueueAbs* queue = nullptr);
    ~UpdateObserver() override;
    UpdateObserver(const UpdateObserver&) = delete;
    UpdateObserver& operator=(const UpdateObserver&) = delete;

    void Update(DataModel::DataAbs* data) override;
    void SuspendRefresh(DataModel::DataAbs* data) override;
    void ResumeRefresh(DataModel::DataAbs* data) override;

    // Always on the GUI thread.
    virtual void OnUpdate(DataModel::DataAbs* data) = 0;

    // GUI thread only; batches nest, and each distinct data object collected in them is delivered
    // once, in address order, when the outermost batch ends.
    void BeginBatch();
    void EndBatch();

private:
    void OnPostedUpdate(DataModel::DataAbs* data);
    void Deliver(DataModel::DataAbs* data);

    Tiller::Utility::TaskQueueAbs& m_Queue;
    std::shared_ptr<UpdateObserver*> m_Token;
    std::vector<DataModel::DataAbs*> m_Pending;
    std::uint32_t m_BatchDepth = 0;
};

} // namespace Tag
