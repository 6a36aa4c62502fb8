// Reader of Comm.ini: one record of parameters per communication, indexed by its section number.
#pragma once

#include <linkpatchbay/Exception.h>
#include <linkpatchbay/export.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace KCJ {

class LINKPATCHBAY_EXPORT ConfigFile
{
public:
    // The values of one section, as cleaned text; numbers are converted where they are used.
    struct CommParameters
    {
        std::string Parameter1;
        std::string Parameter2;
        std::string Parameter3;
        std::string Parameter4;
        std::string String1;
        std::string String2;
        std::string Type;
        std::string Group;
        std::string Model;
        std::string Board;
        std::string Endianness;
        std::string TwistedOrder;
        std::string Alignment;
        std::string SlotOrCom;
        std::string LifeTimeCycle;
        std::string Break;
        std::string StartupDelay;
        std::string BaudRate;
        std::string Description;
        // Every other key of the section; the creators pass them on to the driver.
        std::map<std::string, std::string> OtherKeys;
    };
    using CommList = std::vector<CommParameters>;

    // Texts start with "Communication config error: ".
    class LINKPATCHBAY_EXPORT Exception : public KCJ::Exception
    {
    public:
        explicit Exception(const std::string& detail);
        ~Exception() override;
    };
    class LINKPATCHBAY_EXPORT FileOpenError : public Exception
    {
    public:
        explicit FileOpenError(const std::string& path);
        ~FileOpenError() override;
    };
    class LINKPATCHBAY_EXPORT BadSectionName : public Exception
    {
    public:
        explicit BadSectionName(const std::string& name);
        ~BadSectionName() override;
    };
    class LINKPATCHBAY_EXPORT ConfigFileIndexInvalid : public Exception
    {
    public:
        ConfigFileIndexInvalid(uint32_t index, std::size_t count);
        ~ConfigFileIndexInvalid() override;
    };

    // Fills the entries that the file names; the others keep what they held. On a failure the
    // entries stored before it stay.
    static void Read(const std::string& path, CommList& list);
    static const CommParameters& At(const CommList& list, uint32_t index);
};

} // namespace KCJ
