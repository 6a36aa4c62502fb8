// Tags in the value pool, a recording subscription host and usage counts for control tests.
#pragma once

#include "support/FakeSubscriptionHost.h"

#include <controls/Element.h>
#include <controls/ObjectControl.h>

#include <tags/NumericValue.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Halyard::Test {

// An element that writes down what its control asks of it.
class ProbeElement final : public Controls::Element
{
public:
    // The log is borrowed, so it must outlive the element; a test passes the fixture's own log to
    // get the calls of several probes in one sequence. The text flag sets both the kind handed to
    // the base class and the answer of IsText, which keeps the two in agreement.
    ProbeElement(Controls::ControlBase* owner, std::vector<std::string>* log, std::string name,
                 bool text = false)
        : Element(owner, nullptr, text ? TextKind : BorderKind), m_Log(log),
          m_Name(std::move(name)), m_Text(text)
    {}
    bool Draw() override
    {
        m_Log->push_back("draw " + m_Name);
        return true;
    }
    void SetShown(bool shown) override { m_Log->push_back((shown ? "show " : "hide ") + m_Name); }
    void Activate() override { m_Log->push_back("activate " + m_Name); }
    void Relayout() override { m_Log->push_back("relayout " + m_Name); }
    bool IsText() const override { return m_Text; }
    bool IsSeeThrough() const override { return seeThrough; }
    bool RefreshText() override
    {
        m_Log->push_back("refresh " + m_Name);
        return true;
    }
    // Public so that a test can change the answer between two draws.
    bool seeThrough = false;

private:
    std::vector<std::string>* m_Log;
    std::string m_Name;
    bool m_Text;
};

class ControlTest : public ::testing::Test
{
protected:
    static constexpr uint32_t FirstTag = 100;
    static constexpr uint32_t TagCount = 16;

    void SetUp() override
    {
        // The pool is shared by the whole process. It is emptied before the bucket is added, so
        // tags of an earlier test cannot mix with these sixteen, 100 to 115, which all start as a
        // 32-bit zero.
        auto* pool = Tag::ValueManager::Instance();
        pool->ClearBuckets();
        pool->AddBucket(FirstTag, TagCount);
        for (uint32_t i = 0; i < TagCount; ++i)
            pool->SetValue(FirstTag + i, Tag::Value::Create<int32_t>(0));
    }
    void TearDown() override { Tag::ValueManager::Instance()->ClearBuckets(); }

    // Index 3 means tag 103; indexes from TagCount on lie outside the bucket that SetUp adds.
    static Tag::Value* TagAt(uint32_t index)
    {
        return Tag::ValueManager::Instance()->Find(FirstTag + index);
    }
    static int32_t IdOf(uint32_t index) { return static_cast<int32_t>(FirstTag + index); }
    // Sets the tag and delivers the change to the control as the task queue would.
    static void Change(Controls::ControlBase& control, uint32_t index, int32_t value)
    {
        // The value is stored before the control is told, so a control that reads the tag while
        // handling the change finds the new value.
        TagAt(index)->Set(value);
        control.OnValueChanged(TagAt(index)->GetData());
    }

    // Members are destroyed in reverse order, so usage counting, declared first, outlasts the host
    // and the log.
    ScopedUsageCounting usage;
    FakeSubscriptionHost host;
    std::vector<std::string> log;
};

} // namespace Halyard::Test
