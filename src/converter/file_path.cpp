#include "converter/file_path.hpp"

#include <QFile>

#ifdef _WIN32

namespace kestrune {

// Windows names files in UTF-16 and the program runs with the UTF-8 code
// page, so every name Qt shows encodes back to the file it came from.
std::string file_system_path(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace kestrune

#else

#include <dirent.h>
#include <sys/stat.h>

#include <QStringList>
#include <memory>

namespace kestrune {
namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The one entry of `folder` that Qt shows as `shown`, or empty.
std::string entry_shown_as(const std::string& folder, const QString& shown) {
    struct Closer {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, Closer> dir(::opendir(folder.empty() ? "." : folder.c_str()));
    if (!dir) return {};
    std::string found;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (QFile::decodeName(entry->d_name) != shown) continue;
        if (!found.empty()) return {};  // two names look alike: which one is not ours to guess
        found = entry->d_name;
    }
    return found;
}

}  // namespace

std::string file_system_path(const QString& path) {
    const std::string encoded = QFile::encodeName(path).toStdString();
    if (!path.contains(QChar(0xFFFD)) || exists(encoded)) return encoded;
    std::string out = path.startsWith(QLatin1Char('/')) ? "/" : "";
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        std::string next = joined(out, QFile::encodeName(part).toStdString());
        if (part.contains(QChar(0xFFFD)) && !exists(next)) {
            const std::string entry = entry_shown_as(out, part);
            if (entry.empty()) return encoded;
            next = joined(out, entry);
        }
        out = std::move(next);
    }
    return out;
}

}  // namespace kestrune

#endif
