// A call into a library of the project: tag values handed over as byte buffers, changed values
// taken back. The library is looked for only in the project's "custom/" folder and loaded for the
// one call.
#pragma once

#include <sf/SpecialFunctions.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class Runtime;

namespace Tag {
class Value;
}

namespace SF {

struct UserDllArgument
{
    std::uint32_t tagId = 0;
    Tag::Value* value = nullptr;
    std::vector<std::uint8_t> buffer;
    bool writeBack = false;
};

class UserDll
{
public:
    // A duration or a word-vector tag as an argument.
    class NotSupported : public std::logic_error
    {
    public:
        NotSupported() : std::logic_error("not supported function") {}
    };

    // The function a library exports: the address of the argument pointers (null without
    // arguments); a result other than 0 asks for the write-back.
    using Function = std::int32_t (*)(void**);

    // The argument text is a list of write-back flag and tag id pairs ("1,100,0,101"); unusable
    // fields give tag id 0.
    UserDll(Runtime& runtime, std::string libraryPath, std::string functionName,
            const std::string& arguments);

    // True when the function was called, whatever it returned; false with a message when the
    // library, the function or a tag is missing, or a tag's type cannot be handed over.
    bool Call();

    const std::vector<UserDllArgument>& GetArguments() const { return m_Arguments; }

    // The library file the path names: "<CUSTOM>" and relative names below the project's
    // "custom/" folder, Windows-form names through the path mapper, ".dll" taken as ".so". Empty
    // for a name that leaves the folder (absolute, "..", a link out) or names no regular file.
    std::optional<std::string> FindLibrary() const;

private:
    class ArgumentReader;
    class ArgumentWriter;

    bool BuildArguments(std::vector<void*>& pointers);
    void WriteBack();

    Runtime& m_Runtime;
    std::vector<UserDllArgument> m_Arguments;
    std::string m_LibraryPath;
    std::string m_FunctionName;
};

// 213: parameter 1 is "library,function", parameter 2 the argument list.
struct CallDll
{
    Runtime* runtime = nullptr;

    bool operator()(std::uint16_t id, const Param& first, const Param& second, std::uint16_t value,
                    Caller caller, SpecialFunctions::Completion& completion) const;
};

} // namespace SF
