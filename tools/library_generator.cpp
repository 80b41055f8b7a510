/** @file library_generator.cpp Makes the shipped library files (track libraries and rolling stock) from
 *  their readable sources at build time, with the program's own reader and writer: kavro_libgen <source>
 *  <library file>. Parts whose class no reader knows yet are left out and listed. */
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "layout/library_writer.h"
#include "layout/plan_reader.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kavro_libgen <source> <library file>\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "kavro_libgen: cannot read %s\n", argv[1]);
        return 1;
    }
    const TLibraryBuild build = BuildLibraryFile(PlanTextLines(in.readAll()), QFileInfo(source).fileName());
    for (const QString &message : build.Messages)
        std::fprintf(stderr, "kavro_libgen: %s: %s\n", argv[1], qPrintable(message));
    if (build.Text.isEmpty()) {
        std::fprintf(stderr, "kavro_libgen: %s: %s\n", argv[1], qPrintable(build.Error));
        return 1;
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(build.Text.toUtf8()) < 0) {
        std::fprintf(stderr, "kavro_libgen: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %d parts", qPrintable(QFileInfo(target).fileName()), build.PartCount);
    if (!build.Skipped.isEmpty())
        std::printf("; left out until their class is read: %s", qPrintable(build.Skipped.join(QStringLiteral(", "))));
    std::printf("\n");
    return 0;
}
