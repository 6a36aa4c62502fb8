// The process-wide count of who needs which tag, turned into PLC subscriptions on Commit.
#pragma once

#include <cstdint>
#include <memory>

namespace Tag {

class Value;

class TagUsageRegistry
{
public:
    class Implementation
    {
    public:
        virtual ~Implementation() = default;
        // False for null; the first Add of a value announces its first use.
        virtual bool Add(Value* value) = 0;
        // False for null and for a value nobody announced; the last Remove announces its last use.
        virtual bool Remove(Value* value) = 0;
        virtual void Commit() = 0;
        virtual void SetCommunicationCount(std::uint8_t count) = 0;
        virtual std::uint8_t GetCommunicationCount() const = 0;
    };

    // Created on first use with an implementation that does nothing; never null.
    static TagUsageRegistry& Instance();

    // The new implementation takes over the communication count of the current one. Called
    // during start-up, before other threads use the registry.
    void SetImplementation(std::unique_ptr<Implementation> implementation);

    bool Add(Value* value) { return m_Implementation->Add(value); }
    bool Remove(Value* value) { return m_Implementation->Remove(value); }
    void Commit() { m_Implementation->Commit(); }
    void SetCommunicationCount(std::uint8_t count)
    {
        m_Implementation->SetCommunicationCount(count);
    }
    std::uint8_t GetCommunicationCount() const { return m_Implementation->GetCommunicationCount(); }

private:
    TagUsageRegistry();

    std::unique_ptr<Implementation> m_Implementation;
};

} // namespace Tag
