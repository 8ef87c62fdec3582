/*
 * Sorts the command line into run, help, version or refuse, and prints the matching answer. read()
 * only inspects the arguments and returns a request; answer() takes such a request, writes its
 * text and ends the event loop with an exit code. Options meant for the toolkit are recognised
 * only so that they are not refused. answer() is a coroutine because the usage text waits for
 * translations.
 */
#include "core/utils/command_line.h"

#include "core/utils/app_version.h"
#include "i18n/language_tables.h"
#include "i18n/system_language.h"
#include "i18n/translations.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
const QString kHelp = QStringLiteral("--help");
const QString kHelpShort = QStringLiteral("-h");
const QString kVersion = QStringLiteral("--version");
const QString kVersionShort = QStringLiteral("-v");

// The options Qt and its X11 platform take out of the arguments themselves, written with one
// dash (Qt accepts two as well). Those in the first list take the next argument as their value.
const QStringList& toolkitOptionsWithValue() {
    // An option that takes a value belongs here and not among the flags, or read() would judge the
    // value as an argument of its own and refuse it.
    static const QStringList options{QStringLiteral("-platform"),
                                     QStringLiteral("-platformpluginpath"),
                                     QStringLiteral("-platformtheme"),
                                     QStringLiteral("-plugin"),
                                     QStringLiteral("-qwindowgeometry"),
                                     QStringLiteral("-qwindowicon"),
                                     QStringLiteral("-qwindowtitle"),
                                     QStringLiteral("-session"),
                                     QStringLiteral("-style"),
                                     QStringLiteral("-stylesheet"),
                                     QStringLiteral("-display"),
                                     QStringLiteral("-geometry"),
                                     QStringLiteral("-title"),
                                     QStringLiteral("-icon"),
                                     QStringLiteral("-name"),
                                     QStringLiteral("-visual")};
    return options;
}

const QStringList& toolkitFlags() {
    static const QStringList flags{QStringLiteral("-reverse"), QStringLiteral("-widgetcount"),
                                   QStringLiteral("-nograb"), QStringLiteral("-dograb"),
                                   QStringLiteral("-testability")};
    return flags;
}

// "--reverse" reads as "-reverse".
QString oneDash(const QString& argument) {
    // Only one dash is dropped, so "---style" becomes "--style" and matches nothing in the lists.
    return argument.startsWith(QStringLiteral("--")) ? argument.mid(1) : argument;
}

// Only the style options also take their value attached ("-style=fusion").
bool isToolkitOptionWithAttachedValue(const QString& name) {
    return name.startsWith(QStringLiteral("-style=")) || name.startsWith(QStringLiteral("-stylesheet="));
}

void print(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Flushed at once, so the text is out before the process goes on to end.
    std::fflush(stream);
}
} // namespace

CommandLineRequest CommandLine::read(const QStringList& arguments) {
    CommandLineRequest request;
    // Starts at index 0, so the list must come without the program's own name, which would be
    // refused like any other plain word.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const QString name = oneDash(argument);
        // Compared as typed, not through oneDash(): "-help" is not taken for "--help" and ends as
        // a refusal.
        if (argument == kHelp || argument == kHelpShort) {
            // The first of help and version wins, so "-v -h" answers with the version. The loop
            // still goes on, since a later unknown argument turns the request into a refusal.
            if (request.kind == CommandLineRequest::Kind::Run)
                request.kind = CommandLineRequest::Kind::Help;
        } else if (argument == kVersion || argument == kVersionShort) {
            if (request.kind == CommandLineRequest::Kind::Run)
                request.kind = CommandLineRequest::Kind::Version;
        } else if (argument.startsWith(QLatin1Char('-')) && toolkitOptionsWithValue().contains(name)) {
            // The value is skipped unread, so in "-style -h" the "-h" does not ask for help. If
            // the option comes last, the index just runs past the end and the loop stops.
            ++i; // its value
        } else if (!(argument.startsWith(QLatin1Char('-')) &&
                     (toolkitFlags().contains(name) || isToolkitOptionWithAttachedValue(name)))) {
            // Words without a leading dash land here too. The first such argument ends the
            // reading, overrides an earlier help or version, and is kept as typed for the message.
            return {CommandLineRequest::Kind::Refuse, argument};
        }
    }
    return request;
}

QString CommandLine::versionLine() {
    return QStringLiteral("tolvane %1\n").arg(appVersion());
}

QString CommandLine::usage(const Translations& texts, const QString& program) {
    // Both option columns are padded to 17 characters, so the translated descriptions start at the
    // same place.
    return texts.commandLineUsage(program) + QLatin1Char('\n') + QLatin1Char('\n') +
           texts.commandLineOptions() + QLatin1Char('\n') + QStringLiteral("  -h, --help     ") +
           texts.commandLineHelpOption() + QLatin1Char('\n') + QStringLiteral("  -v, --version  ") +
           texts.commandLineVersionOption() + QLatin1Char('\n');
}

// Both parameters are taken by value, as the coroutine may be suspended while the caller's own
// objects go away.
QCoro::Task<> CommandLine::answer(CommandLineRequest request, QString program) {
    int code = 0;
    if (request.kind == CommandLineRequest::Kind::Version) {
        // The version line has no translated text, so it is printed without loading any language.
        print(stdout, versionLine());
    } else {
        std::shared_ptr<const Translations> texts;
        try {
            texts = co_await buildTranslations(systemInterfaceLocale());
        } catch (...) {
            // The answer must come in some language, or the process would never end.
            texts = buildTranslationsSync(AppLocale::en);
        }
        if (request.kind == CommandLineRequest::Kind::Refuse) {
            print(stderr, texts->commandLineUnknownOption(request.offending) + QLatin1Char('\n') +
                              usage(*texts, program));
            // Help and version leave the code at 0, so a calling script can tell a refusal from an
            // answer.
            code = 2;
        } else {
            print(stdout, usage(*texts, program));
        }
    }
    // exit() only ends an event loop that is already running, and the version path gets here
    // without waiting, so answer() has to be started from inside the loop.
    QCoreApplication::exit(code);
}
