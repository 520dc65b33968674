#pragma once
// The wizard's command line: kestrune-converter [FILE].
#include <QStringList>

namespace kestrune {

class ConverterApp;

// --help and --version print and end the program; a FILE is loaded into
// `window` as a file dropped on it would be.
void apply_command_line(ConverterApp& window, const QStringList& arguments);

}  // namespace kestrune
