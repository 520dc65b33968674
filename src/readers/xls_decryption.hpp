#pragma once
// Decryption of .xls workbooks that Excel encrypted under its built-in
// password, "VelvetSweatshop": it does so for a workbook whose structure is
// protected, and Excel and LibreOffice open such files without asking. Both
// RC4 schemes of Excel 97-2003 are read; anything else needs the user's password.
#include <nettle/arcfour.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrune {

class XlsDecryption {
  public:
    // From the data of a FILEPASS record: the decryption when the record
    // names an RC4 scheme and the built-in password opens it, nullopt
    // otherwise (another password, XOR obfuscation, an unknown scheme).
    static std::optional<XlsDecryption> with_default_password(std::string_view filepass);

    // Decrypts `size` bytes that lie at `stream_offset` in the workbook stream.
    // The key changes every 1024 bytes of the stream, so offsets matter, not order.
    void decrypt(std::size_t stream_offset, unsigned char* data, std::size_t size);

  private:
    enum class Scheme { rc4, cryptoapi };
    XlsDecryption(Scheme scheme, std::array<std::uint8_t, 20> hash, std::size_t key_bytes)
        : scheme_(scheme), hash_(hash), key_bytes_(key_bytes) {}
    // Starts the key stream of `block` at its beginning.
    void start_block(std::uint32_t block);

    Scheme scheme_;
    std::array<std::uint8_t, 20> hash_;  // of the password: the part the block keys share
    std::size_t key_bytes_;
    arcfour_ctx rc4_{};
    std::uint32_t block_ = 0;
    std::size_t position_ = 0;  // the stream offset the key stream stands at
    bool started_ = false;
};

}  // namespace kestrune
