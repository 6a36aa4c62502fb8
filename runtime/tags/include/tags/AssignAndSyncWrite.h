// Entered values that must reach the PLC at once: assign, then write to every communication of
// the value synchronously, and tell the caller whether the write succeeded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace DataModel {
class DataAbs;
}

namespace Tag {

class Value;
class ValueFormatter;

// What one assign-and-sync write changes in the process.
class SyncWriteOperation
{
public:
    virtual ~SyncWriteOperation() = default;
    // False when the values refuse the change (a limit check); nothing is written then.
    virtual bool Assign() = 0;
    virtual const std::vector<Value*>& GetValues() const = 0;
};

// The entered text through the value's display format.
class FormatterOperation final : public SyncWriteOperation
{
public:
    FormatterOperation(ValueFormatter& formatter, std::string text);
    bool Assign() override;
    const std::vector<Value*>& GetValues() const override { return m_Values; }

private:
    ValueFormatter& m_Formatter;
    std::string m_Text;
    std::vector<Value*> m_Values;
};

// The text in the value's own text form, as the tag exchange sends it.
class ValueOperation final : public SyncWriteOperation
{
public:
    ValueOperation(Value& value, std::string text);
    bool Assign() override;
    const std::vector<Value*>& GetValues() const override { return m_Values; }

private:
    Value& m_Value;
    std::string m_Text;
    std::vector<Value*> m_Values;
};

// The hold flag of a data object of the tag model, exchanged atomically: true when it changed.
// Values of the tag exchange are not stored into a held data object. False (and nothing held)
// for a data object of another kind.
bool ExchangeHoldFlag(DataModel::DataAbs* data, bool on);
bool IsHoldFlagSet(const DataModel::DataAbs* data);

class DataObserverAbs;

// Attaches an observer that the data object does not own to a data object of the tag model; false
// for a data object of another kind.
bool AttachBorrowedObserver(DataModel::DataAbs* data, DataObserverAbs* observer);
void DetachObserver(DataModel::DataAbs* data, DataObserverAbs* observer);

// Holds a value back from the tag exchange and from the driver's implicit writes while its
// explicit write runs: sets the data object's hold flag (clearing it again only when this guard
// set it) and switches the value's per-value command on at its communications, off again when
// the guard goes.
class HolderFlagGuard
{
public:
    explicit HolderFlagGuard(Value& value);
    ~HolderFlagGuard();
    HolderFlagGuard(const HolderFlagGuard&) = delete;
    HolderFlagGuard& operator=(const HolderFlagGuard&) = delete;

    bool IsSetHere() const { return m_SetHere; }

private:
    Value& m_Value;
    bool m_SetHere = false;
};

class AssignAndSyncWriteAbs
{
public:
    virtual ~AssignAndSyncWriteAbs() = default;
    virtual bool AssignAndSyncWrite(ValueFormatter& formatter, const std::string& text) = 0;
    virtual bool SyncWrite(SyncWriteOperation& operation) = 0;
};

// Writes to the process's own communications (normal runtime and web daemon).
class AssignAndSyncWriteHalyard final : public AssignAndSyncWriteAbs
{
public:
    bool AssignAndSyncWrite(ValueFormatter& formatter, const std::string& text) override;
    // The daemon's side of an assignment from a web-server process.
    bool AssignAndSyncWrite(Value* value, const std::string& text);
    // False when Assign refuses or a write fails; communications after the first failed write
    // are not written. The guards are on from before the assignment until after the writes.
    bool SyncWrite(SyncWriteOperation& operation) override;
};

} // namespace Tag
