#pragma once
// The wizard's edge between the core's UTF-8 std::string and Qt's QString.
#include <QString>
#include <string>
#include <string_view>

#include "text/utf8.hpp"

namespace kestrune {

inline QString to_qstring(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string to_utf8(const QString& s) { return s.toStdString(); }

// An entry's text without white space at either end, as the core takes it.
inline std::string trimmed_utf8(const QString& s) { return std::string(text::trim(to_utf8(s))); }

}  // namespace kestrune
