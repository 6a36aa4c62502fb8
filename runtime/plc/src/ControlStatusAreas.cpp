#include <plc/ControlStatusAreas.h>

namespace Tag::CS {

namespace detail {

namespace {

std::uint16_t FieldMask(unsigned lo, unsigned hi)
{
    return static_cast<std::uint16_t>(((1u << (hi - lo + 1)) - 1u) << lo);
}

} // namespace

void SetBit(WordTag& word, bool value, unsigned bit)
{
    const std::uint16_t v = word.Get();
    const auto mask = static_cast<std::uint16_t>(1u << bit);
    word.StoreRaw(static_cast<std::uint16_t>(value ? v | mask : v & ~mask));
}

void SetBitRange(WordTag& word, bool value, unsigned lo, unsigned hi)
{
    const std::uint16_t v = word.Get();
    if (hi < lo || hi > 15) {
        word.StoreRaw(v);
        return;
    }
    const std::uint16_t mask = FieldMask(lo, hi);
    word.StoreRaw(static_cast<std::uint16_t>(value ? v | mask : v & ~mask));
}

bool SetBitField(WordTag& word, unsigned lo, unsigned hi, unsigned number)
{
    const std::uint16_t v = word.Get();
    if (hi < lo || hi > 15 || number > (unsigned{FieldMask(lo, hi)} >> lo)) {
        word.StoreRaw(v);
        return false;
    }
    word.StoreRaw(static_cast<std::uint16_t>((v & ~FieldMask(lo, hi)) | (number << lo)));
    return true;
}

WordArea::WordArea(unsigned count)
    : m_Words(std::make_shared<std::vector<std::shared_ptr<WordTag>>>()),
      m_Lock(std::make_shared<std::recursive_mutex>())
{
    m_Words->reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        m_Words->push_back(std::make_shared<WordTag>(std::uint16_t{0}));
    }
}

WordTag& WordArea::GetWord(unsigned index) const
{
    return *GetSharedWord(index);
}

std::shared_ptr<WordTag> WordArea::GetSharedWord(unsigned index) const
{
    if (index >= m_Words->size()) {
        throw InvalidWordIndex();
    }
    return (*m_Words)[index];
}

void WordArea::SetBit(unsigned index, bool value, unsigned bit) const
{
    WordTag& word = GetWord(index);
    std::lock_guard guard(*m_Lock);
    detail::SetBit(word, value, bit);
}

void WordArea::SetBitRange(unsigned index, bool value, unsigned lo, unsigned hi) const
{
    WordTag& word = GetWord(index);
    std::lock_guard guard(*m_Lock);
    detail::SetBitRange(word, value, lo, hi);
}

bool WordArea::SetBitField(unsigned index, unsigned lo, unsigned hi, unsigned number) const
{
    WordTag& word = GetWord(index);
    std::lock_guard guard(*m_Lock);
    return detail::SetBitField(word, lo, hi, number);
}

void WordArea::SetWord(unsigned index, std::uint16_t value) const
{
    WordTag& word = GetWord(index);
    std::lock_guard guard(*m_Lock);
    word.StoreRaw(value);
}

} // namespace detail

Status::Status(unsigned count) : WordArea(count)
{
    if (count > 0) {
        SetBit(0, true, 0);
    }
}

bool Status::SetUserBit(std::uint8_t n, bool on) const
{
    if (n > 7) {
        return false;
    }
    SetBit(6, on, n);
    return true;
}

} // namespace Tag::CS
