#pragma once
// What an OLE compound file (.xls, .doc, an encrypted OOXML package) holds,
// and a check of its directory, which FreeXL trusts without checking.
//
// FreeXL 1.0.6 converts each directory entry's name using the entry's own
// length field, so a length past the 64 bytes the name field has makes it
// read beyond a stack buffer. The file is walked here first: its directory
// sectors, found through the FAT, must hold names that fit.
#include <string>
#include <string_view>

namespace kestrune {

enum class OleDirectory {
    fits,           // walked to its end, or too broken to walk: left to FreeXL
    name_too_long,  // an entry declares a name longer than its 64-byte field
    cut_short,      // the file ends before its directory (a truncated file)
};

// Walks the directory of the compound file `bytes`.
OleDirectory check_ole_directory(std::string_view bytes);

// What a compound file holds, judged by the stream names in its directory: a
// legacy workbook, an Office Open XML package that a password has encrypted,
// or some other document.
enum class OleContents { workbook, encrypted_package, other_document };
// Throws kestrune::Error when the file cannot be read.
OleContents sniff_ole_contents(const std::string& path);

}  // namespace kestrune
