// The rules by which the web server reads what a browser sends: which visualisation a URL
// reaches, which page of it, the session cookie, the login form and the Host header.
#pragma once

#include <optional>
#include <string>

namespace WebInterface {

// The URL's first path segment, lower-cased ("/line1"), or "/" for a URL of one segment that
// names a file; empty for a URL that is empty or does not begin with "/".
std::optional<std::string> VisuSegment(const std::string& url);
// The page the URL asks for inside its visualisation: /line1/x.png gives /x.png, /line1 and
// /line1/ the start page.
std::string StripVisuPrefix(const std::string& url, const std::string& startPage);
// The page under the visualisation's URL path.
std::string JoinVisuPath(const std::string& visuPath, const std::string& page);

std::string MimeType(const std::string& file);

// A font page: "/" and one name of letters, digits, "-", "_" and "." ending in ".ttf" (any
// case) without "..".
bool IsFontPage(const std::string& page);
bool HasTtfExtension(const std::string& page);

// "%" and two hexadecimal digits become their byte; empty when a "%" lacks its two digits.
std::optional<std::string> UrlDecode(const std::string& text);
// A name or value of an application/x-www-form-urlencoded body: "+" is a blank, "%" and two
// hexadecimal digits their byte; a "%" without them stays.
std::string FormDecode(const std::string& text);
// The value of the first field with exactly this name in such a body (fields separated by "&").
std::optional<std::string> FormField(const std::string& body, const std::string& name);
// The login form's password: its field "p".
std::optional<std::string> PasswordOfForm(const std::string& body);

// The value of the first pair with the name in a Cookie header ("a=1; SID=x"), blanks trimmed.
std::optional<std::string> CookieValue(const std::string& header, const std::string& name);

// The host part of a Host header (a host name, an IPv4 address or a bracketed IPv6 address,
// with an optional port); empty for anything else.
std::optional<std::string> HostOfHeader(const std::string& header);
// The host and port of a Host header lower-cased, the port left out when it is the default one
// of HTTPS (443); empty for a header that HostOfHeader refuses.
std::optional<std::string> HttpsAuthority(const std::string& header);
// True when the Origin of a WebSocket handshake is the page's own: "https://" and the same host
// and port as the request's Host header. A missing, "null" or other origin is foreign.
bool IsOwnOrigin(const std::string& origin, const std::string& host);

// A decoded URL path or query made fit for a Location header again: every byte outside the
// letters, digits and "-._~!$&'()*+,;=:@/" becomes "%" and two digits (so no blank, no line
// break and no "?" or "#" of the path changes what the browser asks for).
std::string PercentEncode(const std::string& text, bool query);

} // namespace WebInterface
