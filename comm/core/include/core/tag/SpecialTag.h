// The special tags of a communication: value counters, its name and its communication state.
#pragma once

#include <manager/CoreTypes.h>

namespace kc::Core::Tag::Special {

class VisitorAbs;

// The data object stays the runtime's; the communication keeps a pointer to it.
class Base
{
public:
    explicit Base(DataModel::DataAbs* data) : m_Data(data) {}
    virtual ~Base() = default;
    // Calls the visitor's operation of this tag's kind and returns its answer.
    virtual bool Accept(VisitorAbs& visitor) const = 0;
    DataModel::DataAbs* GetData() const { return m_Data; }

private:
    DataModel::DataAbs* m_Data;
};

class ServedValuesTag;
class FailedValuesTag;
class NameTag;
class CommunicationStateTag;

// One operation per kind; a driver answers false for kinds it does not serve.
class VisitorAbs
{
public:
    virtual ~VisitorAbs() = default;
    virtual bool Visit(const ServedValuesTag& tag) = 0;
    virtual bool Visit(const FailedValuesTag& tag) = 0;
    virtual bool Visit(const NameTag& tag) = 0;
    virtual bool Visit(const CommunicationStateTag& tag) = 0;
    virtual bool VisitOther(const Base& tag) = 0;
};

// Data<unsigned int>: values served by the communication.
class ServedValuesTag final : public Base
{
public:
    using Base::Base;
    bool Accept(VisitorAbs& visitor) const override { return visitor.Visit(*this); }
};

// Data<unsigned int>: values whose request failed.
class FailedValuesTag final : public Base
{
public:
    using Base::Base;
    bool Accept(VisitorAbs& visitor) const override { return visitor.Visit(*this); }
};

// Data<DataModel::String>: the communication's name.
class NameTag final : public Base
{
public:
    using Base::Base;
    bool Accept(VisitorAbs& visitor) const override { return visitor.Visit(*this); }
};

// Data<bool>: true while the last request succeeded.
class CommunicationStateTag final : public Base
{
public:
    using Base::Base;
    bool Accept(VisitorAbs& visitor) const override { return visitor.Visit(*this); }
};

} // namespace kc::Core::Tag::Special
