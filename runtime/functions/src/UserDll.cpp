#include <sf/UserDll.h>

#include <app/Runtime.h>
#include <datamodel/Data.h>
#include <datamodel/Duration.h>
#include <datamodel/String.h>
#include <datamodel/VisitorAbs.h>
#include <services/PathMapper.h>
#include <services/SystemMessages.h>
#include <services/TextHelpers.h>
#include <tags/Value.h>
#include <tags/ValueManager.h>
#include <util/SharedLibrary.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <type_traits>

namespace SF {

namespace {

constexpr const char* CustomMarker = "<CUSTOM>";

bool EndsWithDll(const std::string& name)
{
    if (name.size() < 4) {
        return false;
    }
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".dll";
}

bool IsWindowsForm(const std::string& name)
{
    const bool drive =
        name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    const bool share = name.rfind("\\\\", 0) == 0 || name.rfind("//", 0) == 0;
    return drive || share;
}

// The canonical folder of the project's libraries; empty when it does not exist.
std::string CustomFolder(const Runtime& runtime)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(
        std::filesystem::path(runtime.GetProjectDirectory()) / "custom", error);
    return error ? std::string() : folder.string();
}

// The file an open descriptor stands for, as the kernel names it.
std::string DescriptorPath(int descriptor)
{
    char target[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// The tag's value as the library sees it: fixed-size little-endian numbers, bools as one byte,
// texts with a closing 0 byte.
template <typename T> void PutNumber(std::vector<std::uint8_t>& buffer, T value)
{
    buffer.assign(sizeof(T), 0);
    std::memcpy(buffer.data(), &value, sizeof(T));
}

template <typename T> T GetNumber(const std::vector<std::uint8_t>& buffer)
{
    T value{};
    std::memcpy(&value, buffer.data(), std::min(sizeof(T), buffer.size()));
    return value;
}

} // namespace

// Fills one argument's buffer from its data object (each read takes the object's own lock).
class UserDll::ArgumentReader final : public DataModel::VisitorAbs
{
public:
    explicit ArgumentReader(std::vector<std::uint8_t>& buffer) : m_Buffer(buffer) {}

    void Visit(const DataModel::Data<std::vector<unsigned short>>&) override
    {
        throw NotSupported();
    }
    void Visit(DataModel::Data<std::vector<unsigned short>>&) override { throw NotSupported(); }
    void Visit(const DataModel::Data<DataModel::Duration>&) override { throw NotSupported(); }
    void Visit(DataModel::Data<DataModel::Duration>&) override { throw NotSupported(); }
    void Visit(const DataModel::Data<DataModel::String>& data) override { Text(data); }
    void Visit(DataModel::Data<DataModel::String>& data) override { Text(data); }
    void Visit(const DataModel::Data<double>& data) override { Number(data); }
    void Visit(DataModel::Data<double>& data) override { Number(data); }
    void Visit(const DataModel::Data<float>& data) override { Number(data); }
    void Visit(DataModel::Data<float>& data) override { Number(data); }
    void Visit(const DataModel::Data<std::int64_t>& data) override { Number(data); }
    void Visit(DataModel::Data<std::int64_t>& data) override { Number(data); }
    void Visit(const DataModel::Data<int>& data) override { Number(data); }
    void Visit(DataModel::Data<int>& data) override { Number(data); }
    void Visit(const DataModel::Data<short>& data) override { Number(data); }
    void Visit(DataModel::Data<short>& data) override { Number(data); }
    void Visit(const DataModel::Data<signed char>& data) override { Number(data); }
    void Visit(DataModel::Data<signed char>& data) override { Number(data); }
    void Visit(const DataModel::Data<std::uint64_t>& data) override { Number(data); }
    void Visit(DataModel::Data<std::uint64_t>& data) override { Number(data); }
    void Visit(const DataModel::Data<unsigned int>& data) override { Number(data); }
    void Visit(DataModel::Data<unsigned int>& data) override { Number(data); }
    void Visit(const DataModel::Data<unsigned short>& data) override { Number(data); }
    void Visit(DataModel::Data<unsigned short>& data) override { Number(data); }
    void Visit(const DataModel::Data<unsigned char>& data) override { Number(data); }
    void Visit(DataModel::Data<unsigned char>& data) override { Number(data); }
    void Visit(const DataModel::Data<bool>& data) override
    {
        PutNumber<std::uint8_t>(m_Buffer, data.GetValue() ? 1 : 0);
    }
    void Visit(DataModel::Data<bool>& data) override
    {
        PutNumber<std::uint8_t>(m_Buffer, data.GetValue() ? 1 : 0);
    }

private:
    template <typename T> void Number(const DataModel::Data<T>& data)
    {
        PutNumber<T>(m_Buffer, data.GetValue());
    }
    void Text(const DataModel::Data<DataModel::String>& data)
    {
        const std::string text = data.GetValue().GetText();
        m_Buffer.assign(text.begin(), text.end());
        m_Buffer.push_back(0);
    }

    std::vector<std::uint8_t>& m_Buffer;
};

// Stores one buffer back through the value's setter for its type.
class UserDll::ArgumentWriter final : public DataModel::VisitorAbs
{
public:
    ArgumentWriter(Tag::Value& value, const std::vector<std::uint8_t>& buffer)
        : m_Value(value), m_Buffer(buffer)
    {}

    void Visit(const DataModel::Data<std::vector<unsigned short>>&) override
    {
        throw NotSupported();
    }
    void Visit(DataModel::Data<std::vector<unsigned short>>&) override { throw NotSupported(); }
    void Visit(const DataModel::Data<DataModel::Duration>&) override { throw NotSupported(); }
    void Visit(DataModel::Data<DataModel::Duration>&) override { throw NotSupported(); }
    void Visit(const DataModel::Data<DataModel::String>&) override { Text(); }
    void Visit(DataModel::Data<DataModel::String>&) override { Text(); }
    void Visit(const DataModel::Data<double>&) override { Number<double>(); }
    void Visit(DataModel::Data<double>&) override { Number<double>(); }
    void Visit(const DataModel::Data<float>&) override { Number<float>(); }
    void Visit(DataModel::Data<float>&) override { Number<float>(); }
    void Visit(const DataModel::Data<std::int64_t>&) override { Number<std::int64_t>(); }
    void Visit(DataModel::Data<std::int64_t>&) override { Number<std::int64_t>(); }
    void Visit(const DataModel::Data<int>&) override { Number<std::int32_t>(); }
    void Visit(DataModel::Data<int>&) override { Number<std::int32_t>(); }
    void Visit(const DataModel::Data<short>&) override { Number<std::int16_t>(); }
    void Visit(DataModel::Data<short>&) override { Number<std::int16_t>(); }
    void Visit(const DataModel::Data<signed char>&) override { Number<std::int8_t>(); }
    void Visit(DataModel::Data<signed char>&) override { Number<std::int8_t>(); }
    void Visit(const DataModel::Data<std::uint64_t>&) override { Number<std::uint64_t>(); }
    void Visit(DataModel::Data<std::uint64_t>&) override { Number<std::uint64_t>(); }
    void Visit(const DataModel::Data<unsigned int>&) override { Number<std::uint32_t>(); }
    void Visit(DataModel::Data<unsigned int>&) override { Number<std::uint32_t>(); }
    void Visit(const DataModel::Data<unsigned short>&) override { Number<std::uint16_t>(); }
    void Visit(DataModel::Data<unsigned short>&) override { Number<std::uint16_t>(); }
    void Visit(const DataModel::Data<unsigned char>&) override { Number<std::uint8_t>(); }
    void Visit(DataModel::Data<unsigned char>&) override { Number<std::uint8_t>(); }
    void Visit(const DataModel::Data<bool>&) override { Bool(); }
    void Visit(DataModel::Data<bool>&) override { Bool(); }

private:
    template <typename T> void Number() { m_Value.Set(GetNumber<T>(m_Buffer)); }
    void Bool() { m_Value.Set(GetNumber<std::uint8_t>(m_Buffer) != 0); }
    void Text()
    {
        const auto end = std::find(m_Buffer.begin(), m_Buffer.end(), std::uint8_t{0});
        m_Value.Set(std::string(m_Buffer.begin(), end));
    }

    Tag::Value& m_Value;
    const std::vector<std::uint8_t>& m_Buffer;
};

UserDll::UserDll(Runtime& runtime, std::string libraryPath, std::string functionName,
                 const std::string& arguments)
    : m_Runtime(runtime), m_LibraryPath(std::move(libraryPath)),
      m_FunctionName(std::move(functionName))
{
    std::string rest = arguments;
    while (!rest.empty()) {
        UserDllArgument argument;
        if (const std::size_t comma = rest.find(','); comma != std::string::npos) {
            argument.writeBack = rest.substr(0, comma) == "1";
            rest.erase(0, comma + 1);
        }
        const std::size_t comma = rest.find(',');
        const std::string field = rest.substr(0, comma);
        rest.erase(0, comma == std::string::npos ? rest.size() : comma + 1);
        // atoi's reading, without its undefined result for numbers out of range.
        const long long number = std::strtoll(field.c_str(), nullptr, 10);
        argument.tagId = static_cast<std::uint32_t>(number);
        m_Arguments.push_back(std::move(argument));
    }
}

std::optional<std::string> UserDll::FindLibrary() const
{
    std::string name = m_LibraryPath;
    if (name.empty()) {
        return std::nullopt;
    }
    const std::string custom = CustomFolder(m_Runtime);
    if (custom.empty()) {
        return std::nullopt;
    }
    std::string candidate;
    if (name.rfind(CustomMarker, 0) == 0) {
        name.erase(0, std::strlen(CustomMarker));
        std::replace(name.begin(), name.end(), '\\', '/');
        candidate = custom + "/" + name;
    } else if (IsWindowsForm(name)) {
        candidate = Tiller::Utility::PathMapper::Instance()->ToNative(name);
    } else {
        std::replace(name.begin(), name.end(), '\\', '/');
        if (name.front() == '/') {
            return std::nullopt;
        }
        candidate = custom + "/" + name;
    }
    if (candidate.empty()) {
        return std::nullopt;
    }
    if (EndsWithDll(candidate)) {
        candidate.replace(candidate.size() - 4, 4, ".so");
    }
    return candidate;
}

bool UserDll::Call()
{
    const std::string refused = "Could not load library (" + m_LibraryPath + ")! ";
    const std::optional<std::string> file = FindLibrary();
    // The checked file itself is loaded, through its descriptor: a name that a link turns
    // elsewhere after the check loads nothing else.
    const int descriptor =
        file ? ::open(file->c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC) : -1;
    struct stat info
    {
    };
    const std::string custom = CustomFolder(m_Runtime) + "/";
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode) ||
        DescriptorPath(descriptor).rfind(custom, 0) != 0) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        SystemMessage::PostError(refused);
        return false;
    }
    Tiller::Utility::SharedLibrary library("/proc/self/fd/" + std::to_string(descriptor));
    ::close(descriptor);
    if (!library.IsLoaded()) {
        SystemMessage::PostError(refused);
        return false;
    }
    auto function = reinterpret_cast<Function>(library.GetSymbol(m_FunctionName));
    if (function == nullptr) {
        SystemMessage::PostError("Invalid syntax for function call (" + m_FunctionName + ")! ");
        return false;
    }
    std::vector<void*> pointers;
    try {
        if (!BuildArguments(pointers)) {
            return false;
        }
    } catch (const NotSupported& error) {
        SystemMessage::PostError("Tag " + std::to_string(m_Arguments[pointers.size()].tagId) +
                                 ": " + error.what());
        return false;
    }
    if (function(pointers.empty() ? nullptr : pointers.data()) != 0) {
        WriteBack();
    }
    return true;
}

bool UserDll::BuildArguments(std::vector<void*>& pointers)
{
    pointers.reserve(m_Arguments.size());
    for (UserDllArgument& argument : m_Arguments) {
        argument.value = Tag::ValueManager::Instance()->Find(argument.tagId);
        if (argument.value == nullptr) {
            SystemMessage::PostError("No instance of tag " + std::to_string(argument.tagId) +
                                     " found! Execution Aborted!");
            return false;
        }
        ArgumentReader reader(argument.buffer);
        argument.value->GetData()->Accept(reader);
        pointers.push_back(argument.buffer.data());
    }
    return true;
}

void UserDll::WriteBack()
{
    for (UserDllArgument& argument : m_Arguments) {
        if (argument.writeBack && argument.value != nullptr) {
            ArgumentWriter writer(*argument.value, argument.buffer);
            argument.value->GetData()->Accept(writer);
        }
    }
}

bool CallDll::operator()(std::uint16_t, const Param& first, const Param& second, std::uint16_t,
                         Caller, SpecialFunctions::Completion&) const
{
    if (runtime == nullptr) {
        return false;
    }
    std::string path;
    std::string function;
    Tiller::Utility::Text::SplitAt(first.text, ",", &path, &function);
    return UserDll(*runtime, path, function, second.text).Call();
}

} // namespace SF
