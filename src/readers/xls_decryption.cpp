/*
 * Tests whether the data of a FILEPASS record opens under Excel's built-in password and, if so,
 * yields an object that decrypts the workbook stream in place with RC4. The version numbers choose
 * one of two schemes; the password is hashed with the salt, and the resulting key is proved on the
 * stored verifier before the object is handed out. Decryption then splits a range at 1024-byte
 * borders and derives a fresh key per block from that hash and the block's number. The object
 * remembers its block and the offset its key stream has reached, so consecutive ranges continue
 * and a step backwards restarts the block.
 */
#include "readers/xls_decryption.hpp"

#include <nettle/nettle-meta.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace kestrune {
namespace {

constexpr std::u16string_view DEFAULT_PASSWORD = u"VelvetSweatshop";
constexpr std::size_t BLOCK_BYTES = 1024;
constexpr std::uint32_t CALG_RC4 = 0x6801;
constexpr std::uint32_t CALG_SHA1 = 0x8004;

// Builds the value from single bytes, so alignment and the host's byte order do not matter. There
// is no bounds check here: the caller must know that at + 1 lies inside the view.
std::uint16_t u16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t u32(std::string_view b, std::size_t at) {
    return u16(b, at) | static_cast<std::uint32_t>(u16(b, at + 2)) << 16;
}

// The password as UTF-16LE without a terminator, the form in which both schemes hash it: "V"
// becomes the bytes 56 00.
std::vector<std::uint8_t> password_bytes() {
    std::vector<std::uint8_t> out;
    for (char16_t c : DEFAULT_PASSWORD) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

std::array<std::uint8_t, 4> little_endian(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
}

const std::uint8_t* bytes_of(std::string_view s, std::size_t at) {
    return reinterpret_cast<const std::uint8_t*>(s.data() + at);
}

// True when the encrypted verifier and its hash, decrypted by `d` from the
// start of block 0, agree: the password is right.
template <typename Hash>
bool verifier_matches(XlsDecryption& d, std::string_view verifier, std::string_view hash,
                      Hash hash_of) {
    // Verifier and hash are decrypted as one run because the hash continues the key stream where
    // the verifier ended; decrypting the hash from offset 0 would give other bytes.
    std::string plain(verifier);
    plain += hash;
    auto* p = reinterpret_cast<unsigned char*>(plain.data());
    d.decrypt(0, p, plain.size());
    const std::string digest = hash_of(std::string_view(plain).substr(0, verifier.size()));
    return std::memcmp(digest.data(), p + verifier.size(), hash.size()) == 0;
}

std::string digest_of(const nettle_hash& hash, std::string_view data) {
    std::vector<std::uint8_t> ctx(hash.context_size);
    hash.init(ctx.data());
    hash.update(ctx.data(), data.size(), bytes_of(data, 0));
    std::string out(hash.digest_size, '\0');
    hash.digest(ctx.data(), hash.digest_size, reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

std::string md5_of(std::string_view data) { return digest_of(nettle_md5, data); }
std::string sha1_of(std::string_view data) { return digest_of(nettle_sha1, data); }

// Lets both schemes share one field: a shorter digest, such as the five bytes kept for
// Scheme::rc4, is followed by zeros that start_block leaves out.
std::array<std::uint8_t, 20> first_20(std::string_view digest) {
    std::array<std::uint8_t, 20> out{};
    std::copy_n(digest.begin(), std::min<std::size_t>(digest.size(), 20), out.begin());
    return out;
}

}  // namespace

std::optional<XlsDecryption> XlsDecryption::with_default_password(std::string_view filepass) {
    // wEncryptionType 1 is RC4; 0 is XOR obfuscation, which needs the password itself.
    if (filepass.size() < 6 || u16(filepass, 0) != 1) return std::nullopt;
    const std::uint16_t major = u16(filepass, 2);
    const std::uint16_t minor = u16(filepass, 4);
    const std::vector<std::uint8_t> password = password_bytes();
    const std::string_view pw(reinterpret_cast<const char*>(password.data()), password.size());

    if (major == 1 && minor == 1) {
        // Salt, encrypted verifier, encrypted verifier hash: 16 bytes each.
        if (filepass.size() < 6 + 48) return std::nullopt;
        const std::string_view salt = filepass.substr(6, 16);
        // Only five bytes of the MD5 survive here and again after the salt is mixed in. The second
        // hash runs over 16 copies of those five bytes and the 16-byte salt, 336 bytes in all.
        const std::string h0 = md5_of(pw).substr(0, 5);
        std::string spread;
        for (int i = 0; i < 16; ++i) spread += h0 + std::string(salt);
        const std::string h1 = md5_of(spread).substr(0, 5);
        XlsDecryption d(Scheme::rc4, first_20(h1), 16);
        if (!verifier_matches(d, filepass.substr(22, 16), filepass.substr(38, 16), md5_of))
            return std::nullopt;
        return d;
    }
    if ((major == 2 || major == 3 || major == 4) && minor == 2) {
        // Flags, the header's size, the header, then the verifier.
        if (filepass.size() < 14) return std::nullopt;
        const std::uint32_t header_size = u32(filepass, 10);
        const std::size_t header = 14;
        // The subtraction cannot wrap, since at least 14 bytes were checked above. The minimum of
        // 32 covers the three fields read next, which end 20 bytes into the header.
        if (header_size < 32 || header_size > filepass.size() - header) return std::nullopt;
        const std::uint32_t alg = u32(filepass, header + 8);
        const std::uint32_t alg_hash = u32(filepass, header + 12);
        std::uint32_t key_bits = u32(filepass, header + 16);
        // A key size of zero stands for 40 bits in this header.
        if (key_bits == 0) key_bits = 40;
        if ((alg != 0 && alg != CALG_RC4) || (alg_hash != 0 && alg_hash != CALG_SHA1) ||
            key_bits < 40 || key_bits > 128 || key_bits % 8 != 0)
            return std::nullopt;
        // With a 32-byte header the verifier part starts at 46: the salt's size there, the salt at
        // 50, the encrypted verifier at 66, the hash's size at 82 and the hash from 86 to 106.
        const std::size_t verifier = header + header_size;
        if (filepass.size() < verifier + 4 + 16 + 16 + 4 + 20 || u32(filepass, verifier) != 16 ||
            u32(filepass, verifier + 36) != 20)
            return std::nullopt;
        const std::string_view salt = filepass.substr(verifier + 4, 16);
        const std::string h0 = sha1_of(std::string(salt) + std::string(pw));
        XlsDecryption d(Scheme::cryptoapi, first_20(h0), key_bits / 8);
        if (!verifier_matches(d, filepass.substr(verifier + 20, 16),
                              filepass.substr(verifier + 40, 20), sha1_of))
            return std::nullopt;
        return d;
    }
    return std::nullopt;
}

void XlsDecryption::start_block(std::uint32_t block) {
    const auto number = little_endian(block);
    std::uint8_t key[16] = {};
    if (scheme_ == Scheme::rc4) {
        // Five bytes of the password's hash, then the block number.
        std::string input(reinterpret_cast<const char*>(hash_.data()), 5);
        input.append(reinterpret_cast<const char*>(number.data()), 4);
        std::memcpy(key, md5_of(input).data(), 16);
    } else {
        std::string input(reinterpret_cast<const char*>(hash_.data()), 20);
        input.append(reinterpret_cast<const char*>(number.data()), 4);
        // A 40-bit key is padded with zeros to 128 bits.
        std::memcpy(key, sha1_of(input).data(), key_bytes_);
    }
    // The 40-bit case must pass all 16 bytes, five of digest and eleven zeros, because RC4 gives a
    // different key stream for a bare 5-byte key.
    arcfour_set_key(&rc4_, key_bytes_ == 5 ? 16 : key_bytes_, key);
    block_ = block;
    position_ = std::size_t{block} * BLOCK_BYTES;
    started_ = true;
}

void XlsDecryption::decrypt(std::size_t stream_offset, unsigned char* data, std::size_t size) {
    std::uint8_t skip[BLOCK_BYTES] = {};
    while (size > 0) {
        const auto block = static_cast<std::uint32_t>(stream_offset / BLOCK_BYTES);
        // RC4 cannot run backwards, so an offset behind the key stream needs a restart just as a
        // new block does.
        if (!started_ || block != block_ || stream_offset < position_) start_block(block);
        if (stream_offset > position_) {
            // Bytes not ours to decrypt still advance the key stream.
            const std::size_t gap = stream_offset - position_;
            // The gap is shorter than a block, as both offsets lie in the same one, so the buffer
            // suffices. Offset 1500 in a fresh block 1 starts at 1024, skips 476 bytes and leaves
            // 548 to decrypt before the next key.
            arcfour_crypt(&rc4_, gap, skip, skip);
            position_ += gap;
        }
        const std::size_t n =
            std::min(size, (std::size_t{block} + 1) * BLOCK_BYTES - stream_offset);
        arcfour_crypt(&rc4_, n, data, data);
        data += n;
        size -= n;
        stream_offset += n;
        position_ += n;
    }
}

}  // namespace kestrune
