/*
 * Implements a tag value that holds text with a fixed capacity in bytes and a chosen encoding,
 * kept inside an observed data object. Text is exchanged with callers as UTF-8; the encoding
 * matters when SetText asks FitText how much of it the capacity can take. SetText then stores the
 * shortened text and, if the tag is logged, writes the old and the new text to the change log. The
 * two factories at the end build internal values that start with change logging switched off.
 */
#include <tags/StringValue.h>
#include <tags/TagChangeLog.h>
#include <tags/ValueVisitor.h>

#include <util/Text.h>

#include <datamodel/StrEncoding.h>

#include <ostream>

namespace Tag {

namespace {

namespace Utility = Tiller::Utility::Text;

// An encoding outside the known set is treated as UTF-8 rather than refused at construction.
DataModel::StrEncoding::Type KnownEncoding(int encoding)
{
    if (encoding < 0 || encoding >= DataModel::StrEncoding::Count)
        return DataModel::StrEncoding::Utf8;
    return static_cast<DataModel::StrEncoding::Type>(encoding);
}

// Moves over whole UTF-8 sequences and stops before the one that would cross size, so no character
// is cut in half. For a one-byte letter followed by a two-byte one and size 2, position reaches 1,
// then 1 + 2 > 2 ends the loop and one byte is returned.
std::string Utf8Prefix(const std::string& text, std::size_t size)
{
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t length =
            Utility::Utf8SequenceLength(static_cast<unsigned char>(text[position]));
        if (position + length > size)
            break;
        position += length;
    }
    return text.substr(0, position);
}

} // namespace

StringValue::StringValue(std::uint16_t size, int encoding)
    : m_Data(std::make_unique<ObservedData<DataModel::String>>(
          DataModel::String(KnownEncoding(encoding), size))),
      m_Size(size)
{}

StringValue::StringValue(const std::string& text, std::uint16_t size)
    : m_Data(std::make_unique<ObservedData<DataModel::String>>(
          DataModel::String(DataModel::StrEncoding::Utf8, size, text))),
      m_Size(size)
{}

StringValue::StringValue(const std::string& text, int encoding, int termination, std::uint16_t size)
    : m_Data(std::make_unique<ObservedData<DataModel::String>>(
          DataModel::String(KnownEncoding(encoding), size, text))),
      m_Size(size)
{
    m_Data->Value().GetConcept().SetTermination(
        static_cast<DataModel::StrTermination::Type>(termination));
}

Value* StringValue::Clone() const
{
    // Works on one copy of the value, so text, encoding and termination in the clone belong
    // together. The caller receives a raw pointer from new and has to take ownership of it.
    const DataModel::String current = m_Data->GetValue();
    auto* clone = new StringValue(m_Size, current.GetConcept().GetEncoding());
    clone->m_Data->Value() = current;
    clone->m_Data->Value().GetConcept().SetTermination(current.GetConcept().GetTermination());
    clone->SetFlag(Internal, true);
    return clone;
}

bool StringValue::AssignTo(Value& target) const
{
    // Has to be read before Set, which replaces the text that the log entry reports as old.
    const std::string old = target.ToText();
    if (!target.Set(GetText()))
        return false;
    // Another string value has reported the change inside its own setter already.
    if (!target.IsString()) {
        TagChangeLogAbs* log = TagChangeLog::Instance();
        if (TagChangeLog::IsTagChangeLogged(log, target))
            log->LogTagEvent(target, old, target.ToText());
    }
    return true;
}

void StringValue::ResetToInitial()
{
    // Starts from a copy of the current value and replaces only its text. Unlike SetText, this
    // neither asks MayChange nor writes to the change log.
    DataModel::String empty = m_Data->GetValue();
    empty = std::string();
    m_Data->Store(empty);
}

void StringValue::Accept(ValueVisitor& visitor)
{
    visitor.Visit(*this);
}

void StringValue::Print(std::ostream& stream) const
{
    stream << GetText();
}

std::string StringValue::GetText() const
{
    // Value() is read in place here, not copied out, so the lock has to be held until the text has
    // been taken.
    std::lock_guard guard(m_Data->GetLock());
    return m_Data->Value().GetText();
}

int StringValue::GetEncoding() const
{
    return m_Data->GetValue().GetConcept().GetEncoding();
}

// Shortens UTF-8 text so that its form in the given encoding takes at most size bytes, and gives
// the result back as UTF-8. False means that a conversion failed or the code page was not found.
bool StringValue::FitText(const std::string& text, int encoding, std::size_t size,
                          std::string& fitted)
{
    using namespace DataModel::StrEncoding;
    if (encoding == Utf8) {
        fitted = Utf8Prefix(text, size);
        return true;
    }
    if (encoding == Utf16Le || encoding == Utf16Be) {
        const bool le = encoding == Utf16Le;
        std::u16string wide;
        if (!(le ? Utility::Utf8ToUtf16Le(text, wide) : Utility::Utf8ToUtf16Be(text, wide)))
            return false;
        if (wide.size() * 2 <= size) {
            fitted = text;
            return true;
        }
        // The capacity counts bytes and a code unit takes two: with size 7, five units need 10
        // bytes and are cut to 7 / 2 = 3 units.
        wide.resize(size / 2);
        return le ? Utility::Utf16LeToUtf8(wide, fitted) : Utility::Utf16BeToUtf8(wide, fitted);
    }
    // Indexed by the distance from Iso8859_1, so the entries have to follow the order of the
    // enumerators. Pages 6, 8, 11 and 12 are left out: distance 5 gives page 7.
    static constexpr int Pages[] = {1, 2, 3, 4, 5, 7, 9, 10, 13, 14, 15, 16};
    if (encoding >= Iso8859_1 && encoding <= Iso8859_16) {
        const Utility::Iso8859Page* page = Utility::FindIso8859Page(Pages[encoding - Iso8859_1]);
        if (page == nullptr)
            return false;
        std::string narrow;
        if (!page->fromUtf8(text, narrow))
            return false;
        if (narrow.size() <= size) {
            fitted = text;
            return true;
        }
        // One byte is one character in these pages, so the cut can fall anywhere; it is made on
        // the narrow form because the UTF-8 form may be longer.
        narrow.resize(size);
        return page->toUtf8(narrow, fitted);
    }
    // Other encodings pass through unshortened.
    fitted = text;
    return true;
}

bool StringValue::SetText(const std::string& text)
{
    if (!MayChange())
        return false;
    const std::string old = GetText();
    DataModel::String next = m_Data->GetValue();
    std::string fitted;
    if (!FitText(text, next.GetConcept().GetEncoding(), m_Size, fitted))
        return false;
    next = fitted;
    if (!m_Data->Store(next))
        return false;
    // Reached only after a successful Store. GetText is read again for the entry, so the log shows
    // the text as stored, which may be shorter than the argument.
    TagChangeLogAbs* log = TagChangeLog::Instance();
    if (TagChangeLog::IsTagChangeLogged(log, *this))
        log->LogTagEvent(*this, old, GetText());
    return true;
}

Value::OwnedPtr Value::CreateString(std::uint16_t size, int encoding)
{
    auto* value = new StringValue(size, encoding);
    value->SetFlag(Internal, true);
    value->SetFlag(RunTimeCreated, true);
    value->SetLogChanges(false);
    return OwnedPtr(value);
}

Value::OwnedPtr Value::CreateString(const std::string& text, std::uint16_t size)
{
    auto* value = new StringValue(text, size);
    value->SetFlag(Internal, true);
    value->SetFlag(RunTimeCreated, true);
    value->SetLogChanges(false);
    return OwnedPtr(value);
}

} // namespace Tag
