// Transportable and protected forms of text: the packed text (zlib, then base64)
// that carries request bodies and cached files, hexadecimal digests, the protected
// form of the remembered password, and the extraction of content archives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace qv {

// The pass phrase that keys the remembered password unless the configuration
// names another one (existing installations' stored passwords use this one).
inline constexpr std::string_view DefaultPasswordPassPhrase = "qwoeMtuyrpa72kkLBnoyutzm61Wfrhcq_";

// Unpacking stops with "err" beyond this many inflated bytes (no zlib bomb).
inline constexpr std::size_t DefaultUnpackLimit = 64u * 1024 * 1024;

// Base64, standard alphabet, "=" padding, no line breaks.
std::string Base64Encode(std::string_view bytes);
// Skips every character outside the alphabet (line breaks, padding).
std::string Base64Decode(std::string_view text);
// Writes the decoded bytes of text into stream; "none" writes nothing.
void Base64ToStream(std::string_view text, std::ostream& stream);

// zlib stream of the text's bytes (level 6), then base64. Errors give "" (logged).
std::string PackText(std::string_view text);
// The packed text back as CR LF terminated lines; "" for "" and "none"; "err" on
// bad data (logged) or when the text would inflate beyond maxBytes.
std::string UnpackText(std::string_view packed, std::size_t maxBytes = DefaultUnpackLimit);

// The packed bytes back as they were (no line conversion); "err" as UnpackText.
std::string UnpackBytes(std::string_view packed, std::size_t maxBytes = DefaultUnpackLimit);

// Two upper-case hexadecimal digits per byte, in memory order.
std::string BytesToHex(const void* buffer, std::size_t n);
std::string BytesToHex(std::string_view bytes);
std::string MD5Hex(std::string_view text);
std::string SHA1Hex(std::string_view text);

// AES-192 in CFB-8 mode keyed by SHA-1 of keyPhrase (padded with zero bytes),
// with the encryption of a zero block as IV. Encryption gives base64; decryption
// takes base64 (complete groups of four only). Errors give "".
std::string EncryptWithKey(std::string_view text, std::string_view keyPhrase);
std::string DecryptWithKey(std::string_view text, std::string_view keyPhrase);

// The stored form of the remembered password and back.
std::string EncryptPassword(std::string_view plain, std::string_view passPhrase = DefaultPasswordPassPhrase);
std::string DecryptPassword(std::string_view stored, std::string_view passPhrase = DefaultPasswordPassPhrase);

// What an archive may unpack to: archives come from the network.
struct UnzipLimits {
    std::uint64_t maxTotalBytes = 1024ull * 1024 * 1024;
    std::uint64_t maxEntries = 100000;
};

// Receives the message of a failed extraction (the main interface shows it in its
// message window); without one the message goes to the log.
using UnzipErrorReporter = std::function<void(const std::string& message)>;

// Extracts every entry of zipFile into folder (created when missing; files of the
// same names are overwritten). Entry names follow the rule for outside names
// ("\" separates folders too); links and special files are refused. The archive
// is unpacked into a staging folder first, so a failure leaves the target as it
// was.
bool UnzipFile(const std::string& zipFile, const std::string& folder, const UnzipErrorReporter& reportError = {},
               const UnzipLimits& limits = {});

} // namespace qv
