/*
 * Lets Qt's parser handle the arguments, which itself ends the process on help, version or an
 * unknown option, then passes the first positional argument to the window. With no argument the
 * window stays on the page it opened with.
 */
#include "converter/command_line.hpp"

#include <QCommandLineParser>
#include <QFileInfo>

#include "converter/converter_app.hpp"

namespace kestrune {

void apply_command_line(ConverterApp& window, const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Turns an equipment register export into the inventory master workbook."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("The register to load at start."),
                                 QStringLiteral("[FILE]"));
    parser.process(arguments);
    const QStringList files = parser.positionalArguments();
    // Made absolute here, so the stored path does not depend on the working directory.
    if (!files.isEmpty()) window.load_file(QFileInfo(files.front()).absoluteFilePath());
}

}  // namespace kestrune
