// Runs one script's byte code: instruction = group byte, sub-op byte, operands (little-endian,
// packed). Every operand read and jump is checked against the code, and every run is bounded by
// the shared budget, since the code comes from a project file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tag {
class Value;
}

namespace Scripting {

class ScriptHost;

class ScriptInterpreter
{
public:
    enum Group : std::uint8_t
    {
        Intern = 0,
        Standard = 1,
        TagGroup = 2,
        Recipe = 3,
        Time = 4,
        SpecFunc = 5,
        PlcText = 6,
        UserManagement = 7,
    };

    ScriptInterpreter(ScriptHost& host, std::vector<std::uint8_t> code, std::uint16_t number,
                      bool resident, bool alternate, bool* screenChanged);

    // True when the script ended by an instruction, a stop or the end of its code; false for an
    // unknown group.
    bool Run();
    bool IsRunning() const { return m_Running; }

    // Posts message 17 with the script's name and the current instruction, and stops the script.
    void ReportError(const std::string& message);
    // The text that ReportError posts.
    std::string ErrorText(const std::string& message);

    static bool IsTextType(std::uint8_t type);
    static void SetConstant(Tag::Value& value, std::uint8_t type, std::uint32_t raw);
    static void AssignConverted(Tag::Value& target, const Tag::Value& source);

private:
    // Stops the script whose budget ran out: with the limit's error, or silently when the program
    // is closing.
    void EndOverBudget();
    std::uint8_t ReadU8();
    std::uint16_t ReadU16();
    std::uint32_t ReadU32();
    Tag::Value* ReadTag();
    std::string ReadProjectText();
    std::vector<std::uint8_t> ReadBytes(std::uint16_t count);
    // A typed constant: type byte, 4 raw bytes.
    struct Constant
    {
        std::uint8_t type = 0;
        std::uint32_t raw = 0;
    };
    Constant ReadConstant();
    void Jump(std::uint32_t operandPosition, std::uint32_t offset);

    void ExecuteIntern();
    void ExecuteStandard();
    void ExecuteTag();
    void ExecuteRecipe();
    void ExecuteSpecialFunction();
    void ExecutePlcText();
    void ExecuteUserManagement();
    // Reads count text tags; false when one names no tag. Password tags are marked sensitive.
    bool ReadUserTexts(std::vector<std::string>& texts, int count, unsigned sensitiveMask);

    void EvaluateFunction(Tag::Value* target);
    void EvaluateStandard(Tag::Value* target);
    void EvaluateOperator(Tag::Value* target, std::uint8_t operation, char mode);
    Tag::Value* ReadOperand(char kind, int set);
    void EvaluateTime(Tag::Value* target);
    void EvaluatePlcText(Tag::Value* target);

    // The triggers of the time group; each returns its result.
    std::uint32_t NowStamp();
    std::uint32_t GetSlot(std::uint16_t slot);
    void PutSlot(std::uint16_t slot, std::uint32_t value);
    bool PointInTimeTrigger(std::uint16_t slot, std::uint32_t target);
    bool IntervalTrigger(std::uint16_t slot, std::uint32_t count, std::uint32_t unit);
    bool MinuteTrigger(std::uint16_t slot, std::uint8_t minute);
    bool WeekdayTrigger(std::uint16_t slot, std::uint8_t mask, std::uint32_t timeOfDay);
    bool MonthDayTrigger(std::uint16_t slot, std::uint8_t day, std::uint32_t timeOfDay,
                         std::uint16_t monthMask);
    bool DateTrigger(std::uint16_t slot, std::uint8_t month, std::uint8_t day,
                     std::uint32_t timeOfDay);
    bool TimeWindowTrigger(std::uint16_t slot, std::uint32_t target, std::uint32_t current);

    ScriptHost& m_Host;
    bool* m_ScreenChanged;
    std::vector<std::uint8_t> m_Code;
    std::uint8_t m_Group = 0;
    std::uint8_t m_SubOp = 0;
    std::uint32_t m_Position = 0;
    std::uint16_t m_Number;
    bool m_Stop = false;
    bool m_Resident;
    bool m_Alternate;
    bool m_Running = false;
};

} // namespace Scripting
