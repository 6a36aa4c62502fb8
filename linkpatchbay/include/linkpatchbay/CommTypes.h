// The communication types the library knows, and which of their values are secret.
#pragma once

#include <linkpatchbay/export.h>

#include <cstdint>
#include <span>
#include <string_view>

namespace KCJ {

struct CommType
{
    uint32_t Id;
    const char* Name;    // default "CommunicationName"
    const char* Library; // "LibraryPath"
};

// In registration order.
LINKPATCHBAY_EXPORT std::span<const CommType> CommTypes();
// Null for an ID outside the table.
LINKPATCHBAY_EXPORT const CommType* FindCommType(uint32_t typeId);

// Property keys whose values are never logged or shown: "Password", "ConnectionString" and any
// key whose last word (words split at "_", at capitals and at digits, in any case) is a secret
// word: password, passwd, pass, passphrase, pwd, pin, psk, secret, credential, key, token, each
// also with a plural s. "ApiKey" and "WLAN_PSK" are secret; "Keyword", "Monkey", "KeyFile" not.
LINKPATCHBAY_EXPORT bool IsSecretKey(std::string_view key);
// True when the type's creator copies the Comm.ini key's value, whole or in part, into a secret
// property (for example String1 into "ConnectionString").
LINKPATCHBAY_EXPORT bool FeedsSecretProperty(uint32_t typeId, std::string_view commIniKey);

} // namespace KCJ
