/*
 * Turns raw arguments into a start-up decision in steps: marking the program's own arguments,
 * converting those to text, taking out the reset request and classifying the rest. The marks are
 * matched to the arguments by index, so both functions need the same list.
 */
#include "mainwindow/command_line.h"

#include "platform/file_names.h"

std::vector<bool> ArgumentsKeptFromToolkit(const QList<QByteArray> &arguments,
                                           const std::function<bool(const QByteArray &)> &names)
{
    std::vector<bool> kept(size_t(arguments.size()), false);
    bool afterEnd = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The flag is set before the mark is stored, so "-style", "--", "-x" gives false, true,
        // true when `names` recognises none of them.
        afterEnd = afterEnd || arguments.at(i) == EndOfOptionsArgument;
        kept[size_t(i)] = afterEnd || (names && names(arguments.at(i)));
    }
    return kept;
}

QStringList ProgramArguments(const QList<QByteArray> &arguments, const std::vector<bool> &programs)
{
    QStringList result;
    bool endSeen = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // An argument beyond the end of a shorter mark list counts as unmarked.
        if (size_t(i) >= programs.size() || !programs[size_t(i)])
            continue;
        // Only the first "--" is a separator; a later one is passed on as an ordinary argument.
        if (!endSeen && arguments.at(i) == EndOfOptionsArgument) {
            endSeen = true;
            continue;
        }
        result.append(FileNameText(arguments.at(i)));
    }
    return result;
}

TCommandLine ParseCommandLine(const QStringList &arguments)
{
    TCommandLine result;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String(ResetSettingsArgument))
            result.ResetSettings = true;
        else
            result.Arguments.append(argument);
    }
    return result;
}

QString FileExtension(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = fileName.lastIndexOf(QLatin1Char('/'));
    // In "/a.b/plan" the dot is at 2 and the last slash at 5, so there is no extension. Without
    // either, both are -1 and the result is empty too.
    return dot > slash ? fileName.mid(dot) : QString();
}

TCommandLineKind CommandLineKind(const TCommandLine &commandLine)
{
    const QStringList &arguments = commandLine.Arguments;
    if (arguments.isEmpty())
        return TCommandLineKind::None;
    if (arguments.size() > 1)
        return TCommandLineKind::Several;
    const QString &argument = arguments.front();
    if (FileExtension(argument) == QLatin1String(".drpem"))
        return TCommandLineKind::Package;
    if (argument.size() == 3 && argument.startsWith(QLatin1Char('/')))
        return TCommandLineKind::Switch;
    return TCommandLineKind::PlanFile;
}
