#include "layout/plan_reader.h"

#include "foundation/figure_order.h"
#include "layout/railway_figure_list.h"

#include <QFile>
#include <QFileInfo>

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
#include "layout/plan_file_state.h"
#include "layout/rail_container_lines.h"
#include "layout/railway.h"
#include "platform/crypto.h"
#include "track/flex_path.h"
#include "track/joint_compat.h"
#include "track/straight_rail.h"

namespace PlanReaderImpl {

// A plan or library file larger than this is not read (bytes).
constexpr qint64 MaxPlanFileBytes = qint64(1) << 30;
// The data version from which this program's files on: newer files are refused, files from
// BrokenFileVersion on must end with the end line.
constexpr int32_t NewerDataVersion = 2003;
constexpr int32_t BrokenFileVersion = 931;
// The product word of the newer-version messages that is shown as "OLPH".
const QString ProductWord = QStringLiteral("DRELM");

void ShowError(const QString &text)
{
    ShowMessageEx(text, TMsgDlgType::mtError, mbOKOnly);
}

// The lines of a read: the text, with the lines of library references read next in place of the
// reference line. Expansions are a stack, so that inserting them costs nothing per line.
class TLineSource {
public:
    explicit TLineSource(QStringList lines) { Frames.push_back(TFrame{std::move(lines), 0, QString()}); }

    bool AtEnd()
    {
        while (Frames.size() > 1 && Frames.back().Next >= Frames.back().Lines.size())
            Frames.pop_back();
        return Frames.back().Next >= Frames.back().Lines.size();
    }
    // @pre !AtEnd()
    QString Take()
    {
        TFrame &f = Frames.back();
        return f.Lines.at(f.Next++);
    }
    // The line Take would give next; empty at the end.
    QString Peek()
    {
        if (AtEnd())
            return QString();
        const TFrame &f = Frames.back();
        return f.Lines.at(f.Next);
    }
    int32_t Depth() const { return int32_t(Frames.size()) - 1; }
    bool Expanding(const QString &reference) const
    {
        for (const TFrame &f : Frames)
            if (f.Reference == reference)
                return true;
        return false;
    }
    void Push(QStringList lines, const QString &reference)
    {
        Frames.push_back(TFrame{std::move(lines), 0, reference});
    }
    // Lines left in the whole text, to check counts read from it.
    qsizetype Remaining() const
    {
        qsizetype n = 0;
        for (const TFrame &f : Frames)
            n += f.Lines.size() - f.Next;
        return n;
    }

private:
    struct TFrame {
        QStringList Lines;
        qsizetype Next = 0;
        QString Reference; ///< the library reference the lines came from; empty for the text itself
    };
    std::vector<TFrame> Frames;
};

// The key of a trimmed line: the text before the first "|"; `rest` gets what follows it.
QString CutKey(const QString &line, QString &rest)
{
    const qsizetype bar = line.indexOf(QLatin1Char('|'));
    if (bar < 0) {
        rest.clear();
        return line;
    }
    rest = line.mid(bar + 1);
    return line.left(bar);
}

class TPlanTextReader {
public:
    TPlanTextReader(QStringList lines, const TPlanReadOptions &options, TPlanReadTarget &target)
        : Source(std::move(lines)), Options(options), Target(target), Sep(options.Separator)
    {
    }

    TPlanReadResult Run();

private:
    TLineSource Source;
    const TPlanReadOptions &Options;
    TPlanReadTarget &Target;
    TDecimalSeparator Sep;
    TPlanReadResult Result;

    TRail *Current = nullptr;      // the piece of the last definition line
    TFigure *CurrentFigure = nullptr;
    TRail *ObjDefsHolder = nullptr; // the holder of free accessory definitions
    TRailMetrics Metrics;
    TJunctionPoint Junction;
    TRailAccessory Work;
    bool PartAttributes = false;    // the line came after "RCprop"
    TRailContainerLines Containers; // the compound piece being read
    bool Stop = false;             // a message ended the read early
    bool Done = false;             // an end line ended the loop
    bool EndSeen = false;
    bool RouteLimited = false;     // an AR line named a route its piece does not have
    bool TlesSeen = false;
    bool AfterMarker = false;
    bool BrokenFileWarned = false;
    bool InImage = false;
    QString ImageName;
    QStringList ImageLines;
    bool RefPending = false;
    QString RefCollection, RefKey, RefExtra;

    bool IsPlan() const { return Options.Mode == TPlanReadMode::Plan; }
    bool IsLibrary() const { return Options.Mode == TPlanReadMode::Library; }
    bool IsPaste() const { return Options.Mode == TPlanReadMode::Paste; }

    void Line(const QString &raw);
    void LibraryReference(const QString &line);
    void EndImage();
    void VersionLine(const QString &line);
    void LayerLine(QString rest);
    bool AttributeLine(const QString &key, const QString &rest);
    void LayerOfLine(QString rest);
    void ReadFigure(const QString &raw, const QString &key);
    void RefusedFigure(const QString &message);
    QStringList FigureRecord(const QString &raw, const QString &key, int32_t depth);
    void FinishPiece(std::unique_ptr<TRail> piece);
    void EndOfRead();
};

TPlanReadResult TPlanTextReader::Run()
{
    if (!Options.TrainRunningMode)
        TrainsList.clear();
    Target.Layers = Options.StartLayers;
    if (Target.Layers.empty())
        Target.Layers.push_back(TLayerRec{});
    if (IsLibrary())
        Metrics = Options.LibraryMetrics;
    try {
        while (!Stop && !Done && !Source.AtEnd())
            Line(Source.Take());
        if (Stop)
            Result.EndedEarly = true;
        else
            EndOfRead();
    } catch (const EConvertError &e) {
        Result.Ok = false;
        Result.ConversionError = true;
        Result.Error = e.Message;
        if (!IsPlan())
            ShowError(QStringLiteral("The text holds a value that is not a valid number; reading stopped.\n\n(") +
                      e.Message + QLatin1Char(')'));
    } catch (const EKavroError &e) {
        Result.Ok = false;
        Result.Error = e.Message;
    }
    Result.HeightsRead = Target.HeightsRead;
    return Result;
}

// One line of the text, tested key by key; the first test that matches decides.
void TPlanTextReader::Line(const QString &raw)
{
    QString line = raw.trimmed();
    QString rest;
    QString key = CutKey(line, rest);
    // "RCprop" marks the rest of its line as an attribute of a compound piece's last part.
    PartAttributes = false;
    while (key == QLatin1String("RCprop")) {
        PartAttributes = true;
        line = rest.trimmed();
        key = CutKey(line, rest);
    }
    const QString upperKey = key.toUpper();
    const TRailContainerReadContext rc{Metrics, Junction, Sep, IsLibrary(), RefPending ? RefExtra : QString(),
                                       Result.DataVersion};
    if (PartAttributes && Containers.PartAttribute(key, rest, Current, rc, Work))
        return;

    if (upperKey == QLatin1String("</END>") || upperKey == QLatin1String("<--END-->")) {
        Done = true;
        return;
    }
    if (key.isEmpty() || key.startsWith(QLatin1Char('#'))) {
        if (line == PlanEndLine) {
            EndSeen = true;
            Done = true;
        } else if (line.startsWith(QLatin1String("# CS="))) {
            TrainsList.append(line);
        } else if (line.startsWith(QLatin1String("# -TL-"))) {
            AfterMarker = true;
        }
        return;
    }
    if (key == QLatin1String("TLES=1"))
        TlesSeen = true;
    else if (key == QLatin1String("PREF") && !IsLibrary()) {
        const qsizetype eq = rest.indexOf(QLatin1Char('='));
        ApplyPlanPreferenceText(eq < 0 ? rest : rest.left(eq), eq < 0 ? QString() : rest.mid(eq + 1));
        return;
    } else if (key.startsWith(QLatin1Char('{'))) {
        LibraryReference(line);
        return;
    } else if (InImage) {
        if (upperKey == QLatin1String("</TIMAGE>"))
            EndImage();
        else
            ImageLines.append(line);
        return;
    } else if (key == QLatin1String("TImage")) {
        InImage = true;
        ImageName = ExtractToken(rest, QLatin1Char('|'));
        ImageLines.clear();
        return;
    } else if (key.size() >= 4 && upperKey.startsWith(QLatin1String("LIB"))) {
        ParseLibSleeperWidth(line, LibrarySleeperWidth);
        return;
    } else if (key.size() >= 4 && key.startsWith(QLatin1String("V="))) {
        VersionLine(line);
        return;
    } else if (key == QLatin1String("BI") && !IsLibrary()) {
        TBackgroundRec background;
        background.Width = ReadPlanNumber(ExtractToken(rest, QLatin1Char('|')), Sep);
        background.Height = ReadPlanNumber(ExtractToken(rest, QLatin1Char('|')), Sep);
        background.FileName = ExtractToken(rest, QLatin1Char('|'));
        Target.Background = background;
        return;
    } else if (key == QLatin1String("BB") && !IsLibrary()) {
        Target.Baseboard = StrToPoints(ExtractToken(rest, QLatin1Char('|')));
        return;
    } else if (key == QLatin1String("LID") && !IsLibrary()) {
        LayerLine(rest);
        return;
    } else if (IsAccessoryKey(key) && Current) {
        ReadAccessoryFields(key, rest, Result.DataVersion, Work, Sep);
        AttachAccessory(*Current, key, Work);
        // A flexible road's sections draw copies of the road's accessories.
        if (auto *road = dynamic_cast<TFlexPath *>(Current))
            road->RefreshSegments();
        return;
    } else if (key == QLatin1String("TTrain") || key == QLatin1String("TRailcar")) {
        TrainsList.append(line);
        return;
    } else if (TRailContainerLineResult line = Containers.Line(key, rest, Current, rc); line.Taken) {
        if (!line.Error.isEmpty())
            ShowError(line.Error);
        if (line.NewPiece) {
            Current = nullptr;
            CurrentFigure = nullptr;
        }
        if (line.Complete)
            FinishPiece(std::move(line.Complete));
        return;
    } else if (Current && AttributeLine(key, rest)) {
        return;
    } else if (key == QLatin1String("L#")) {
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
    if (key == QLatin1String("!ObjDefs:")) {
        // One holder per read; a later "!ObjDefs:" line makes it current again.
        if (!ObjDefsHolder) {
            auto holder = std::make_unique<TStraightRail>(QStringLiteral("^FARail"), QString(), Metrics, Junction, 0.0,
                                                          false);
            ObjDefsHolder = holder.get();
            FinishPiece(std::move(holder));
        }
        Current = ObjDefsHolder;
        return;
    }
    if (auto piece = CreatePieceFromDefinition(key, rest, Metrics, Junction, Sep, IsLibrary(),
                                               RefPending ? RefExtra : QString()))
        FinishPiece(std::move(piece));
}

void TPlanTextReader::LibraryReference(const QString &line)
{
    QString inner = line.mid(1);
    if (inner.endsWith(QLatin1Char('}')))
        inner.chop(1);
    RefCollection = ExtractToken(inner, QLatin1Char('/'));
    RefKey = ExtractToken(inner, QLatin1Char('^'));
    RefExtra = inner;
    RefPending = true;
    const QString reference = RefCollection + QLatin1Char('/') + RefKey;

    const QStringList *collection = CacheLibraryFile(RefCollection);
    if (!collection) {
        const QString text = QStringLiteral("The library collection \"%1\" was not found.").arg(RefCollection);
        if (IsLibrary())
            throw EKavroError(text);
        ShowError(text);
        Stop = true;
        return;
    }
    QStringList lines = CollectionValueLines(*collection, RefKey);
    if (lines.isEmpty()) {
        if (IsLibrary())
            return;
        ShowError(QStringLiteral("The library part \"%1\" was not found.").arg(reference));
        Stop = true;
        return;
    }
    // A reference inside its own expansion would never end.
    if (Source.Depth() >= MaxReferenceDepth || Source.Expanding(reference)) {
        const QString text = QStringLiteral("The library reference \"%1\" nests too deeply or refers to itself.").arg(reference);
        if (IsLibrary())
            throw EKavroError(text);
        ShowError(text);
        Stop = true;
        return;
    }
    Source.Push(std::move(lines), reference);
}

void TPlanTextReader::EndImage()
{
    InImage = false;
    const QString name = ImageName.section(QLatin1Char('.'), 0, 0);
    const auto data = DecodeBase64(ImageLines.join(QString()));
    ImageLines.clear();
    const bool jpeg = ImageName.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    if (jpeg && data && !data->isEmpty() && StoreNamedJpeg(name, *data))
        return;
    ShowError(QStringLiteral("Bad file or unknown graphic format.\n\n(") + ImageName + QLatin1Char(')'));
    Stop = true;
}

void TPlanTextReader::VersionLine(const QString &line)
{
    QString version = line.mid(2).section(QLatin1Char(' '), 0, 0);
    const QString shown = version;
    const int32_t a = ReadPlanInteger(ExtractToken(version, QLatin1Char('.')));
    const int32_t b = ReadPlanInteger(ExtractToken(version, QLatin1Char('.')));
    const int32_t c = ReadPlanInteger(ExtractToken(version, QLatin1Char('.')));
    const int64_t data = int64_t(a) * 1000 + int64_t(b) * 100 + c;
    Result.DataVersion = int32_t(std::clamp<int64_t>(data, INT32_MIN, INT32_MAX));
    if (Result.DataVersion < NewerDataVersion)
        return;
    QString text = Translate(IsPlan() ? QStringLiteral("$eNewerFileVersion") : QStringLiteral("$eNewerDataVersion"));
    const qsizetype word = text.indexOf(ProductWord);
    if (word >= 0)
        text.replace(word, ProductWord.size(), QStringLiteral("OLPH"));
    text += QStringLiteral("\n\n");
    if (!Options.FileName.isEmpty())
        text += Options.FileName + QStringLiteral("\n\n");
    ShowError(text + QLatin1Char('(') + shown + QLatin1Char(')'));
    Stop = true;
}

// Layers come in ascending order: an index one past the last adds a layer, a larger one is an error.
void TPlanTextReader::LayerLine(QString rest)
{
    const int32_t index = ReadPlanInteger(ExtractToken(rest, QLatin1Char('|')));
    const int32_t state = ReadPlanInteger(ExtractToken(rest, QLatin1Char('|')));
    const bool captioned = !rest.isEmpty();
    const QString caption = ExtractToken(rest, QLatin1Char('|'));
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
bool TPlanTextReader::AttributeLine(const QString &key, const QString &rest)
{
    if (key == QLatin1String("RM")) {
        ReadMetricsFields(rest, Metrics, Sep);
        Current->SetMetrics(Metrics);
        // A library's RM line affects only its own piece.
        if (IsLibrary())
            Metrics = Options.LibraryMetrics;
    } else if (key == QLatin1String("RC")) {
        Current->SetColor(ReadColorField(rest));
    } else if (key == QLatin1String("RP")) {
        Current->SetPropFlags(ParsePropFlags(rest.section(QLatin1Char('|'), 0, 0)));
    } else if (key == QLatin1String("AR")) {
        if (Options.TrainRunningMode) {
            // A route the piece does not have is set as SetRoute limits it; the plan counts as damaged.
            const int32_t route = ReadPlanInteger(QString(rest).section(QLatin1Char('|'), 0, 0));
            Current->SetRoute(route);
            if (Current->ActiveRoute != route)
                RouteLimited = true;
        }
    } else if (key == QLatin1String("SP")) {
        ReadStartPointFields(rest, Junction, Sep);
        Current->PlaceAt(Junction);
    } else if (key == QLatin1String("IR")) {
        ApplyMirrorFields(rest, *Current);
    } else if (key == QLatin1String("RG")) {
        ApplyGapCodesFields(rest, *Current);
    } else if (key == QLatin1String("RH")) {
        ApplyHeightsFields(rest, *Current, Sep);
        Target.HeightsRead = true;
    } else {
        return false;
    }
    return true;
}

void TPlanTextReader::LayerOfLine(QString rest)
{
    const int32_t layer = ReadPlanInteger(ExtractToken(rest, QLatin1Char('|')));
    if (Current && !CurrentFigure)
        Current->SetLayer(layer);
    else if (CurrentFigure && (IsPlan() || (IsPaste() && Options.KeepLayers)))
        CurrentFigure->SetLayer(layer);
}

void TPlanTextReader::ReadFigure(const QString &raw, const QString &key)
{
    QStringList lines;
    // A record whose counts do not fit the lines after it (or that nests too deeply) is refused alone:
    // the lines it took are left out and the read goes on after them.
    try {
        lines = FigureRecord(raw, key, 0);
    } catch (const EConvertError &) {
        throw;
    } catch (const EKavroError &) {
        RefusedFigure(QString());
        return;
    }
    if (lines.isEmpty())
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

// The lines of one figure record, its class line first: a text label takes the next line, an
// accessory figure its accessory lines up to "&AccDefsEnd" (at the top level) or exactly as many as
// its count says (inside a group), a group as many child records as its count says. Counts must fit
// in the lines that follow. An accessory block that is not closed yields nothing.
QStringList TPlanTextReader::FigureRecord(const QString &raw, const QString &key, int32_t depth)
{
    QStringList lines{raw};
    QString rest;
    if (key == QLatin1String("TFigText2D")) {
        if (!Source.AtEnd())
            lines.append(Source.Take());
    } else if (key == QLatin1String("TFigAcc")) {
        CutKey(raw.trimmed(), rest);
        if (depth > 0) {
            // A figure that stands for a library part holds its reference instead of its lines.
            if (Source.Peek().trimmed().startsWith(QLatin1Char('{'))) {
                for (int i = 0; i < 2 && !Source.AtEnd(); ++i)
                    lines.append(Source.Take());
                return lines;
            }
            const int32_t count = ReadPlanInteger(ExtractToken(rest, QLatin1Char('|')));
            if (count < 0 || count + 1 > Source.Remaining())
                throw EKavroError(QStringLiteral("Wrong accessory figure count (%1)").arg(count));
            for (int32_t i = 0; i <= count; ++i)
                lines.append(Source.Take());
            return lines;
        }
        while (!Source.AtEnd()) {
            QString nextRest;
            const QString nextKey = CutKey(Source.Peek().trimmed(), nextRest);
            if (nextKey.startsWith(QLatin1String("&AccDefsEnd"))) {
                lines.append(Source.Take());
                return lines;
            }
            if (!IsAccessoryKey(nextKey) && !nextKey.startsWith(QLatin1Char('{')))
                break;
            lines.append(Source.Take());
        }
        return {};
    } else if (key == QLatin1String("TFigGroup")) {
        if (depth >= MaxFigureGroupDepth)
            throw EKavroError(QStringLiteral("Figure groups nest too deeply"));
        CutKey(raw.trimmed(), rest);
        for (int i = 0; i < 3; ++i)
            ExtractToken(rest, QLatin1Char('|'));
        const int32_t count = ReadPlanInteger(ExtractToken(rest, QLatin1Char('|')));
        if (count < 0 || count > Source.Remaining())
            throw EKavroError(QStringLiteral("Wrong figure group count (%1)").arg(count));
        for (int32_t i = 0; i < count; ++i) {
            const QString child = Source.Take();
            QString childRest;
            const QString childKey = CutKey(child.trimmed(), childRest);
            if (!IsFigureKey(childKey))
                throw EKavroError(QStringLiteral("Wrong figure group record"));
            const QStringList childLines = FigureRecord(child, childKey, depth + 1);
            if (childLines.isEmpty())
                throw EKavroError(QStringLiteral("Wrong figure group record"));
            lines += childLines;
        }
    }
    return lines;
}

// A figure record that was refused is left out; the rest of the plan reads on. The broken-file
// warning is shown once per read.
void TPlanTextReader::RefusedFigure(const QString &message)
{
    if (!message.isEmpty()) {
        ShowMessageEx(message, TMsgDlgType::mtWarning, mbOKOnly);
    } else if (!BrokenFileWarned) {
        BrokenFileWarned = true;
        ShowMessageEx(Translate(QStringLiteral("$wBrokenFile")), TMsgDlgType::mtWarning, mbOKOnly);
    }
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
    Current = piece.get();
    Target.Pieces.push_back(std::move(piece));
}

void TPlanTextReader::EndOfRead()
{
    if (IsPlan() && ((Result.DataVersion >= BrokenFileVersion && !EndSeen) || RouteLimited) && !BrokenFileWarned)
        ShowMessageEx(Translate(QStringLiteral("$wBrokenFile")), TMsgDlgType::mtWarning, mbOKOnly);
    // Plans of the older format (no "TLES=1") get their figures re-ordered once they are in the plan.
    FiguresReordered = false;
    Result.OlderFormat = IsPlan() && !TlesSeen;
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
            ShowError(Translate(QStringLiteral("$eEmptyFile")));
            result.EndedEarly = true;
            return result;
        }
        if (lines.first().trimmed() != PlanFileHeader) {
            ShowError(QStringLiteral("Wrong file header."));
            result.EndedEarly = true;
            return result;
        }
    }
    for (const QString &line : lines)
        if (line.trimmed() == PlanBodyMarker) {
            DecipherPlanBody(lines, true);
            break;
        }
    TPlanTextReader reader(std::move(lines), options, target);
    return reader.Run();
}

TPlanReadResult ReadPlanFile(const QString &fileName, const TPlanReadOptions &options, TPlanReadTarget &target)
{
    QStringList lines;
    const bool library = options.Mode == TPlanReadMode::Library;
    if (!library || fileName.endsWith(QLatin1String(".lib"), Qt::CaseInsensitive)) {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly) && file.size() <= PlanReaderImpl::MaxPlanFileBytes)
            lines = PlanTextLines(file.readAll());
    }
    TPlanReadOptions named = options;
    if (named.FileName.isEmpty())
        named.FileName = fileName;
    return ReadPlanLines(std::move(lines), named, target);
}

namespace PlanReaderImpl {

// A plan read from a file starts from one layer and no background picture; its lines extend them.
void ClearPlanForRead(TRailway &plan)
{
    plan.Clear();
    plan.ResetLayers(1);
    if (!plan.Background().FileName.isEmpty())
        plan.SetBackground(TBackgroundRec{}, false);
    plan.ClearUndo();
    plan.PushUndo();
    ResetPlanPreferencesForNewPlan();
}

// Hands what a read made to the plan: pieces, figures (below the track layer until the marker), the
// baseboard, the layers and the background picture.
void AdoptRead(TRailway &plan, TPlanReadTarget &target, bool paste)
{
    // One append for all pieces: the free ends are counted once, not once per piece.
    plan.AppendRails(std::move(target.Pieces));
    target.Pieces.clear();
    for (TReadFigure &figure : target.Figures)
        plan.AddFigure(std::move(figure.Figure), false, figure.AboveTracks);
    target.Figures.clear();
    if (target.Baseboard) {
        plan.Baseboard.SetPoints(*target.Baseboard);
        if (paste)
            plan.Baseboard.Selected = 1;
    }
    if (target.LayersRead)
        plan.SetLayers(target.Layers, target.ActiveLayer);
    if (target.Background)
        plan.SetBackground(*target.Background, false, true);
}

} // namespace PlanReaderImpl

TPlanReadResult LoadPlanFromFile(TRailway &plan, const QString &fileName, bool trainRunningMode)
{
    using namespace PlanReaderImpl;
    TPlanReadOptions options;
    options.FileName = fileName;
    options.TrainRunningMode = trainRunningMode;
    ClearPlanForRead(plan);
    TPlanReadTarget target;
    TPlanReadResult result = ReadPlanFile(fileName, options, target);
    if (result.ConversionError) {
        ClearPlanForRead(plan);
        target = TPlanReadTarget();
        options.Separator = TDecimalSeparator::Comma;
        result = ReadPlanFile(fileName, options, target);
        if (!result.Ok) {
            ClearPlanForRead(plan);
            ShowError(QStringLiteral("Wrong file format."));
            return result;
        }
    } else if (!result.Ok) {
        ShowError(result.Error);
    }
    AdoptRead(plan, target, false);
    if (result.OlderFormat) {
        TRailwayFigureList figures(plan);
        RaiseTextAndAccessories(figures);
    }
    plan.ReplaceLastUndo();
    plan.SetHeightsFollowJoints(true);
    // Pieces that were saved linked may not fit together; an opened plan warns about no pair.
    plan.PairCheckList = QStringList{PairCheckOff};
    plan.ReconnectAll(true);
    plan.SetHeightsFollowJoints(false);
    plan.SetCurrentFreePointIndex(-1);
    return result;
}

TPlanReadResult PastePlanText(TRailway &plan, bool keepLayers, bool trainRunningMode)
{
    TPlanReadOptions options;
    options.Mode = TPlanReadMode::Paste;
    options.TrainRunningMode = trainRunningMode;
    options.KeepLayers = keepLayers;
    options.ActiveLayer = plan.ActiveLayer();
    options.StartLayers = plan.Layers();
    TPlanReadTarget target;
    TPlanReadResult result = ReadPlanLines(PlanTextLines(plan.PlanText.toUtf8()), options, target);
    PlanReaderImpl::AdoptRead(plan, target, true);
    return result;
}
