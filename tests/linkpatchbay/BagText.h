// Property bags as (key, value type, value text) rows, for comparing them with expected tables.
#pragma once

#include <linkpatchbay/CreatorAbs.h>
#include <linkpatchbay/Validated.h>

#include <boost/utility/string_ref.hpp>

#include <algorithm>
#include <any>
#include <ostream>
#include <string>
#include <vector>

namespace LinkPatchbayTest {

struct Row
{
    std::string Key;
    std::string Type;
    std::string Value;

    bool operator==(const Row&) const = default;
    bool operator<(const Row& other) const { return Key < other.Key; }
};

inline std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.Key << " (" << row.Type << ") = " << row.Value;
}

inline Row S(const char* key, const char* value)
{
    return {key, "std::string", value};
}
inline Row C(const char* key, const char* value)
{
    return {key, "const char*", value};
}
inline Row U(const char* key, unsigned long value)
{
    return {key, "unsigned int", std::to_string(value)};
}
inline Row US(const char* key, unsigned value)
{
    return {key, "unsigned short", std::to_string(value)};
}
inline Row UC(const char* key, unsigned value)
{
    return {key, "unsigned char", std::to_string(value)};
}
inline Row I(const char* key, int value)
{
    return {key, "int", std::to_string(value)};
}
inline Row CH(const char* key, char value)
{
    return {key, "char", std::to_string(static_cast<int>(value))};
}
inline Row VI(const char* key, int value)
{
    return {key, "Validated<int>", std::to_string(value)};
}
inline Row SR(const char* key, const char* value)
{
    return {key, "string_ref", value};
}

inline Row Describe(const std::string& key, const std::any& value)
{
    if (const auto* v = std::any_cast<std::string>(&value)) {
        return {key, "std::string", *v};
    }
    if (const auto* v = std::any_cast<const char*>(&value)) {
        return {key, "const char*", *v};
    }
    if (const auto* v = std::any_cast<unsigned int>(&value)) {
        return {key, "unsigned int", std::to_string(*v)};
    }
    if (const auto* v = std::any_cast<unsigned short>(&value)) {
        return {key, "unsigned short", std::to_string(*v)};
    }
    if (const auto* v = std::any_cast<unsigned char>(&value)) {
        return {key, "unsigned char", std::to_string(*v)};
    }
    if (const auto* v = std::any_cast<int>(&value)) {
        return {key, "int", std::to_string(*v)};
    }
    if (const auto* v = std::any_cast<char>(&value)) {
        return {key, "char", std::to_string(static_cast<int>(*v))};
    }
    if (const auto* v = std::any_cast<KCJ::Validated<int>>(&value)) {
        return {key, "Validated<int>", std::to_string(v->Get())};
    }
    if (const auto* v = std::any_cast<boost::string_ref>(&value)) {
        return {key, "string_ref", std::string(v->data(), v->size())};
    }
    return {key, std::string("unexpected ") + value.type().name(), ""};
}

template <class Bag> std::vector<Row> Rows(const Bag& bag)
{
    std::vector<Row> rows;
    for (const auto& [key, value] : bag) {
        rows.push_back(Describe(key, value));
    }
    return rows;
}

inline std::vector<Row> Sorted(std::vector<Row> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

} // namespace LinkPatchbayTest
