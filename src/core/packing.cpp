/*
 * Converts text and bytes between plain and transportable forms. Packing is zlib deflate followed
 * by Base64Encode, and unpacking is the lenient Base64Decode, a size-capped inflate and, for text,
 * a rewrite to CR LF lines. The cipher helpers derive an AES-192 key and IV from a phrase and run
 * CFB-8, giving base64 out and taking strictly grouped base64 in. The password pair stacks both
 * layers: encrypt then pack, and unpack then decrypt. The public functions turn errors into "" or
 * "err" instead of throwing; the packing and unpacking ones also write the error to the log.
 */
#include "core/packing.h"

#include "core/log.h"

#include <openssl/evp.h>
#include <openssl/md5.h>
#include <openssl/sha.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace qv {

namespace {

constexpr std::string_view Base64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // -1 marks every character outside the alphabet, '=' included. Callers decide whether such a
    // character is skipped or is an error.
    return -1;
}

// Decodes exactly the given characters; any character outside the alphabet (but a
// closing "=" padding) is an error.
std::string base64DecodeStrictGroups(std::string_view text)
{
    std::string out;
    // Only complete groups of four are read; up to three trailing characters are never looked at.
    const std::size_t whole = text.size() / 4 * 4;
    for (std::size_t i = 0; i < whole; i += 4) {
        int values[4];
        int count = 4;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            // '=' is accepted only in the third or fourth place of a group. count keeps the first
            // padding position, so "xx==" yields one byte and "xxx=" two.
            if (c == '=' && k >= 2) {
                count = std::min(count, k);
                values[k] = 0;
                continue;
            }
            values[k] = base64Value(c);
            // count < 4 means padding was already seen in this group, so any real character after
            // it is refused.
            if (values[k] < 0 || count < 4)
                throw std::runtime_error("Invalid base64 text");
        }
        const std::uint32_t group = (static_cast<std::uint32_t>(values[0]) << 18)
                                    | (static_cast<std::uint32_t>(values[1]) << 12)
                                    | (static_cast<std::uint32_t>(values[2]) << 6) | static_cast<std::uint32_t>(values[3]);
        out += static_cast<char>(group >> 16);
        if (count > 2)
            out += static_cast<char>((group >> 8) & 0xFF);
        if (count > 3)
            out += static_cast<char>(group & 0xFF);
    }
    return out;
}

std::string zlibCompress(std::string_view text)
{
    // stream.avail_in is a uInt, so longer input could not be handed to zlib in one piece.
    if (text.size() > UINT32_MAX)
        throw std::runtime_error("zlib: text too long");
    z_stream stream{};
    if (deflateInit(&stream, 6) != Z_OK)
        throw std::runtime_error("zlib: cannot start compression");
    std::string out;
    std::array<unsigned char, 16384> chunk{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    int status = Z_OK;
    do {
        stream.next_out = chunk.data();
        stream.avail_out = chunk.size();
        // With Z_FINISH, deflate returns Z_OK each time the 16 KiB chunk fills and Z_STREAM_END
        // once everything is written. Any other status ends the loop and is thrown below, after
        // deflateEnd has released the stream.
        status = deflate(&stream, Z_FINISH);
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - stream.avail_out);
    } while (status == Z_OK);
    deflateEnd(&stream);
    if (status != Z_STREAM_END)
        throw std::runtime_error("zlib: compression failed");
    return out;
}

std::string zlibInflate(std::string_view bytes, std::size_t maxBytes)
{
    if (bytes.size() > UINT32_MAX)
        throw std::runtime_error("zlib: packed text too long");
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        throw std::runtime_error("zlib: cannot start decompression");
    // The guard runs inflateEnd on every exit, including each throw in the loop.
    std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&stream, inflateEnd);
    std::string out;
    std::array<unsigned char, 16384> chunk{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk.data();
        stream.avail_out = chunk.size();
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            throw std::runtime_error(std::string("zlib: ") + (stream.msg ? stream.msg : "data error"));
        const std::size_t produced = chunk.size() - stream.avail_out;
        // The limit is checked before appending, so out never grows past maxBytes. Example: with
        // maxBytes 64 MiB, the chunk that would cross it throws before it is added.
        if (out.size() + produced > maxBytes)
            throw std::runtime_error("zlib: unpacked text exceeds the size limit");
        out.append(reinterpret_cast<const char*>(chunk.data()), produced);
        // zlib reported progress but produced nothing and has no input left, so the stream stops
        // before its end marker.
        if (status == Z_OK && produced == 0 && stream.avail_in == 0)
            throw std::runtime_error("zlib: unexpected end of data");
    }
    return out;
}

// Every line, the last included, ends with CR LF; CR, LF and CR LF all end a line.
std::string toCrLfLines(std::string_view text)
{
    std::string out;
    // The two extra bytes cover the CR LF that may be appended when the text has no final line
    // break.
    out.reserve(text.size() + 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // A CR directly followed by LF is one line end. Example: "a\r\nb\rc" becomes
            // "a\r\nb\r\nc\r\n".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    // Empty input stays empty; otherwise the last line gets its CR LF too.
    if (!out.empty() && !out.ends_with("\r\n"))
        out += "\r\n";
    return out;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)>;

// Key: SHA-1 of the phrase and four zero bytes; IV: the encryption of a zero block.
struct CipherKey {
    // SHA-1 fills only the first 20 bytes. The value-initialised array leaves the last four as
    // zero, giving the 24 bytes AES-192 needs.
    std::array<unsigned char, 24> key{};
    std::array<unsigned char, 16> iv{};
};

CipherKey deriveKey(std::string_view keyPhrase)
{
    CipherKey derived;
    SHA1(reinterpret_cast<const unsigned char*>(keyPhrase.data()), keyPhrase.size(), derived.key.data());
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    const std::array<unsigned char, 16> zero{};
    int length = 0;
    // With padding off, one 16-byte zero block encrypts to exactly 16 bytes, which become the IV.
    // Any other length is treated as a failure.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_192_ecb(), nullptr, derived.key.data(), nullptr) != 1
        || EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1
        || EVP_EncryptUpdate(ctx.get(), derived.iv.data(), &length, zero.data(), zero.size()) != 1 || length != 16)
        throw std::runtime_error("cipher: cannot derive the key");
    return derived;
}

std::string runCfb8(std::string_view input, std::string_view keyPhrase, bool encrypt)
{
    const CipherKey derived = deriveKey(keyPhrase);
    CipherContext ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx
        || EVP_CipherInit_ex(ctx.get(), EVP_aes_192_cfb8(), nullptr, derived.key.data(), derived.iv.data(), encrypt ? 1 : 0)
               != 1)
        throw std::runtime_error("cipher: cannot start");
    // CFB-8 works byte by byte, so the output has the input's length and no final call is made.
    std::string out(input.size(), '\0');
    int length = 0;
    // Empty input skips EVP_CipherUpdate and returns "".
    if (!input.empty()
        && EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                            reinterpret_cast<const unsigned char*>(input.data()), static_cast<int>(input.size()))
               != 1)
        throw std::runtime_error("cipher: failed");
    return out;
}

} // namespace

std::string Base64Encode(std::string_view bytes)
{
    std::string out;
    // Every started group of three bytes becomes four characters. Example: 4 bytes give 8
    // characters, the last two being "==".
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = (static_cast<std::uint8_t>(bytes[i]) << 16)
                                    | (static_cast<std::uint8_t>(bytes[i + 1]) << 8) | static_cast<std::uint8_t>(bytes[i + 2]);
        out += Base64Alphabet[(group >> 18) & 63];
        out += Base64Alphabet[(group >> 12) & 63];
        out += Base64Alphabet[(group >> 6) & 63];
        out += Base64Alphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i])) << 16;
        if (rest == 2)
            group |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i + 1])) << 8;
        out += Base64Alphabet[(group >> 18) & 63];
        out += Base64Alphabet[(group >> 12) & 63];
        // One leftover byte gives two characters and "==". Two leftover bytes give three
        // characters and "=".
        out += rest == 2 ? Base64Alphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Base64Decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int bitCount = 0;
    for (char c : text) {
        const int value = base64Value(c);
        if (value < 0)
            continue;
        // Each valid character adds 6 bits, and a byte is emitted whenever 8 or more are held. At
        // most 13 bits matter, so higher bits lost from the 32-bit buffer do no harm. Leftover
        // bits under 8, such as those before "=" padding, are dropped.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            out += static_cast<char>((bits >> bitCount) & 0xFF);
        }
    }
    return out;
}

void Base64ToStream(std::string_view text, std::ostream& stream)
{
    // "none" is the marker for no content. Any other text, even an empty one, is decoded.
    if (text == "none")
        return;
    const std::string bytes = Base64Decode(text);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string PackText(std::string_view text)
{
    try {
        return Base64Encode(zlibCompress(text));
    } catch (const std::exception& e) {
        writeLog(std::string("PackText: ") + e.what());
        // The empty result is the only failure signal; the reason goes to the log only.
        return {};
    }
}

std::string UnpackText(std::string_view packed, std::size_t maxBytes)
{
    // "" and "none" both give "" without logging, while damaged data gives "err". Callers can tell
    // the two cases apart.
    if (packed.empty() || packed == "none")
        return {};
    try {
        return toCrLfLines(zlibInflate(Base64Decode(packed), maxBytes));
    } catch (const std::exception& e) {
        writeLog(std::string("UnpackText: ") + e.what());
        return "err";
    }
}

std::string UnpackBytes(std::string_view packed, std::size_t maxBytes)
{
    try {
        // Unlike UnpackText, neither "" nor "none" is treated specially; both go through decoding
        // and inflation.
        return zlibInflate(Base64Decode(packed), maxBytes);
    } catch (const std::exception& e) {
        writeLog(std::string("UnpackBytes: ") + e.what());
        return "err";
    }
}

std::string BytesToHex(const void* buffer, std::size_t n)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    std::string out;
    out.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        // High nibble first, so the byte 0x3A becomes "3A".
        out += Digits[bytes[i] >> 4];
        out += Digits[bytes[i] & 0x0F];
    }
    return out;
}

std::string BytesToHex(std::string_view bytes)
{
    return BytesToHex(bytes.data(), bytes.size());
}

std::string MD5Hex(std::string_view text)
{
    unsigned char digest[MD5_DIGEST_LENGTH];
    unsigned int length = 0;
    // The digest length comes from EVP_Digest and not from the array's size.
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    return BytesToHex(digest, length);
}

std::string SHA1Hex(std::string_view text)
{
    unsigned char digest[SHA_DIGEST_LENGTH];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr);
    return BytesToHex(digest, length);
}

std::string EncryptWithKey(std::string_view text, std::string_view keyPhrase)
{
    try {
        return Base64Encode(runCfb8(text, keyPhrase, true));
    } catch (const std::exception&) {
        return {};
    }
}

std::string DecryptWithKey(std::string_view text, std::string_view keyPhrase)
{
    try {
        // The strict decoder is used here, not the lenient Base64Decode, so characters outside the
        // alphabet make decryption fail.
        return runCfb8(base64DecodeStrictGroups(text), keyPhrase, false);
    } catch (const std::exception&) {
        return {};
    }
}

std::string EncryptPassword(std::string_view plain, std::string_view passPhrase)
{
    // The ciphertext's base64 is packed again with zlib and base64, giving two base64 layers.
    return PackText(EncryptWithKey(plain, passPhrase));
}

std::string DecryptPassword(std::string_view stored, std::string_view passPhrase)
{
    // UnpackText returns the inner base64 with CR LF appended. Its length is a multiple of four,
    // so those two characters fall past the last whole group and are ignored. If UnpackText gives
    // "err", three characters make no whole group and the result is "".
    return DecryptWithKey(UnpackText(stored), passPhrase);
}

} // namespace qv
