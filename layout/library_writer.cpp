/*
 * Turns the lines of a library source into the text of a library file. The source is split into
 * header lines and part records, the plan reader builds pieces from the records it knows, and each
 * piece is then written out anew, so the output is generated from the pieces and not copied from
 * the source. The metrics must be worked out from the header first: they are handed to the reader
 * and later decide which parts need a metrics line of their own. When a build fails, its error is
 * set and its text stays empty.
 */
#include "layout/library_writer.h"

#include <QRegularExpression>

#include "foundation/library_routines.h"
#include "layout/library_model.h"
#include "layout/piece_definitions.h"
#include "layout/piece_records.h"
#include "layout/plan_reader.h"
#include "layout/track_libraries.h"
#include "track/rail_file_lines.h"

namespace LibraryWriterImpl {

const QString CrLf = QStringLiteral("\r\n");

// Only the first three letters count, in either case. The line must already be trimmed, as leading
// blanks would hide them.
bool IsHeaderLine(const QString &line)
{
    return line.left(3).toUpper() == QLatin1String("LIB");
}

bool IsHolderLine(const QString &line)
{
    return line.trimmed() == QLatin1String("!ObjDefs:");
}

// A part record of the source: its definition line and the indented lines after it.
struct TSourceRecord {
    // The definition line up to its first "|"; it decides whether the record is passed to the
    // reader.
    QString Key;
    QStringList Lines;
};

} // namespace LibraryWriterImpl

QString LibraryPartText(const TRail &part, const TRailMetrics &libraryMetrics)
{
    using namespace LibraryWriterImpl;
    const QString indent = QStringLiteral("  ");
    // Library parts name textures of the program's own; no picture goes into a library file. Vehicle parts
    // keep their moving parts and scale list.
    TPlanWriteState state;
    state.VehicleTags = true;
    QString text;
    // The holder of accessory objects has no definition line; its groups are written under the
    // "!ObjDefs:" heading instead.
    if (part.Name == QLatin1String("^FARail")) {
        text = QStringLiteral("!ObjDefs:") + CrLf + WriteAccessories(part, 2, -1, state);
    } else {
        text = part.DefinitionText();
        // A part without a definition leaves nothing in the file, not even the blank line that
        // ends the others.
        if (text.isEmpty())
            return text;
        for (const QString &line : {WriteHeightsLine(part), WriteGapCodesLine(part)})
            if (!line.isEmpty())
                text += indent + line + CrLf;
        // Written only where the part departs from the library's metrics.
        if (!(part.Metrics == libraryMetrics))
            text += indent + WriteMetricsLine(part) + CrLf;
        text += WritePieceAttributeLines(part, false, false, IsExtendablePiece(part), state);
    }
    return text + CrLf;
}

// Other lines, such as an opening comment, are ignored. The scale is set last, so the header's
// file scale replaces whatever LibraryMetrics put there.
TRailMetrics LibraryMetricsOfHeader(const QStringList &lines)
{
    TLibrary library;
    for (const QString &line : lines)
        if (LibraryWriterImpl::IsHeaderLine(line))
            ParseLibraryHeaderKey(line, library);
    TRailMetrics metrics = LibraryMetrics(library);
    metrics.Scale = library.FileScale;
    return metrics;
}

TLibraryBuild BuildLibraryFile(const QStringList &sourceLines, const QString &sourceName)
{
    using namespace LibraryWriterImpl;
    TLibraryBuild build;
    QStringList header;
    std::vector<TSourceRecord> records;
    for (const QString &raw : sourceLines) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // Has to be read from the raw line, because trimming removes the indent that ties a line
        // to the record above it.
        const bool indented = raw.startsWith(QLatin1Char(' ')) || raw.startsWith(QLatin1Char('\t'));
        if (!indented && IsHeaderLine(line)) {
            // Header lines are collected wherever they stand, so one found after some parts still
            // ends up at the top of the file.
            header.append(line);
        } else if (!indented && line.startsWith(QLatin1Char('#'))) {
            // The source's opening comment stays in the file; later comments only order the source.
            if (records.empty() && header.filter(QRegularExpression(QStringLiteral("^[Ll][Ii][Bb]"))).isEmpty())
                header.append(line);
        } else if (!indented) {
            records.push_back(TSourceRecord{line.section(QLatin1Char('|'), 0, 0), {line}});
        } else if (!line.startsWith(QLatin1Char('#'))) {
            if (records.empty()) {
                build.Error = QStringLiteral("An indented line comes before the first part: ") + line;
                return build;
            }
            records.back().Lines.append(line);
        }
    }

    // Only records a reader knows go to the reader: the lines of any other would land on the part before.
    QStringList readable = header;
    readable.append(QStringLiteral("V=") + GetVersionText());
    // An unknown record is dropped with all its indented lines, but the build goes on. "Abc|X1|5"
    // is reported as "Abc X1".
    for (const TSourceRecord &record : records) {
        if (IsPieceDefinitionKey(record.Key) || IsHolderLine(record.Key))
            readable += record.Lines;
        else
            build.Skipped.append(record.Key + QLatin1Char(' ') + record.Lines.first().section(QLatin1Char('|'), 1, 1));
    }
    const TRailMetrics metrics = LibraryMetricsOfHeader(header);
    TPlanReadOptions options;
    options.Mode = TPlanReadMode::Library;
    options.LibraryMetrics = metrics;
    options.FileName = sourceName;
    TPlanReadTarget target;
    const TPlanReadResult result = ReadPlanLines(readable, options, target);
    // Copied before the result is tested, so a failed build still carries the reader's messages.
    for (const TCommandMessage &message : result.Messages)
        build.Messages.append(message.Text);
    // A read that ended early counts as a failure even when it reports Ok, so a library with only
    // part of its pieces is not produced.
    if (!result.Ok || result.EndedEarly) {
        build.Error = result.Error.isEmpty() ? QStringLiteral("The source ended early.") : result.Error;
        return build;
    }

    QString text = QStringLiteral("# Made from ") + sourceName + QStringLiteral(" by the library generator; edit the source.") + CrLf;
    for (const QString &line : header)
        text += line + CrLf;
    text += QStringLiteral("V=") + GetVersionText() + CrLf + CrLf;
    for (const std::unique_ptr<TRail> &part : target.Pieces) {
        text += LibraryPartText(*part, metrics);
        // The holder counts once for each accessory group: three track parts and a holder with
        // five groups make 8.
        build.PartCount += part->Name == QLatin1String("^FARail") ? part->AccessoryGroupCount() : 1;
    }
    build.Text = text;
    return build;
}
