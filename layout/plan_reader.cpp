#include "layout/plan_reader.h"

#include "foundation/figure_order.h"
#include "layout/railway_figure_list.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "figures/baseboard.h"
#include "foundation/geometry.h"
#include "foundation/library_routines.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "layout/figure_records_reader.h"
#include "layout/kept_figure_record.h"
#include "layout/library_collections.h"
#include "layout/named_pictures.h"
#include "layout/piece_definitions.h"
#include "layout/plan_envelope.h"
#include "layout/kept_trains.h"
#include "layout/plan_file_state.h"
#include "layout/plan_text.h"
#include "layout/plan_writer.h"
#include "layout/rail_container_lines.h"
#include "layout/railway.h"
#include "platform/crypto.h"
#include "platform/file_reading.h"
#include "track/curved_rail.h"
#include "track/flex_path.h"
#include "track/flex_rail.h"
#include "track/joint_compat.h"
#include "track/straight_rail.h"

namespace PlanReaderImpl {

// A file's name as a message shows it: a name may hold line breaks, bidirectional controls or blank
// fillers that would make the message say something else; they show as "?". A whole path fits.
QString ShownFileName(const QString &fileName)
{
    return ShownFileText(QDir::toNativeSeparators(fileName), MaxShownPathLength);
}

// A message about a whole file says which file it is about, after two line breaks as the newer-version
// message does; a text without a file (the clipboard) is said as it is.
QString NamingFile(const QString &text, const QString &fileName)
{
    return fileName.isEmpty() ? text : text + QStringLiteral("\n\n") + ShownFileName(fileName);
}

// The data version from which this program's files on: newer files are refused, files from
// BrokenFileVersion on must end with the end line.
constexpr int32_t NewerDataVersion = 2003;
constexpr int32_t BrokenFileVersion = 931;
// The product word of the newer-version messages: the version meant is this program's, so a language
// file that still names another product shows this program's name in its place.
const QString ProductWord = QStringLiteral("DRELM");

// A message of the read, kept in order for the caller to show once the read is over.
void AddMessage(std::vector<TCommandMessage> &messages, const QString &text, TMsgDlgType type)
{
    messages.push_back(TCommandMessage{text, type, mbOKOnly});
}

void AddError(std::vector<TCommandMessage> &messages, const QString &text)
{
    AddMessage(messages, text, TMsgDlgType::mtError);
}

const QByteArray &EndLineBytes()
{
    static const QByteArray bytes = PlanEndLine.toUtf8();
    return bytes;
}

// How far the check value of pieces read back may lie from the value written with them. A section of
// flexible track is written with its length and radius rounded to 3 decimals and its angle to 4, so
// such a piece's length comes back a little off; everything else comes back to the last digits.
double CheckValueTolerance(const std::vector<std::unique_ptr<TRail>> &pieces, double stored)
{
    constexpr double DegToRad = M_PI / 180.0;
    double tolerance = 1e-9 * std::max(1.0, std::fabs(stored));
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto *flex = dynamic_cast<const TFlexRail *>(pieces[i].get());
        if (!flex)
            continue;
        double lengthError = 0;
        for (const auto &section : flex->Sections) {
            if (const auto *curve = dynamic_cast<const TCurvedRail *>(section.get()))
                lengthError += (5e-4 * curve->Angle + std::fabs(curve->Radius) * 5e-5) * DegToRad;
            else
                lengthError += 5e-4;
        }
        // The term of the piece at position k (from 1) counts its length / 5 × k / 10.
        tolerance += 2 * lengthError / 5 * double(i + 1) / 10;
    }
    return tolerance;
}

// Whether the check value of the pieces read agrees with the value the file stored with them. The
// pieces are looked at again only when the values differ by more than the least tolerance, which only
// sections of flexible track widen.
bool CheckValueAgrees(const std::vector<std::unique_ptr<TRail>> &pieces, double value, double stored)
{
    if (!std::isfinite(value))
        return false;
    const double difference = std::fabs(value - stored);
    return difference <= 1e-9 * std::max(1.0, std::fabs(stored)) ||
           difference <= CheckValueTolerance(pieces, stored);
}

// The lines of a read, as UTF-8 views: the text, with the lines of library references read next in
// place of the reference line. Expansions are a stack of frames, so that inserting them costs nothing
// per line. A frame is either text split into lines as it is read (the plan body, no line list is
// ever made) or a list of lines given whole. Lines handed out stay valid while their frame is on the
// stack; frames are dropped only by AtEnd, between lines.
class TLineSource {
public:
    // Lines of UTF-8 text from an offset on.
    void PushText(QByteArray text, qsizetype from, const QString &reference)
    {
        TFrame &f = Frames.emplace_back();
        f.Text = std::move(text);
        f.Lines = TPlanLineCursor(f.Text, from);
        f.Reference = reference;
    }
    // The given lines, each as it stands.
    void PushLines(const QStringList &lines, const QString &reference)
    {
        TFrame &f = Frames.emplace_back();
        f.Listed = true;
        f.Spans.reserve(size_t(lines.size()));
        for (const QString &line : lines) {
            const QByteArray bytes = line.toUtf8();
            f.Spans.push_back({f.Text.size(), bytes.size()});
            f.Text += bytes;
        }
        f.Left = qsizetype(f.Spans.size());
        f.Reference = reference;
    }

    // Drops the expansions that have no line left; then whether the text has none either.
    bool AtEnd()
    {
        while (Frames.size() > 1 && Frames.back().AtEnd())
            Frames.pop_back();
        return Frames.empty() || Frames.back().AtEnd();
    }
    // The next line of the frame on top. @pre !AtEnd()
    QByteArrayView Take() { return Frames.back().Take(); }
    // The next line of the frame on top, never of the frame below it; false at its end.
    bool TakeInFrame(QByteArrayView &line)
    {
        if (FrameAtEnd())
            return false;
        line = Frames.back().Take();
        return true;
    }
    bool FrameAtEnd() const { return Frames.empty() || Frames.back().AtEnd(); }
    // The line TakeInFrame would give next; empty at the frame's end.
    QByteArrayView PeekInFrame() const { return FrameAtEnd() ? QByteArrayView() : Frames.back().Peek(); }
    // Lines left in the frame on top, to check counts read from it.
    qsizetype FrameRemaining() { return Frames.empty() ? 0 : Frames.back().Remaining(); }

    int32_t Depth() const { return int32_t(Frames.size()) - 1; }
    bool Expanding(const QString &reference) const
    {
        for (const TFrame &f : Frames)
            if (f.Reference == reference)
                return true;
        return false;
    }

private:
    struct TFrame {
        QByteArray Text;                 ///< UTF-8; the lines are views into it
        TPlanLineCursor Lines;           ///< text frames: the lines not yet read
        bool Listed = false;             ///< a frame of given lines
        std::vector<std::pair<qsizetype, qsizetype>> Spans; ///< listed frames: offset and size of each line
        size_t NextSpan = 0;
        qsizetype Left = -1;             ///< lines left; counted when first asked for
        QString Reference;               ///< the library reference the lines came from; empty for the text itself

        bool AtEnd() const { return Listed ? NextSpan >= Spans.size() : Lines.AtEnd(); }
        QByteArrayView Take()
        {
            if (Left > 0)
                --Left;
            if (!Listed)
                return Lines.Next();
            const auto [at, size] = Spans[NextSpan++];
            return QByteArrayView(Text).sliced(at, size);
        }
        QByteArrayView Peek() const
        {
            if (!Listed)
                return Lines.Peek();
            const auto [at, size] = Spans[NextSpan];
            return QByteArrayView(Text).sliced(at, size);
        }
        qsizetype Remaining()
        {
            if (Left < 0)
                Left = Lines.CountLeft();
            return Left;
        }
    };
    std::vector<TFrame> Frames;
};

// Whether QString::toUpper of the key may start with "LIB": only an "l" or "L" upper-cases to "L" in
// ASCII, and a key starting with any other ASCII byte is ruled out before its letters are mapped.
bool MayStartWithLib(QByteArrayView key)
{
    if (key.isEmpty())
        return false;
    const uint8_t first = uint8_t(key.front());
    return first >= 0x80 || first == 'l' || first == 'L';
}

// The key of a trimmed line: the text before the first "|"; `rest` gets what follows it.
QByteArrayView CutKey(QByteArrayView line, QByteArrayView &rest)
{
    const void *found = line.isEmpty() ? nullptr : std::memchr(line.data(), '|', size_t(line.size()));
    if (!found) {
        rest = QByteArrayView();
        return line;
    }
    const qsizetype bar = qsizetype(static_cast<const char *>(found) - line.data());
    rest = line.sliced(bar + 1);
    return line.first(bar);
}

class TPlanTextReader {
public:
    TPlanTextReader(const TPlanReadOptions &options, TPlanReadTarget &target)
        : Options(options), Target(target), Sep(options.Separator)
    {
    }

    TLineSource Source;
    bool Enciphered = false; ///< the text came from an enciphered body: its check value is held to it
    TPlanReadResult Run();

private:
    const TPlanReadOptions &Options;
    TPlanReadTarget &Target;
    TDecimalSeparator Sep;
    TPlanReadResult Result;

    void NoteError(const QString &text) { AddError(Result.Messages, text); }
    void NoteWarning(const QString &text) { AddMessage(Result.Messages, text, TMsgDlgType::mtWarning); }

    TRail *Current = nullptr;      // the piece of the last definition line
    TFigure *CurrentFigure = nullptr;
    TRail *ObjDefsHolder = nullptr; // the holder of free accessory definitions
    TRailMetrics Metrics;
    TJunctionPoint Junction;
    TRailAccessory Work;
    TPlanTextPool Texts;
    QByteArray LastMetricsText;     // the last RM line read and the record it gave
    TRailMetrics LastMetrics;
    bool HaveLastMetrics = false;
    bool PartAttributes = false;    // the line came after "RCprop"
    TRailContainerLines Containers; // the compound piece being read
    bool Stop = false;             // a message ended the read early
    bool Done = false;             // an end line ended the loop
    bool Broken = false;           // the text ended inside a record
    bool EndSeen = false;
    bool RouteLimited = false;     // an AR line named a route its piece does not have
    std::optional<double> StoredCheckValue; // the first "# CS=" line's value (plan mode)
    bool CheckLineSeen = false;
    // The check value of the pieces read, summed in plan order as each piece is done with (while it is
    // still in the caches): the first CheckTermsTaken pieces are in CheckSum. A piece already summed
    // that lines change again (the holder of free accessory definitions made current anew) makes the
    // sum stale; it is then taken over all pieces at the end.
    double CheckSum = 0;
    size_t CheckTermsTaken = 0;
    bool CheckSumStale = false;
    bool TlesSeen = false;
    bool AfterMarker = false;
    bool BrokenFileWarned = false;
    QStringList DamagedLines;       // piece lines left out because they do not read back as read
    int32_t DamagedCount = 0;
    bool InImage = false;
    QString ImageName;
    QByteArray ImageText;
    bool RefPending = false;
    int32_t RefDepth = 0;           // the depth of the pending reference's lines
    QString RefCollection, RefKey;
    QByteArray RefExtraBytes;       // the reference's text after "^"

    bool IsPlan() const { return Options.Mode == TPlanReadMode::Plan; }
    bool IsLibrary() const { return Options.Mode == TPlanReadMode::Library; }
    bool IsPaste() const { return Options.Mode == TPlanReadMode::Paste; }

    void Line(QByteArrayView raw);
    void LibraryReference(QByteArrayView line);
    void EndImage();
    void VersionLine(QByteArrayView line);
    void LayerLine(QByteArrayView rest);
    bool AttributeLine(QByteArrayView key, QByteArrayView rest);
    void LayerOfLine(QByteArrayView rest);
    void ReadFigure(QByteArrayView raw, QByteArrayView key);
    bool FigureRecord(QByteArrayView raw, QByteArrayView key, int32_t depth, TFigureRecordLines &lines);
    void RefusedFigure(const QString &message);
    void DamagedLine(QByteArrayView line);
    QString BrokenFileWarning() const;
    bool ShortFrame();
    void FinishPiece(std::unique_ptr<TRail> piece);
    void EndOfRead();
    void TakeCheckTerms(); // adds the terms of the pieces not yet in CheckSum
    void TakeFreeJoints(const TRail &piece);
    double CheckValueRead(); // the check value of all pieces read
};

TPlanReadResult TPlanTextReader::Run()
{
    Target.Layers = Options.StartLayers;
    if (Target.Layers.empty())
        Target.Layers.push_back(TLayerRec{});
    if (IsLibrary())
        Metrics = Options.LibraryMetrics;
    try {
        while (!Stop && !Done && !Source.AtEnd()) {
            // A pending reference names the piece its own lines make; once they are read it names none.
            if (RefPending && Source.Depth() < RefDepth)
                RefPending = false;
            Line(Source.Take());
        }
        if (Stop)
            Result.EndedEarly = true;
        else
            EndOfRead();
    } catch (const EConvertError &e) {
        Result.Ok = false;
        Result.ConversionError = true;
        Result.Error = e.Message;
        if (!IsPlan())
            NoteError(QStringLiteral("The text holds a value that is not a valid number; reading stopped.\n\n(") +
                      e.Message + QLatin1Char(')'));
    } catch (const EKavroError &e) {
        Result.Ok = false;
        Result.Error = e.Message;
    }
    Result.HeightsRead = Target.HeightsRead;
    return Result;
}

// One line of the text, tested key by key; the first test that matches decides.
void TPlanTextReader::Line(QByteArrayView raw)
{
    QByteArrayView line = TrimmedPlanText(raw);
    QByteArrayView rest;
    QByteArrayView key = CutKey(line, rest);
    // "RCprop" marks the rest of its line as an attribute of a compound piece's last part.
    PartAttributes = false;
    while (PlanTextIs(key, "RCprop")) {
        PartAttributes = true;
        line = TrimmedPlanText(rest);
        key = CutKey(line, rest);
    }
    const TRailContainerReadContext rc{Metrics, Junction, Sep, IsLibrary(),
                                       RefPending ? QByteArrayView(RefExtraBytes) : QByteArrayView(),
                                       Result.DataVersion, &Texts};
    if (PartAttributes && Containers.PartAttribute(key, rest, Current, rc, Work))
        return;

    // Both end keys start with "<", which no other letter upper-cases to: the full test runs only then.
    if (key.startsWith('<') && (PlanKeyEqualsUpper(key, QLatin1StringView("</END>")) ||
                                PlanKeyEqualsUpper(key, QLatin1StringView("<--END-->")))) {
        Done = true;
        return;
    }
    if (key.isEmpty() || key.startsWith('#')) {
        if (line == EndLineBytes()) {
            EndSeen = true;
            Done = true;
        } else if (PlanTextStarts(line, "# CS=")) {
            Target.TrainLines.Append(line);
            // The first check line is the plan's own; a later one stands before trains kept behind the
            // check value they were saved with.
            bool ok = false;
            const double stored = line.sliced(5).toByteArray().trimmed().toDouble(&ok);
            if (!CheckLineSeen && ok && std::isfinite(stored))
                StoredCheckValue = stored;
            CheckLineSeen = true;
        } else if (PlanTextStarts(line, "# LO=")) {
            Target.TrainLines.Append(line); // the locomotives' order, kept with the train lines
        } else if (PlanTextStarts(line, "# -TL-")) {
            AfterMarker = true;
        } else if (PlanTextStarts(line, "#@") && !Target.Stamp) {
            Target.Stamp = PlanString(line);
        }
        return;
    }
    if (PlanTextIs(key, "TLES=1"))
        TlesSeen = true;
    else if (PlanTextIs(key, "PREF") && !IsLibrary()) {
        const qsizetype eq = rest.indexOf('=');
        ApplyPlanPreferenceText(Target.Preferences, PlanString(eq < 0 ? rest : rest.first(eq)),
                                eq < 0 ? QString() : PlanString(rest.sliced(eq + 1)));
        return;
    } else if (key.startsWith('{')) {
        LibraryReference(line);
        return;
    } else if (InImage) {
        if (PlanKeyEqualsUpper(key, QLatin1StringView("</TIMAGE>")))
            EndImage();
        else
            ImageText += line;
        return;
    } else if (PlanTextIs(key, "TImage")) {
        InImage = true;
        ImageName = PlanString(CutPlanField(rest, '|'));
        ImageText.clear();
        return;
    } else if (MayStartWithLib(key) && PlanKeyStartsWithUpper(key, QLatin1StringView("LIB")) &&
               PlanTextUtf16Size(key) >= 4) {
        if (double width = 0; ParseLibSleeperWidth(PlanString(line), width))
            Target.LibrarySleeperWidth = width;
        return;
    } else if (PlanTextStarts(key, "V=") && PlanTextUtf16Size(key) >= 4) {
        VersionLine(line);
        return;
    } else if (PlanTextIs(key, "BI") && !IsLibrary()) {
        TBackgroundRec background;
        background.Width = ReadPlanNumber(CutPlanField(rest, '|'), Sep);
        background.Height = ReadPlanNumber(CutPlanField(rest, '|'), Sep);
        // A name of blanks names no picture (the writers leave such a line out).
        background.FileName = PlanString(TrimmedPlanText(CutPlanField(rest, '|')));
        Target.Background = background;
        return;
    } else if (PlanTextIs(key, "BB") && !IsLibrary()) {
        Target.Baseboard = BaseboardPointsFromText(CutPlanField(rest, '|'));
        return;
    } else if (PlanTextIs(key, "LID") && !IsLibrary()) {
        LayerLine(rest);
        return;
    } else if (Current && IsAccessoryKey(key)) {
        ReadAccessoryFields(key, rest, Result.DataVersion, Work, Sep);
        AttachAccessory(*Current, key, Work);
        // A flexible road's sections draw copies of the road's accessories.
        if (auto *road = dynamic_cast<TFlexPath *>(Current))
            road->RefreshSegments();
        return;
    } else if (PlanTextIs(key, "TTrain") || PlanTextIs(key, "TRailcar")) {
        Target.TrainLines.Append(line);
        return;
    } else if (TRailContainerLineResult line = Containers.Line(key, rest, Current, rc); line.Taken) {
        if (!line.Error.isEmpty())
            NoteError(line.Error);
        if (line.NewPiece) {
            Current = nullptr;
            CurrentFigure = nullptr;
        }
        if (line.Complete)
            FinishPiece(std::move(line.Complete));
        return;
    } else if (Current && AttributeLine(key, rest)) {
        return;
    } else if (PlanTextIs(key, "L#")) {
        LayerOfLine(rest);
        return;
    }

    CurrentFigure = nullptr;
    if (IsFigureKey(key)) {
        ReadFigure(raw, key);
        return;
    }
    Current = nullptr;
    Junction.Z = 0;
    Junction.GapCode = 0;
    if (PlanTextIs(key, "!ObjDefs:")) {
        // One holder per read; a later "!ObjDefs:" line makes it current again.
        if (!ObjDefsHolder) {
            auto holder = std::make_unique<TStraightRail>(QStringLiteral("^FARail"), QString(), Metrics, Junction, 0.0,
                                                          false);
            ObjDefsHolder = holder.get();
            FinishPiece(std::move(holder));
        }
        if (!Target.Pieces.empty() && Target.Pieces.back().get() != ObjDefsHolder) {
            CheckSumStale = true;
            Target.FreeJoints = TReadFreeJoints();
        }
        Current = ObjDefsHolder;
        return;
    }
    QString damage;
    auto piece = CreatePieceFromDefinition(key, rest, Metrics, Junction, Sep, IsLibrary(), &Texts,
                                           RefPending ? QByteArrayView(RefExtraBytes) : QByteArrayView(), &damage);
    if (!damage.isEmpty()) {
        // Its attribute lines reach no piece; the line is named in the warning at the end.
        DamagedLine(line);
        return;
    }
    if (piece) {
        // A piece takes the route its "AR" line says. Without the line it keeps the route its definition
        // line set (a turntable's bridge lies at its start joint), but while trains run it takes route 0:
        // the writer leaves the line out only where the route is both. A copy carries the routes only
        // while trains run.
        if (Options.TrainRunningMode && piece->ActiveRoute != 0)
            piece->SetRoute(0);
        FinishPiece(std::move(piece));
    }
}

void TPlanTextReader::LibraryReference(QByteArrayView line)
{
    QByteArrayView inner = line.sliced(1);
    if (inner.endsWith('}'))
        inner.chop(1);
    RefCollection = PlanString(CutPlanField(inner, '/'));
    RefKey = PlanString(CutPlanField(inner, '^'));
    RefExtraBytes = inner.toByteArray();
    RefPending = true;
    const QString reference = RefCollection + QLatin1Char('/') + RefKey;

    const QStringList *collection = CacheLibraryFile(RefCollection);
    if (!collection) {
        const QString text = QStringLiteral("The library collection \"%1\" was not found.").arg(ShownFileText(RefCollection));
        if (IsLibrary())
            throw EKavroError(text);
        NoteError(text);
        Stop = true;
        return;
    }
    const QStringList lines = CollectionValueLines(*collection, RefKey);
    if (lines.isEmpty()) {
        // A skipped reference makes no piece, so it names none: a later piece that took its name
        // would be written as this reference and be lost when the text is read again.
        RefPending = false;
        if (IsLibrary())
            return;
        NoteError(QStringLiteral("The library part \"%1\" was not found.").arg(ShownFileText(reference)));
        Stop = true;
        return;
    }
    // A reference inside its own expansion would never end.
    if (Source.Depth() >= MaxReferenceDepth || Source.Expanding(reference)) {
        const QString text = QStringLiteral("The library reference \"%1\" nests too deeply or refers to itself.").arg(ShownFileText(reference));
        if (IsLibrary())
            throw EKavroError(text);
        NoteError(text);
        Stop = true;
        return;
    }
    Source.PushLines(lines, reference);
    RefDepth = Source.Depth();
}

void TPlanTextReader::EndImage()
{
    InImage = false;
    const QString name = ImageName.section(QLatin1Char('.'), 0, 0);
    const auto data = DecodeBase64Bytes(ImageText);
    ImageText.clear();
    const bool jpeg = ImageName.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    if (jpeg && data && !data->isEmpty() && StoreNamedJpeg(name, *data))
        return;
    NoteError(QStringLiteral("Bad file or unknown graphic format.\n\n(") + ImageName + QLatin1Char(')'));
    Stop = true;
}

void TPlanTextReader::VersionLine(QByteArrayView line)
{
    QByteArrayView version = line.sliced(2);
    version = CutPlanField(version, ' ');
    const QString shown = PlanString(version);
    const int32_t a = ReadPlanInteger(CutPlanField(version, '.'));
    const int32_t b = ReadPlanInteger(CutPlanField(version, '.'));
    const int32_t c = ReadPlanInteger(CutPlanField(version, '.'));
    const int64_t data = int64_t(a) * 1000 + int64_t(b) * 100 + c;
    Result.DataVersion = int32_t(std::clamp<int64_t>(data, INT32_MIN, INT32_MAX));
    if (Result.DataVersion < NewerDataVersion)
        return;
    QString text = Translate(IsPlan() ? QStringLiteral("$eNewerFileVersion") : QStringLiteral("$eNewerDataVersion"));
    const qsizetype word = text.indexOf(ProductWord);
    if (word >= 0)
        text.replace(word, ProductWord.size(), QStringLiteral("Kavroplan"));
    text += QStringLiteral("\n\n");
    if (!Options.FileName.isEmpty())
        text += ShownFileName(Options.FileName) + QStringLiteral("\n\n");
    NoteError(text + QLatin1Char('(') + shown + QLatin1Char(')'));
    Result.Refused = true;
    Stop = true;
}

// Layers come in ascending order: an index one past the last adds a layer, a larger one is an error.
void TPlanTextReader::LayerLine(QByteArrayView rest)
{
    const int32_t index = ReadPlanInteger(CutPlanField(rest, '|'));
    // A "|" after the state brings the layer's own name, an empty one too: the writer writes "|" and
    // the caption for every named layer.
    const bool captioned = rest.indexOf('|') >= 0;
    const int32_t state = ReadPlanInteger(CutPlanField(rest, '|'));
    const QString caption = PlanString(CutPlanField(rest, '|'));
    if (index < 0)
        return;
    if (index > int32_t(Target.Layers.size()))
        throw EKavroError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // A layer the line adds starts unchecked and unset, as the layers window adds it.
    if (index == int32_t(Target.Layers.size()))
        Target.Layers.push_back(TLayerRec{QString(), false, false, TLayerState::Unset});
    TLayerRec &layer = Target.Layers[size_t(index)];
    // State 2 marks the active layer, which is checked and shown; 0 and 1 set the check mark. The
    // state itself is kept as read, so that an unset layer (−1) is written back unset.
    if (state == 2)
        Target.ActiveLayer = index;
    if (state == 0 || state == 1 || state == 2)
        layer.Visible = state != 0;
    layer.State = state == 2 ? TLayerState::Shown : state;
    if (captioned) {
        layer.Caption = caption;
        layer.Named = true;
    }
    Target.LayersRead = true;
}

// The attribute lines of the current piece; false when the key is none of them.
bool TPlanTextReader::AttributeLine(QByteArrayView key, QByteArrayView rest)
{
    if (PlanTextIs(key, "RM")) {
        // Pieces of one library carry the same RM line: read once, it gives every piece the same record.
        if (HaveLastMetrics && rest == LastMetricsText) {
            // Only a library read sets the record back after each RM line; otherwise it still holds
            // what the same line gave last time.
            if (IsLibrary())
                Metrics = LastMetrics;
        } else {
            HaveLastMetrics = false;
            ReadMetricsFields(rest, Metrics, Sep);
            LastMetricsText = rest.toByteArray();
            LastMetrics = Metrics;
            HaveLastMetrics = true;
        }
        Containers.ApplyMetrics(*Current, Metrics);
        // A library's RM line affects only its own piece.
        if (IsLibrary())
            Metrics = Options.LibraryMetrics;
    } else if (PlanTextIs(key, "RC")) {
        Current->SetColor(ReadColorField(rest));
    } else if (PlanTextIs(key, "RP")) {
        Current->SetPropFlags(ParsePropFlags(PlanString(CutPlanField(rest, '|'))));
    } else if (PlanTextIs(key, "AR")) {
        // A route the piece does not have is set as SetRoute limits it; the plan counts as damaged.
        const int32_t route = ReadPlanInteger(CutPlanField(rest, '|'));
        Current->SetRoute(route);
        if (Current->ActiveRoute != route)
            RouteLimited = true;
    } else if (PlanTextIs(key, "SP")) {
        ReadStartPointFields(rest, Junction, Sep);
        Current->PlaceAt(Junction);
    } else if (PlanTextIs(key, "IR")) {
        ApplyMirrorFields(PlanString(rest), *Current);
    } else if (PlanTextIs(key, "RG")) {
        ApplyGapCodesFields(rest, *Current);
    } else if (PlanTextIs(key, "RH")) {
        ApplyHeightsFields(rest, *Current, Sep);
        // Heights read turn the track-heights display on, whatever the text is: the caller that shows a
        // plan (the opening, the paste) switches it.
        Target.HeightsRead = true;
    } else {
        return false;
    }
    return true;
}

void TPlanTextReader::LayerOfLine(QByteArrayView rest)
{
    const int32_t layer = ReadPlanInteger(CutPlanField(rest, '|'));
    if (Current && !CurrentFigure)
        Current->SetLayer(layer);
    else if (CurrentFigure && (IsPlan() || (IsPaste() && Options.KeepLayers)))
        CurrentFigure->SetLayer(layer);
}

void TPlanTextReader::ReadFigure(QByteArrayView raw, QByteArrayView key)
{
    // Views into the frame the record came from, which stays while the record is read.
    TFigureRecordLines lines;
    // A record whose counts do not fit the lines after it (or that nests too deeply) is refused alone:
    // the lines it took are left out and the read goes on after them. A record cut off by the end of
    // its frame ends the read as a broken file.
    try {
        if (!FigureRecord(raw, key, 0, lines))
            return;
    } catch (const EConvertError &) {
        throw;
    } catch (const EKavroError &) {
        RefusedFigure(QString());
        return;
    }
    if (lines.empty())
        return;
    TFigureRecordResult read = ReadFigureRecord(lines, TFigureRecordOptions{Sep, Result.DataVersion});
    if (!read.Figure) {
        RefusedFigure(read.Message);
        return;
    }
    std::unique_ptr<TFigure> figure = std::move(read.Figure);
    if (IsPaste()) {
        figure->SetSelected(true);
        if (!Options.KeepLayers)
            figure->SetLayer(Options.ActiveLayer);
    }
    CurrentFigure = figure.get();
    Target.Figures.push_back(TReadFigure{std::move(figure), AfterMarker});
}

// A record needs more lines than its frame has left: the text was cut off inside it. The record is
// dropped and the read ends as a broken file, keeping what came before.
bool TPlanTextReader::ShortFrame()
{
    Broken = true;
    Done = true;
    return false;
}

// The lines of one figure record, its class line first: a text label takes the next line, an
// accessory figure its accessory lines up to "&AccDefsEnd" (at the top level) or exactly as many as
// its count says (inside a group), a group as many child records as its count says. Every member is
// taken from the record's own frame. Before each member the members still to come are checked against
// the lines left (counts in 64 bits): a frame with no line left is a text cut off inside the record
// (false); a count that runs past the lines that do follow is a damaged record (an error). An
// accessory block that is not closed yields no lines.
bool TPlanTextReader::FigureRecord(QByteArrayView raw, QByteArrayView key, int32_t depth, TFigureRecordLines &lines)
{
    lines.push_back(raw);
    QByteArrayView rest;
    if (PlanTextIs(key, "TFigText2D")) {
        QByteArrayView label;
        if (!Source.TakeInFrame(label))
            return ShortFrame();
        lines.push_back(label);
    } else if (PlanTextIs(key, "TFigAcc")) {
        CutKey(TrimmedPlanText(raw), rest);
        if (depth > 0) {
            // A figure that stands for a library part holds its reference instead of its lines.
            if (TrimmedPlanText(Source.PeekInFrame()).startsWith('{')) {
                QByteArrayView member;
                for (int i = 0; i < 2 && Source.TakeInFrame(member); ++i)
                    lines.push_back(member);
                return true;
            }
            const int32_t count = ReadPlanInteger(CutPlanField(rest, '|'));
            const int64_t needed = int64_t(count) + 1;
            if (count >= 0 && Source.FrameAtEnd())
                return ShortFrame();
            if (count < 0 || needed > Source.FrameRemaining())
                throw EKavroError(QStringLiteral("Wrong accessory figure count (%1)").arg(count));
            QByteArrayView member;
            for (int64_t i = 0; i < needed && Source.TakeInFrame(member); ++i)
                lines.push_back(member);
            return true;
        }
        while (!Source.FrameAtEnd()) {
            QByteArrayView nextRest;
            const QByteArrayView nextKey = CutKey(TrimmedPlanText(Source.PeekInFrame()), nextRest);
            QByteArrayView member;
            if (PlanTextStarts(nextKey, "&AccDefsEnd")) {
                Source.TakeInFrame(member);
                lines.push_back(member);
                return true;
            }
            if (!IsAccessoryKey(nextKey) && !nextKey.startsWith('{'))
                break;
            Source.TakeInFrame(member);
            lines.push_back(member);
        }
        lines.clear();
    } else if (PlanTextIs(key, "TFigGroup")) {
        if (depth >= MaxFigureGroupDepth)
            throw EKavroError(QStringLiteral("Figure groups nest too deeply"));
        CutKey(TrimmedPlanText(raw), rest);
        for (int i = 0; i < 3; ++i)
            CutPlanField(rest, '|');
        const int32_t count = ReadPlanInteger(CutPlanField(rest, '|'));
        if (count < 0)
            throw EKavroError(QStringLiteral("Wrong figure group count (%1)").arg(count));
        for (int64_t left = count; left > 0; --left) {
            if (Source.FrameAtEnd())
                return ShortFrame();
            if (left > Source.FrameRemaining())
                throw EKavroError(QStringLiteral("Wrong figure group count (%1)").arg(count));
            QByteArrayView child;
            Source.TakeInFrame(child);
            QByteArrayView childRest;
            const QByteArrayView childKey = CutKey(TrimmedPlanText(child), childRest);
            if (!IsFigureKey(childKey))
                throw EKavroError(QStringLiteral("Wrong figure group record"));
            TFigureRecordLines childLines;
            if (!FigureRecord(child, childKey, depth + 1, childLines))
                return false;
            if (childLines.empty())
                throw EKavroError(QStringLiteral("Wrong figure group record"));
            lines.insert(lines.end(), childLines.begin(), childLines.end());
        }
    }
    return true;
}

// A figure record that was refused is left out; the rest of the plan reads on. The broken-file
// warning is given once per read.
void TPlanTextReader::RefusedFigure(const QString &message)
{
    if (!message.isEmpty()) {
        NoteWarning(message);
    } else if (!BrokenFileWarned) {
        BrokenFileWarned = true;
        NoteWarning(NamingFile(Translate(QStringLiteral("$wBrokenFile")), Options.FileName));
    }
}

// A piece line that was left out as damaged. The first few are kept, shortened, to be named.
void TPlanTextReader::DamagedLine(QByteArrayView line)
{
    constexpr int32_t NamedLines = 5;
    constexpr qsizetype NamedLength = 80;
    if (++DamagedCount > NamedLines)
        return;
    // A line of a damaged file may hold anything: characters that would move or hide the warning's text
    // are shown as "?".
    DamagedLines.append(ShownFileText(PlanString(line.first(std::min(line.size(), NamedLength * 4))), NamedLength));
}

// The broken-file warning, naming the damaged piece lines that were left out.
QString TPlanTextReader::BrokenFileWarning() const
{
    QString text = NamingFile(Translate(QStringLiteral("$wBrokenFile")), Options.FileName);
    if (DamagedLines.isEmpty())
        return text;
    text += QStringLiteral("\n\n") + DamagedLines.join(QLatin1Char('\n'));
    if (DamagedCount > DamagedLines.size())
        text += QStringLiteral("\n(+%1)").arg(DamagedCount - DamagedLines.size());
    return text;
}

void TPlanTextReader::FinishPiece(std::unique_ptr<TRail> piece)
{
    if (IsLibrary() && Options.LibraryMaskedCenterRail)
        piece->SetPropFlags(piece->PropFlags | TRailProp::BCR);
    if (IsPaste()) {
        piece->SetSelected(true);
        piece->SetLayer(Options.ActiveLayer);
    }
    if (RefPending) {
        piece->LibraryRef = RefCollection + QLatin1Char('/') + RefKey;
        RefPending = false;
    }
    TakeCheckTerms();
    Current = piece.get();
    Target.Pieces.push_back(std::move(piece));
}

void TPlanTextReader::TakeCheckTerms()
{
    // Only a plan's check value is ever compared.
    if (!IsPlan())
        return;
    for (; CheckTermsTaken < Target.Pieces.size(); ++CheckTermsTaken) {
        const TRail &piece = *Target.Pieces[CheckTermsTaken];
        CheckSum += TrackCheckTerm(piece, CheckTermsTaken);
        // Taken here, while the piece is still in the caches, so that the plan need not walk them all again.
        if (!CheckSumStale)
            TakeFreeJoints(piece);
    }
}

void TPlanTextReader::TakeFreeJoints(const TRail &piece)
{
    int32_t count = 0;
    for (int32_t k = 0; k < piece.JointCount(); ++k) {
        const TJunctionPoint &j = piece.Joints[size_t(k)];
        if (j.Neighbour)
            continue;
        Target.FreeJoints.Places.push_back(TFreeJointPlace{j.X, j.Y, j.Z, j.Direction, k});
        ++count;
    }
    Target.FreeJoints.PerPiece.push_back(count);
    // An opened plan is relinked without pair checks.
    Target.FreeJoints.Facts.push_back(PieceLinkFacts(piece, false));
}

double TPlanTextReader::CheckValueRead()
{
    if (CheckSumStale) {
        std::vector<const TRail *> read;
        read.reserve(Target.Pieces.size());
        for (const auto &piece : Target.Pieces)
            read.push_back(piece.get());
        return TrackCheckValue(read);
    }
    TakeCheckTerms();
    return CheckSum;
}

void TPlanTextReader::EndOfRead()
{
    // An enciphered plan whose pieces do not add up to its check value was changed on its way: a changed
    // letter can drop a whole record without leaving anything that does not read. A plain text is its
    // writer's own and is read as it stands.
    if (IsPlan())
        Result.CheckValue = CheckValueRead();
    const bool checkFails = IsPlan() && Enciphered && Result.DataVersion >= BrokenFileVersion && StoredCheckValue &&
                            !CheckValueAgrees(Target.Pieces, Result.CheckValue, *StoredCheckValue);
    // Damaged piece lines are named even when a refused figure already brought the warning.
    if ((IsPlan() && (Broken || (Result.DataVersion >= BrokenFileVersion && !EndSeen) || RouteLimited || checkFails) &&
         !BrokenFileWarned) ||
        DamagedCount > 0)
        NoteWarning(BrokenFileWarning());
    // Plans of the older format (no "TLES=1") get their figures re-ordered once they are in the plan.
    FiguresReordered = false;
    Result.OlderFormat = IsPlan() && !TlesSeen;
}

// A plan text made ready for reading: UTF-8, deciphered when it is enciphered, its lines from Start.
struct TPreparedText {
    QByteArray Text;
    qsizetype Start = 0;
    bool Refused = false; ///< plan mode: empty, or no header (its message is in Messages)
    bool Enciphered = false; ///< the body was enciphered (the program's own files)
    std::vector<TCommandMessage> Messages; ///< why it was refused
};

// The checks and the envelope step of a read, on the text's bytes.
TPreparedText PrepareText(QByteArray bytes, const TPlanReadOptions &options)
{
    TPreparedText prepared;
    prepared.Text = PlanTextAsUtf8(std::move(bytes));
    if (options.Mode == TPlanReadMode::Plan) {
        TPlanLineCursor lines(prepared.Text);
        if (lines.AtEnd()) {
            AddError(prepared.Messages, NamingFile(Translate(QStringLiteral("$eEmptyFile")), options.FileName));
            prepared.Refused = true;
            return prepared;
        }
        if (TrimmedPlanText(lines.Next()) != PlanFileHeader.toUtf8()) {
            AddError(prepared.Messages, NamingFile(QStringLiteral("Wrong file header."), options.FileName));
            prepared.Refused = true;
            return prepared;
        }
    }
    if (HasPlanBodyMarker(prepared.Text))
        prepared.Enciphered = DecipherPlanText(prepared.Text, prepared.Start, true);
    return prepared;
}

TPlanReadResult ReadPrepared(const TPreparedText &prepared, const TPlanReadOptions &options, TPlanReadTarget &target)
{
    if (prepared.Refused) {
        TPlanReadResult result;
        result.EndedEarly = true;
        result.Refused = true;
        result.Messages = prepared.Messages;
        return result;
    }
    TPlanTextReader reader(options, target);
    reader.Enciphered = prepared.Enciphered;
    if (options.Mode == TPlanReadMode::Plan) {
        // Room for the pieces a text of this size may hold (a piece line takes more than a hundred
        // bytes), so that the lists are not copied as they grow; what is not used is never touched.
        constexpr qsizetype BytesPerPiece = 96, MostPieces = qsizetype(1) << 18;
        const size_t room = size_t(std::min((prepared.Text.size() - prepared.Start) / BytesPerPiece, MostPieces));
        target.Pieces.reserve(room);
        target.FreeJoints.PerPiece.reserve(room);
        target.FreeJoints.Facts.reserve(room);
        target.FreeJoints.Places.reserve(2 * room);
    }
    // Shared, not copied: a second read with "," reads the same bytes.
    reader.Source.PushText(prepared.Text, prepared.Start, QString());
    return reader.Run();
}

TPlanReadResult LoadPreparedPlan(TRailway &plan, TPreparedText prepared, const QString &fileName, bool trainRunningMode);

// A file that cannot be read reads as empty; its reason is given to the caller.
QByteArray ReadFileBytes(const QString &fileName, const TPlanReadOptions &options, QString *reason = nullptr)
{
    const bool library = options.Mode == TPlanReadMode::Library;
    if (library && !fileName.endsWith(QLatin1String(".lib"), Qt::CaseInsensitive) &&
        !fileName.endsWith(QLatin1String(".rsl"), Qt::CaseInsensitive))
        return QByteArray();
    TFileReadResult read = ReadRegularFile(fileName, MaxPlanFileBytes);
    if (!read.Ok() && reason)
        *reason = QStringLiteral("Cannot open file \"%1\". %2").arg(ShownFileName(fileName), read.Error);
    return std::move(read.Bytes);
}

} // namespace PlanReaderImpl

QStringList PlanTextLines(const QByteArray &bytes)
{
    return SplitPlanLines(DecodePlanText(bytes));
}

TPlanReadResult ReadPlanLines(QStringList lines, const TPlanReadOptions &options, TPlanReadTarget &target)
{
    using namespace PlanReaderImpl;
    if (options.Mode == TPlanReadMode::Plan) {
        TPlanReadResult result;
        if (lines.isEmpty()) {
            AddError(result.Messages, NamingFile(Translate(QStringLiteral("$eEmptyFile")), options.FileName));
            result.EndedEarly = true;
            return result;
        }
        if (TrimmedPlanString(lines.first()) != PlanFileHeader) {
            AddError(result.Messages, NamingFile(QStringLiteral("Wrong file header."), options.FileName));
            result.EndedEarly = true;
            return result;
        }
    }
    bool enciphered = false;
    for (const QString &line : lines)
        if (TrimmedPlanString(line) == PlanBodyMarker) {
            enciphered = DecipherPlanBody(lines, true);
            break;
        }
    TPlanTextReader reader(options, target);
    reader.Enciphered = enciphered;
    reader.Source.PushLines(lines, QString());
    return reader.Run();
}

TPlanReadResult ReadPlanBytes(QByteArray bytes, const TPlanReadOptions &options, TPlanReadTarget &target)
{
    using namespace PlanReaderImpl;
    return ReadPrepared(PrepareText(std::move(bytes), options), options, target);
}

TPlanReadResult ReadPlanFile(const QString &fileName, const TPlanReadOptions &options, TPlanReadTarget &target)
{
    TPlanReadOptions named = options;
    if (named.FileName.isEmpty())
        named.FileName = fileName;
    return ReadPlanBytes(PlanReaderImpl::ReadFileBytes(fileName, options), named, target);
}

namespace PlanReaderImpl {

// A plan read from a file starts from one layer and no background picture; its lines extend them. The
// emptied plan stores no undo step: the plan read becomes the first one once it is linked, and the
// window hears of nothing in between.
void ClearPlanForRead(TRailway &plan)
{
    // The history goes first, so that a snapshot of the previous plan that deferred its copies is not
    // made to take them only to be freed.
    plan.ClearUndo();
    plan.Clear();
    plan.ResetLayers(1);
    if (!plan.Background().FileName.isEmpty())
        plan.SetBackground(TBackgroundRec{});
    plan.SetPreferences(NewPlanPreferences());
    plan.ClearUndo();
}

// The start of a plan read's target: the preferences a new plan takes, which the "PREF|" lines change;
// in train-running mode the train lines read go after those the plan kept.
TPlanReadTarget PlanReadTarget(const TKeptTrainLines &kept)
{
    TPlanReadTarget target;
    target.Preferences = NewPlanPreferences();
    target.TrainLines = kept;
    return target;
}

// Hands what a read made to the plan: pieces, figures (below the track layer until the marker), the
// baseboard, the layers and the background picture.
void AdoptRead(TRailway &plan, TPlanReadTarget &target, bool paste)
{
    // One append for all pieces: the free ends are counted once, not once per piece.
    if (target.FreeJoints.PerPiece.size() == target.Pieces.size())
        plan.AppendRails(std::move(target.Pieces), target.FreeJoints.PerPiece);
    else
        plan.AppendRails(std::move(target.Pieces));
    target.Pieces.clear();
    for (TReadFigure &figure : target.Figures)
        plan.AddFigure(std::move(figure.Figure), figure.AboveTracks);
    target.Figures.clear();
    if (target.Baseboard) {
        plan.SetBaseboardPoints(*target.Baseboard);
        if (paste)
            plan.SelectBaseboard(true);
    }
    if (target.LayersRead)
        plan.SetLayers(target.Layers, target.ActiveLayer);
    if (target.Background)
        plan.SetBackground(*target.Background, true);
    if (target.LibrarySleeperWidth)
        plan.SetLibrarySleeperWidth(*target.LibrarySleeperWidth);
    // A pasted text's preferences, train lines and stamp are not the plan's: only an opened plan takes them.
    if (!paste) {
        plan.SetPreferences(target.Preferences);
        // The trains are tied to the pieces they stand on while the lines fit the track just read, so
        // that they follow the track through its edits.
        TieKeptTrains(target.TrainLines, plan);
        plan.SetKeptTrainLines(std::move(target.TrainLines));
        if (target.Stamp)
            plan.SetSaveStamp(*target.Stamp);
    }
}

} // namespace PlanReaderImpl

TPlanReadResult LoadPlanFromFile(TRailway &plan, const QString &fileName, bool trainRunningMode)
{
    using namespace PlanReaderImpl;
    QString reason;
    QByteArray bytes = ReadFileBytes(fileName, TPlanReadOptions(), &reason);
    if (reason.isEmpty())
        return LoadPlanFromBytes(plan, std::move(bytes), fileName, trainRunningMode);
    // A file that cannot be read is said so with its reason, not taken for an empty one.
    TPreparedText refused;
    refused.Refused = true;
    AddError(refused.Messages, reason);
    TPlanReadResult result = LoadPreparedPlan(plan, std::move(refused), fileName, trainRunningMode);
    result.Error = reason;
    return result;
}

TPlanReadResult LoadPlanFromBytes(TRailway &plan, QByteArray bytes, const QString &fileName, bool trainRunningMode)
{
    TPlanReadOptions options;
    options.FileName = fileName;
    // The text is deciphered once; a second read with "," reads the same text.
    return PlanReaderImpl::LoadPreparedPlan(plan, PlanReaderImpl::PrepareText(std::move(bytes), options), fileName,
                                            trainRunningMode);
}

namespace PlanReaderImpl {

TPlanReadResult LoadPreparedPlan(TRailway &plan, TPreparedText prepared, const QString &fileName, bool trainRunningMode)
{
    TPlanReadOptions options;
    options.FileName = fileName;
    options.TrainRunningMode = trainRunningMode;
    const TKeptTrainLines kept = trainRunningMode ? plan.KeptTrainLines() : TKeptTrainLines();
    // The file is read whole before the plan is touched: a file that is refused as a whole (no plan, a
    // newer version, numbers that convert with neither separator) leaves the open plan as it was.
    TPlanReadTarget target = PlanReadTarget(kept);
    TPlanReadResult result = ReadPrepared(prepared, options, target);
    if (result.ConversionError) {
        target = PlanReadTarget(kept);
        options.Separator = TDecimalSeparator::Comma;
        // What the first read had to say comes first: the second read's messages follow it.
        std::vector<TCommandMessage> messages = std::move(result.Messages);
        result = ReadPrepared(prepared, options, target);
        messages.insert(messages.end(), std::make_move_iterator(result.Messages.begin()),
                        std::make_move_iterator(result.Messages.end()));
        result.Messages = std::move(messages);
        if (!result.Ok) {
            AddError(result.Messages, QStringLiteral("Wrong file format."));
            result.Refused = true;
            return result;
        }
    } else if (!result.Ok) {
        AddError(result.Messages, result.Error);
    }
    if (result.Refused)
        return result;
    ClearPlanForRead(plan);
    prepared = TPreparedText();
    AdoptRead(plan, target, false);
    if (result.OlderFormat) {
        TRailwayFigureList figures(plan);
        RaiseTextAndAccessories(figures);
    }
    // Pieces that were saved linked may not fit together; an opened plan warns about no pair. The
    // heights and supports read stay as read while the pieces link.
    plan.PairChecksOff = true;
    plan.RelinkOpenedPlan(target.FreeJoints);
    plan.SetCurrentFreePointIndex(-1);
    // The linked plan, with no active free end, is the first undo step; its pieces are copied when
    // something first changes. Storing it tells the window of the opened plan, once and complete.
    plan.ReplaceLastUndoDeferringPieces();
    return result;
}

} // namespace PlanReaderImpl

TPlanReadResult PastePlanText(TRailway &plan, bool keepLayers, bool trainRunningMode)
{
    TPlanReadOptions options;
    options.Mode = TPlanReadMode::Paste;
    options.TrainRunningMode = trainRunningMode;
    options.KeepLayers = keepLayers;
    options.ActiveLayer = plan.ActiveLayer();
    options.StartLayers = plan.Layers();
    TPlanReadTarget target;
    TPlanReadResult result = ReadPlanBytes(plan.PlanText.toUtf8(), options, target);
    // The whole text is read before the plan is touched: a paste that fails leaves it as it was.
    if (!result.Ok || result.EndedEarly)
        return result;
    plan.SetStartPointShown(0);
    plan.DeselectAll();
    PlanReaderImpl::AdoptRead(plan, target, true);
    return result;
}
