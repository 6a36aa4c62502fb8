// The description of a string's PLC image (encoding, termination, size) and its factory.
#pragma once

#include <datamodel/StrEncoding.h>
#include <datamodel/export.h>

#include <memory>
#include <stdexcept>

namespace DataModel::detail {

// Thrown for an encoding value outside the StrEncoding range.
class KC_DATAMODEL_EXPORT BadEncoding : public std::logic_error
{
public:
    BadEncoding();
    ~BadEncoding() override;
};

// Sizes count code units of the encoding; byte counts follow from the unit width.
class KC_DATAMODEL_EXPORT StringConcept
{
public:
    StringConcept(StrTermination::Type termination, unsigned int size);
    virtual ~StringConcept();

    // A new description of the same encoding with the same termination and size.
    virtual std::unique_ptr<StringConcept> Clone() const = 0;
    virtual StrEncoding::Type GetEncoding() const = 0;
    virtual StrTermination::Type GetTermination() const;
    // The size in code units.
    virtual unsigned int GetSize() const;
    // Size of the PLC image: unit bytes times size.
    virtual unsigned int GetBufferBytes() const;
    virtual unsigned int GetUnitBytes() const = 0;
    // Room the UTF-8 text of a string of this size may need.
    virtual unsigned int GetReserveBytes() const = 0;
    virtual void SetTermination(StrTermination::Type termination);

protected:
    StringConcept(const StringConcept&) = default;
    StringConcept& operator=(const StringConcept&) = delete;

private:
    StrTermination::Type m_Termination;
    unsigned int m_Size;
};

struct KC_DATAMODEL_EXPORT StringModelFactory
{
    // Throws BadEncoding for an encoding outside 0 to 14.
    static std::unique_ptr<StringConcept>
    Create(StrEncoding::Type encoding, StrTermination::Type termination, unsigned int size);
};

} // namespace DataModel::detail
