/*
 * Copies the settings of a project header into the runtime, reading each one from a fixed byte
 * offset as an 8, 16 or 32 bit value or a single bit. ApplyHeaderSettings does the main pass and
 * ends by handing the runtime's settings record to ApplySettingsRecord, which fills it in place.
 * Some texts are looked up through runtime.GetText during the pass, so the runtime must be able to
 * resolve text ids before the call. The offsets are the header's layout and have to change
 * together with it.
 */
#include <app/HeaderSettings.h>

#include <app/Runtime.h>
#include <project/ProjectHeader.h>

namespace {

// Gives one bit of a byte as 0 or 1: for a byte of 6, bits 1 and 2 give 1 and bit 0 gives 0.
uint8_t Bit(const Project::ProjectHeader& header, std::size_t offset, int bit)
{
    return static_cast<uint8_t>((header.U8(offset) >> bit) & 1u);
}

// Bit 2 of byte 337 decides how the text is read. When set, the text is taken relative to the
// project's appl folder, so "web/key.pem" becomes the project directory followed by
// "appl/web/key.pem"; when clear, it is used as it stands. The bit applies to the certificate and
// the private key alike.
std::string WebFilePath(const Runtime& runtime, const Project::ProjectHeader& header,
                        std::size_t textIdOffset)
{
    const std::string& text = runtime.GetText(header.U32(textIdOffset));
    return Bit(header, 337, 2) ? runtime.GetProjectDirectory() + "appl/" + text : text;
}

} // namespace

void ApplyHeaderSettings(Runtime& runtime, const Project::ProjectHeader& header)
{
    runtime.SetCompilerVersion(header.U32(12));
    runtime.SetBuildCount(header.U32(16));
    runtime.SetTargetPlatform(header.U8(36));
    // Only the value 1 sets this flag and 2 counts as off, whereas byte 213 below counts as on for
    // any value other than 0.
    runtime.SetProjectFlag37(header.U8(37) == 1 ? 1 : 0);
    runtime.SetSystemMessageScreen(header.U8(38));
    runtime.SetSystemMessageFlags(header.U8(39));
    runtime.SetSystemMessageWord(header.U16(40));
    runtime.SetProjectFlag42(header.U8(42));
    runtime.SetHelpScreenFlag(header.U8(43));
    runtime.SetProjectPercent69(header.U8(69));
    runtime.SetProjectPercent71(header.U8(71));
    runtime.SetDisplayWidth(header.U16(72));
    runtime.SetDisplayHeight(header.U16(74));
    runtime.SetProjectFlag120Bit0(Bit(header, 120, 0));
    runtime.SetProjectFlag120Bit1(Bit(header, 120, 1));
    runtime.SetProjectWord122(header.U16(122));
    runtime.SetAlarmServiceSetting(header.U16(124));
    runtime.SetProjectWord126(header.U16(126));
    runtime.SetProjectWord128(header.U16(128));
    runtime.SetProjectWord130(header.U16(130));
    runtime.SetDefaultAlarmPriority(header.U8(132));
    runtime.SetColour136(header.U32(136));
    runtime.SetColour140(header.U32(140));
    runtime.SetColour144(header.U32(144));
    runtime.SetProjectFlag148Bit0(Bit(header, 148, 0));
    runtime.SetProjectFlag148Bit1(Bit(header, 148, 1));
    runtime.SetProjectFlag148Bit2(Bit(header, 148, 2));
    runtime.SetProjectByte149(header.U8(149));
    runtime.SetCommunicationCount(header.U8(212));
    runtime.SetProjectFlag213(header.U8(213) != 0 ? 1 : 0);
    runtime.SetTransitionDuration(header.U16(214));
    runtime.SetProjectText216(header.U32(216));
    // Only the id is stored here, while the text at offset 464 is resolved at once and stored as a
    // string.
    runtime.SetDateTimeFormatTextId(header.U32(224));
    runtime.SetStartScriptId(header.U16(244));
    runtime.SetWebMaxClients(header.U16(334));
    runtime.SetWebUseCertificate(Bit(header, 337, 0));
    runtime.SetWebRedirectHttp(Bit(header, 337, 1));
    runtime.SetWebServerPort(header.U16(338));
    runtime.SetWebCertificatePath(WebFilePath(runtime, header, 340));
    runtime.SetWebPrivateKeyPath(WebFilePath(runtime, header, 344));
    runtime.SetWebLinkSetting(header.U32(348));
    runtime.SetDefaultLanguage(header.U8(357));
    runtime.SetProjectText464(runtime.GetText(header.U32(464)));
    runtime.SetProjectWord472(header.U32(472));
    runtime.SetUserLoggerEnabled(Bit(header, 501, 0));
    runtime.SetUserLoggerDayRecord(Bit(header, 501, 1));
    runtime.SetUserLoggerSystemMessages(Bit(header, 501, 2));
    runtime.SetUserLoggerRecordsPerFile(header.U16(502));
    runtime.SetUserLoggerFileCount(header.U16(504));
    runtime.SetUserLoggerFileSizeMB(header.U16(506));
    runtime.SetUserLoggerDirectoryTextId(header.U32(508));
    runtime.SetImageCount(header.U16(526));
    std::array<uint32_t, Runtime::SystemImageCount> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The ids lie next to each other, four bytes apart: entry 0 at offset 564, entry 3 at 576.
        ids[i] = header.U32(564 + 4 * i);
    }
    runtime.SetSystemImageIds(ids);
    ApplySettingsRecord(runtime.GetSettingsRecord(), header);
}

// Each table gives, for a position in the header, the record entry it belongs to. Byte 77 goes to
// entry 13 and byte 82 to entry 11; the 32 bit value at 84 goes to entry 1 and the one at 116 to
// entry 8. Together the tables name entries 0 to 14 once each, so no write overwrites another, and
// an edit has to keep it that way.
void ApplySettingsRecord(SettingsRecord& record, const Project::ProjectHeader& header)
{
    // The header keeps the record's entries out of their order.
    static constexpr std::array<std::size_t, 6> numberEntries{13, 14, 12, 10, 9, 11};
    static constexpr std::array<std::size_t, 9> colourEntries{1, 5, 7, 3, 0, 4, 6, 2, 8};
    for (std::size_t i = 0; i < numberEntries.size(); ++i) {
        record[numberEntries[i]] = header.U8(77 + i);
    }
    for (std::size_t i = 0; i < colourEntries.size(); ++i) {
        record[colourEntries[i]] = header.U32(84 + 4 * i);
    }
}
