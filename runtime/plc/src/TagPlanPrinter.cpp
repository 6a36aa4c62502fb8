/*
 * Writes the tag plan as readable text to the debug output and the log. Text runs WriteText into a
 * member stream and then empties it, so one printer can be used again. Simple tags, arrays and
 * structures follow in this order, and the current indentation is shared state between the writing
 * methods.
 */
#include <plc/CommunicationTable.h>
#include <plc/DebugOutput.h>
#include <plc/TagPlanPrinter.h>

#include <app/Runtime.h>

#include <services/LogSetup.h>

namespace Plc {

namespace {

const char* const Rule = "=====================================================\n";
const char* const Underline = "============\n";

} // namespace

void TagPlanPrinter::Print(const TagRegistrationPlan& plan)
{
    // Checked first, because the text covers each record of the plan and would be built for
    // nothing.
    if (!IsLoggingEnabled()) {
        return;
    }
    const std::string text = Text(plan);
    DebugOutput::Write(text);
    HALYARD_LOG(kc::Logger::Log::Info, Channel) << text;
}

std::string TagPlanPrinter::Text(const TagRegistrationPlan& plan)
{
    WriteText(plan);
    // The text is copied out before the stream is reset. Both resets are needed: str empties the
    // buffer, while clear only removes error flags.
    std::string text = m_Stream.str();
    m_Stream.str({});
    m_Stream.clear();
    return text;
}

const std::string& TagPlanPrinter::Name(std::uint32_t textId) const
{
    return m_Table.GetRuntime().GetText(textId);
}

void TagPlanPrinter::WriteText(const TagRegistrationPlan& plan)
{
    m_Stream << Rule << "Debug printout showing the tags after deserialization\n" << Rule << "\n";

    m_Stream << "Simple tags:\n" << Underline;
    // Each Indent needs its Outdent, or the sections after it, and the next printout, would be
    // shifted.
    Indent();
    for (const auto& [row, record] : plan.Simple()) {
        m_Stream << m_Indent << Name(m_Table.GetTagRow(row).NameId()) << ": \n";
        m_Stream << m_Indent << "pData=" << static_cast<const void*>(record.GetData()) << "\n";
    }
    Outdent();

    m_Stream << "\nArray tags:\n" << Underline;
    Indent();
    for (const auto& [row, entry] : plan.Arrays()) {
        WriteHeader(entry.row);
        Indent();
        for (const PlanRecord& element : entry.records) {
            m_Stream << m_Indent << "element_index=" << element.GetElementIndex() << ", "
                     << "pData=" << static_cast<const void*>(element.GetData()) << "\n";
        }
        Outdent();
    }
    Outdent();

    m_Stream << "\nStruct tags:\n" << Underline;
    Indent();
    for (const auto& [row, entry] : plan.Structures()) {
        WriteHeader(entry.row);
        Indent();
        for (const PlanRecord& member : entry.records) {
            WriteMember(member);
        }
        Outdent();
    }
    Outdent();
    m_Stream << Rule;
}

void TagPlanPrinter::WriteHeader(std::uint32_t row)
{
    const TagRow& tagRow = m_Table.GetTagRow(row);
    m_Stream << m_Indent << Name(tagRow.NameId()) << ": "
             << "TagCount=" << tagRow.ElementCount() << "\n";
}

void TagPlanPrinter::WriteMember(const PlanRecord& member)
{
    const ElementDescription& element = member.element;
    // A member without a name on its first communication only opens a level. It has no value and
    // no array index, so both are left out of its line.
    const bool beginsSubstructure = element.NameId(member.firstCommunication) == NoIndex;
    m_Stream << m_Indent;
    if (beginsSubstructure) {
        m_Stream << "<begin substructure>: ";
    } else {
        m_Stream << MemberNames(element) << ": ";
    }
    m_Stream << "element_index=" << member.GetElementIndex()
             << ", nestedLevel=" << static_cast<unsigned>(element.Level());
    if (!beginsSubstructure) {
        m_Stream << ", "
                 << "array_index=";
        // This value marks a member that is not an array element; as a number it would look like a
        // real index.
        if (element.ArrayIndex() == 0x7FFFFFFF) {
            m_Stream << "<invalid>";
        } else {
            m_Stream << element.ArrayIndex();
        }
        m_Stream << ", "
                 << "pData=" << static_cast<const void*>(member.GetData());
    }
    m_Stream << "\n";
}

std::string TagPlanPrinter::MemberNames(const ElementDescription& element) const
{
    std::vector<std::uint8_t> slots;
    for (std::uint8_t slot = 0; slot < MaxCommunications; ++slot) {
        // Name id 0 counts as no name. A single name is printed bare, several with their slot, as
        // in "slot0:Speed, slot2:Tempo"; with none the text is empty.
        if (element.NameId(slot) != 0) {
            slots.push_back(slot);
        }
    }
    if (slots.size() == 1) {
        return Name(element.NameId(slots.front()));
    }
    std::string text;
    for (const std::uint8_t slot : slots) {
        if (!text.empty()) {
            text += ", ";
        }
        text += "slot" + std::to_string(slot) + ":" + Name(element.NameId(slot));
    }
    return text;
}

} // namespace Plc
