// A screen loader that hands everything to another one and counts how often each file was
// started and how many item records were read after the list heads.
#pragma once

#include <resources/ScreenLoader.h>
#include <screens/ScreenBase.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Halyard::Test {

class CountingScreenLoader final : public Resource::ScreenLoaderAbs
{
public:
    explicit CountingScreenLoader(std::unique_ptr<Resource::ScreenLoaderAbs> inner)
        : m_Inner(std::move(inner))
    {}

    bool Start(uint16_t id, uint8_t kind) override
    {
        ++starts[{id, kind}];
        m_HeadPending = true;
        return m_Inner->Start(id, kind);
    }
    Step ReadNext() override
    {
        const Step step = m_Inner->ReadNext();
        // The first step of a list reads its head.
        if (step != Step::Failed && !m_HeadPending)
            ++records;
        m_HeadPending = false;
        return step;
    }
    std::unique_ptr<Screens::ScreenBase> Take() override { return m_Inner->Take(); }
    void Close() override { m_Inner->Close(); }
    bool InProgress() const override { return m_Inner->InProgress(); }
    uint16_t GetId() const override { return m_Inner->GetId(); }
    uint8_t GetKind() const override { return m_Inner->GetKind(); }
    std::string GetFileName(uint16_t id, uint8_t kind) const override
    {
        return m_Inner->GetFileName(id, kind);
    }
    bool LoadKeyboard(uint16_t id, uint8_t kind, Screens::ScreenBase& target) override
    {
        return m_Inner->LoadKeyboard(id, kind, target);
    }
    void CloseKeyboard() override { m_Inner->CloseKeyboard(); }

    std::map<std::pair<uint16_t, uint8_t>, int> starts;
    int records = 0;

private:
    std::unique_ptr<Resource::ScreenLoaderAbs> m_Inner;
    bool m_HeadPending = false;
};

} // namespace Halyard::Test
