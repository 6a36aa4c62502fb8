// The diagnostic print-out of a load's tag registration plan: every simple, array and structure
// tag with its name and data object, to the debugger channel and the log.
#pragma once

#include <plc/TagRegistrationPlan.h>

#include <sstream>
#include <string>

namespace Plc {

class CommunicationTable;

class TagPlanPrinter
{
public:
    static constexpr const char* Channel = "DeSer";

    // Names come from the project texts of the table's runtime.
    explicit TagPlanPrinter(const CommunicationTable& table) : m_Table(table) {}

    // Only while logging is enabled: to the debugger channel, and to the log when level 3 and
    // the channel "DeSer" pass.
    void Print(const TagRegistrationPlan& plan);

    // The text of the print-out.
    std::string Text(const TagRegistrationPlan& plan);

private:
    void WriteText(const TagRegistrationPlan& plan);
    void WriteHeader(std::uint32_t row);
    void WriteMember(const PlanRecord& member);
    std::string MemberNames(const ElementDescription& element) const;
    const std::string& Name(std::uint32_t textId) const;
    void Indent() { m_Indent += "   "; }
    void Outdent() { m_Indent.resize(m_Indent.size() - 3); }

    const CommunicationTable& m_Table;
    std::ostringstream m_Stream;
    std::string m_Indent;
};

} // namespace Plc
