#pragma once

#include <QString>
#include <QStringList>
#include <qcorotask.h>

class Translations;

// What the arguments of a start ask for.
struct CommandLineRequest {
    enum class Kind { Run, Help, Version, Refuse };
    Kind kind = Kind::Run;
    // The first argument that is neither ours nor the toolkit's (for Refuse).
    QString offending;
};

namespace CommandLine {
// Reads the arguments after the program's name. The toolkit's own options (-platform, -style,
// ...) are left to it; anything else that is not --help or --version refuses the start, even
// next to one of them, so a mistyped option is never silently ignored.
CommandLineRequest read(const QStringList& arguments);

// "tolvane 2.5.0" and a line break.
QString versionLine();
// The usage and the options, in the texts' language; ends with a line break.
QString usage(const Translations& texts, const QString& program);

// Answers a request other than Run without opening a window, from a running event loop: prints in the
// system's language (help and version on standard output, a refusal with the usage on standard error), then
// ends the event loop with the exit code (0, or 2 for a refusal).
QCoro::Task<> answer(CommandLineRequest request, QString program);
} // namespace CommandLine
