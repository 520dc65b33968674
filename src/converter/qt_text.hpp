#pragma once
// The wizard's edge between the core's UTF-8 std::string and Qt's QString.
#include <QLocale>
#include <QString>
#include <cstddef>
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

// 1234567 -> "1,234,567", whatever the user's locale.
inline QString with_thousands(std::size_t n) {
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(static_cast<qulonglong>(n));
}

}  // namespace kestrune
