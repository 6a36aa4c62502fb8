#include "UserFileTool.h"

#include <ProjectDescription.h>

#include <users/PasswordDigest.h>
#include <users/UserFileFormat.h>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>

namespace UserFileTool {
namespace {

using boost::property_tree::ptree;

struct Refused : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

int64_t Number(const ptree& node, const std::string& key, int64_t low, int64_t high,
               int64_t fallback)
{
    return PrjTools::DescriptionNumber(node, key, low, high, fallback);
}

bool Flag(const ptree& node, const std::string& key)
{
    return node.get<bool>(key, false);
}

Users::Digest DigestOf(std::uint32_t keyIndex, const std::string& password, const std::string& who)
{
    const std::optional<Users::Digest> digest = Users::ComputePasswordDigest(keyIndex, password);
    if (!digest) {
        throw Refused(who + ": the password cannot be digested (longer than 27 units, or key " +
                      "index not 0 or 1)");
    }
    return *digest;
}

} // namespace

bool BuildUserFile(std::istream& description, std::vector<std::uint8_t>& bytes, std::string& error)
{
    try {
        ptree root;
        boost::property_tree::read_json(description, root);
        Users::UserFileHeader header;
        header.historyDepth = static_cast<std::uint8_t>(Number(root, "historyDepth", 0, 255, 0));
        header.groupWords = static_cast<std::uint8_t>(Number(root, "groupWords", 0, 255, 1));
        header.maxUsers = static_cast<std::uint16_t>(Number(root, "maxUsers", 0, 0xFFFF, 100));
        header.stride = static_cast<std::uint16_t>(
            Number(root, "stride", header.FormulaStride(), 0xFFFF, header.FormulaStride()));
        header.firstRecord =
            static_cast<std::uint32_t>(Number(root, "firstRecord", Users::UserFileHeader::Size,
                                              0xFFFFFF, Users::UserFileHeader::Size));
        std::vector<std::pair<Users::User, int>> users;
        if (const auto list = root.get_child_optional("users")) {
            for (const auto& item : *list) {
                const ptree& node = item.second;
                Users::User user;
                user.name = node.get<std::string>("name");
                const std::string who = "user \"" + user.name + "\"";
                user.recordIndex = static_cast<std::uint32_t>(
                    Number(node, "recordIndex", 0, UINT32_MAX, static_cast<int64_t>(users.size())));
                user.keyIndex =
                    static_cast<std::uint32_t>(Number(node, "keyIndex", 0, UINT32_MAX, 1));
                user.locked = Flag(node, "locked");
                user.dynamicPassword = Flag(node, "dynamic");
                user.passwordChanged = Flag(node, "changed");
                user.validityApplies = Flag(node, "validity");
                user.language = static_cast<std::uint8_t>(Number(node, "language", 0, 255, 0));
                user.failedLogins =
                    static_cast<std::uint8_t>(Number(node, "failedLogins", 0, 255, 0));
                user.passwordDay =
                    static_cast<std::uint32_t>(Number(node, "passwordDay", 0, UINT32_MAX, 0));
                const std::string password = node.get<std::string>("password", "");
                // An unknown key index is kept as given, with a digest of key string 1, so that
                // the runtime's refusal of such records can be tested.
                user.digest = DigestOf(user.keyIndex <= 1 ? user.keyIndex : 1, password, who);
                user.historyDepth = header.historyDepth;
                user.history.assign(header.historyDepth, Users::HistorySlot{});
                if (const auto history = node.get_child_optional("history")) {
                    std::size_t slot = 0;
                    for (const auto& old : *history) {
                        if (slot >= header.historyDepth) {
                            throw Refused(who + ": more history entries than historyDepth");
                        }
                        user.history[slot++] = {1, DigestOf(1, old.second.data(), who)};
                    }
                }
                const int group = static_cast<int>(Number(node, "group", -1, 0xFFFF, 0));
                users.emplace_back(std::move(user), group);
            }
        }
        header.userCount = static_cast<std::uint16_t>(
            Number(root, "userCount", 0, 0xFFFF, static_cast<int64_t>(users.size())));
        header.recordCount = static_cast<std::uint32_t>(
            Number(root, "recordCount", 0, UINT32_MAX, static_cast<int64_t>(users.size())));
        bytes.assign(header.firstRecord + users.size() * header.stride, 0);
        std::copy_n("HALYARD-USERFILE", 16, bytes.begin());
        Users::EncodeHeader(header, bytes);
        for (std::size_t i = 0; i < users.size(); ++i) {
            const std::vector<std::uint8_t> record =
                Users::EncodeRecord(users[i].first, users[i].second, header);
            std::copy(record.begin(), record.end(), bytes.begin() + header.RecordOffset(i));
        }
        return true;
    } catch (const boost::property_tree::ptree_error& e) {
        error = e.what();
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    return false;
}

bool ListUserFile(const std::vector<std::uint8_t>& bytes, std::ostream& out)
{
    Users::UserFileHeader header;
    if (!Users::DecodeHeader(bytes, header)) {
        out << "not a user file: header short or stride below the record size\n";
        return false;
    }
    out << "firstRecord " << header.firstRecord << "\nuserCount " << header.userCount
        << "\nmaxUsers " << header.maxUsers << "\nhistoryDepth " << unsigned(header.historyDepth)
        << "\ngroupWords " << unsigned(header.groupWords) << "\nstride " << header.stride
        << "\nrecordCount " << header.recordCount << "\n";
    for (std::uint32_t i = 0; i < header.userCount; ++i) {
        Users::StoredUser stored;
        if (!Users::DecodeRecord(bytes, header, i, stored)) {
            out << "record " << i << ": outside the file\n";
            return false;
        }
        const Users::User& user = stored.user;
        std::size_t used = 0;
        while (used < user.history.size() && !user.history[used].IsEmpty()) {
            ++used;
        }
        out << "record " << i << ": index " << user.recordIndex << " name \"" << user.name
            << "\" group " << stored.groupIndex << " key " << user.keyIndex << " flags"
            << (user.dynamicPassword ? " dynamic" : "") << (user.validityApplies ? " validity" : "")
            << (user.passwordChanged ? " changed" : "") << (user.locked ? " locked" : "")
            << " language " << unsigned(user.language) << " failedLogins "
            << unsigned(user.failedLogins) << " passwordDay " << user.passwordDay << " history "
            << used << "\n";
    }
    return true;
}

int Run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    const char* usage = "usage: userfile write DESCRIPTION.json OUT.PWM | userfile list FILE.PWM\n";
    if (arguments.size() == 3 && arguments[0] == "write") {
        std::ifstream in(arguments[1], std::ios::binary);
        if (!in) {
            err << "userfile: cannot read " << arguments[1] << "\n";
            return 1;
        }
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!BuildUserFile(in, bytes, error)) {
            err << "userfile: " << error << "\n";
            return 1;
        }
        std::ofstream file(arguments[2], std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
            err << "userfile: cannot write " << arguments[2] << "\n";
            return 1;
        }
        return 0;
    }
    if (arguments.size() == 2 && arguments[0] == "list") {
        std::vector<std::uint8_t> bytes;
        std::error_code code;
        std::ifstream in(arguments[1], std::ios::binary);
        if (!in || std::filesystem::is_directory(arguments[1], code)) {
            err << "userfile: cannot read " << arguments[1] << "\n";
            return 1;
        }
        try {
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } catch (const std::exception&) {
            err << "userfile: cannot read " << arguments[1] << "\n";
            return 1;
        }
        return ListUserFile(bytes, out) ? 0 : 1;
    }
    err << usage;
    return 2;
}

} // namespace UserFileTool
