#include "mainwindow/command_line.h"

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
