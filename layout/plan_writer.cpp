#include "layout/plan_writer.h"

#include <algorithm>
#include <string>
#include <typeinfo>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "foundation/geometry.h"
#include "foundation/library_routines.h"
#include "foundation/message_box.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "layout/named_pictures.h"
#include "layout/piece_definitions.h"
#include "layout/piece_records.h"
#include "layout/plan_envelope.h"
#include "layout/kept_train_pieces.h"
#include "layout/kept_trains.h"
#include "layout/plan_file_state.h"
#include "layout/plan_text.h"
#include "layout/railway.h"
#include "platform/check.h"
#include "platform/file_names.h"
#include "platform/file_writing.h"
#include "track/rail_file_lines.h"

namespace PlanWriterImpl {

const QString CrLf = QStringLiteral("\r\n");

QString Num(double x)
{
    return FloatToStrG(WritableNumber(x));
}

// The embedded pictures of the textures the piece and figure records named, each once, in name order.
QString PictureBlocks(const TPlanWriteState &state)
{
    QStringList names;
    for (const QString &texture : state.UsedTextureNames) {
        const QString name = texture.section(QLatin1Char('.'), 0, 0);
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    names.sort();
    QString text;
    for (const QString &name : names) {
        const TNamedPicture *picture = FindNamedPicture(name);
        const TPictureControl control{name, picture ? picture->Data : QByteArray()};
        text += ImageToText(picture ? &control : nullptr) + CrLf;
    }
    return text;
}

// The kept train and car lines (read trimmed), each train followed by an empty line; car lines are
// indented by two blanks under their train.
QString TrainBlocks(const QStringList &lines)
{
    QString text;
    bool open = false;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("TTrain")) && open)
            text += CrLf;
        if (line.startsWith(QLatin1String("TRailcar")))
            text += QStringLiteral("  ");
        text += line + CrLf;
        open = true;
    }
    if (open)
        text += CrLf;
    return text;
}

// Text appended as UTF-8 bytes into one buffer that grows by doubling. The piece records write their
// bytes into it themselves; the other blocks are appended as text (ASCII narrowed in place).
struct TUtf8Text {
    QByteArray Bytes;
    void Room(qsizetype more)
    {
        if (Bytes.capacity() - Bytes.size() < more)
            Bytes.reserve(std::max(Bytes.size() + more, 2 * Bytes.capacity()));
    }
    TUtf8Text &operator+=(const QString &text)
    {
        Room(text.size());
        AppendPlanText(Bytes, text);
        return *this;
    }
};

[[nodiscard]] TPlanSaveResult Failed(const QString &text)
{
    return TPlanSaveResult{-1, text};
}

// Writes the bytes beside the target, checks what reached the disk and renames it over the target.
// A refused name, a full disk or a folder without rights is said with the system's reason; only a
// file that reached the disk other than it was written is called corrupted.
TPlanSaveResult WriteAtomically(const QString &fileName, const QByteArray &bytes, TLinkAtName links,
                                const QString &permissionsOf)
{
    const QString corrupted = QStringLiteral("Data consistency error - the saved file is corrupted.");
    const TFileWriteResult written = WriteFileAtomically(fileName, bytes, [&](const QString &writtenName) {
        return FileSizeAtName(writtenName) != bytes.size() || FileHasZeroByte(writtenName) != 0 ? corrupted
                                                                                                  : QString();
    }, links, permissionsOf);
    if (written.Error == corrupted)
        return Failed(corrupted);
    if (!written.Ok())
        return Failed(written.Message);
    return TPlanSaveResult{bytes.size(), QString()};
}

// The piece a reader makes of the record just written (the definition line, then the SP and RH lines),
// as far as the check value sees it: its joint 0 and its length. A record is read back from its text,
// so that the check value written is the value of the plan that reopens, to the last digit, whatever
// the numbers lose on their way into the text (rounded sections, digits past the 15th). Compound pieces,
// library references and turntables (whose reader may ask a question) are taken as they are, with the
// place their SP line gives, laid from joint 0 as the reader lays a new one: a compound piece placed from
// another joint keeps that joint as its anchor, which the text does not carry. None: the record makes
// no piece when it is read.
std::unique_ptr<TRail> ReadBackPiece(QByteArrayView record, const TRail &written)
{
    auto nextLine = [&record]() {
        const qsizetype end = record.indexOf("\r\n");
        const QByteArrayView line = end < 0 ? record : record.first(end);
        record = end < 0 ? QByteArrayView() : record.sliced(end + 2);
        return TrimmedPlanText(line);
    };
    if (record.isEmpty())
        return nullptr;
    QByteArrayView rest = nextLine();
    const QByteArrayView key = CutPlanField(rest, '|');
    std::unique_ptr<TRail> back;
    if (IsPieceDefinitionKey(key) && !PlanTextIs(key, "TTurntableRail")) {
        try {
            back = CreatePieceFromDefinition(key, rest, written.Metrics, TJunctionPoint(), TDecimalSeparator::Dot, false);
        } catch (const EKavroError &) {
        }
        if (!back)
            return nullptr;
    } else {
        back = written.CreateCopy();
        if (IsCompoundPiece(*back))
            back->ResetStartJoint();
    }
    while (!record.isEmpty()) {
        QByteArrayView fields = nextLine();
        if (fields.isEmpty())
            break;
        const QByteArrayView lineKey = CutPlanField(fields, '|');
        try {
            if (PlanTextIs(lineKey, "SP")) {
                TJunctionPoint start;
                ReadStartPointFields(fields, start, TDecimalSeparator::Dot);
                back->PlaceAt(start);
            } else if (PlanTextIs(lineKey, "RH")) {
                ApplyHeightsFields(fields, *back, TDecimalSeparator::Dot);
            }
        } catch (const EKavroError &) {
        }
    }
    return back;
}

} // namespace PlanWriterImpl

double TrackCheckTerm(const TRail &piece, size_t index)
{
    if (piece.JointCount() == 0)
        return 0;
    TJunctionPoint j;
    piece.GetJoint(0, j);
    const long double k = (long double)(index + 1);
    // The position and height as the plan text carries them, so that a reopened plan has the same value.
    auto written = [](int digits, double x) { return (long double)WritableNumber(RoundedToDigits(digits, x)); };
    const long double term = ((written(4, j.X) / 3 + written(4, j.Y) / 7 + written(4, j.Direction) + written(2, j.Z)) / 25 +
                              (long double)piece.GetLength() / 5) * (k / 10);
    return double(term);
}

double TrackCheckValue(const std::vector<const TRail *> &pieces)
{
    double sum = 0;
    for (size_t i = 0; i < pieces.size(); ++i)
        sum += TrackCheckTerm(*pieces[i], i);
    return sum;
}

double TrackCheckValue(const TRailway &plan)
{
    std::vector<const TRail *> pieces;
    pieces.reserve(size_t(plan.RailCount()));
    for (int32_t i = 0; i < plan.RailCount(); ++i)
        pieces.push_back(&plan.ReadRail(i));
    return TrackCheckValue(pieces);
}

QByteArray BuildPlanPayload(const TPlanWriteInput &in)
{
    using namespace PlanWriterImpl;
    // The head first and the blocks appended in place: a large plan's text is never copied whole.
    const QString stamp = in.Stamp.isEmpty()
                              ? QStringLiteral("#@") + QDateTime::currentDateTime().toString(QStringLiteral("zzz"))
                              : in.Stamp;
    // Built as UTF-8 bytes, the form the cipher takes, so that no second copy of a large text is made.
    TUtf8Text body;
    // Room for the whole text at once on plans of the usual kind (a piece's record takes about 120 bytes).
    body.Room(4096 + 160 * qsizetype(in.Pieces.size()) + 96 * qsizetype(in.Figures.size()));
    body += stamp + CrLf + QStringLiteral("V=") + GetVersionText() + CrLf + CrLf;
    auto line = [&](const QString &text) {
        body += text;
        body += CrLf;
    };

    if (in.WholePlan && !in.Background.FileName.isEmpty()) {
        line(QStringLiteral("BI|") + Num(in.Background.Width) + QLatin1Char('|') + Num(in.Background.Height) +
             QLatin1Char('|') + CleanPlanText(in.Background.FileName));
        line(QString());
    }
    if (!in.Baseboard.empty()) {
        line(BaseboardText(in.Baseboard));
        line(QString());
    }
    if (in.WholePlan) {
        const TLayers layers = in.Layers.empty() ? TLayers{TLayerRec{}} : in.Layers;
        for (size_t i = 0; i < layers.size(); ++i) {
            const int32_t state = int32_t(i) == in.ActiveLayer ? 2 : layers[i].State;
            QString text = QStringLiteral("LID|%1|%2").arg(i).arg(state);
            if (layers[i].Named)
                text += QLatin1Char('|') + CleanPlanText(layers[i].Caption);
            line(text);
        }
        line(QString());
        WritePlanPreferenceLines(body.Bytes, in.Preferences);
        line(QString());
    }

    TPlanWriteState state;
    // Each piece's copy is made, written and dropped in turn, so the copies stay in the caches and one
    // block of memory serves them all.
    double checkValue = 0;
    size_t readBack = 0; // the pieces the text written so far makes when it is read
    for (size_t i = 0; i < in.Pieces.size(); ++i) {
        const TRail *piece = in.Pieces[i];
        std::unique_ptr<TRail> placed;
        if (in.PlaceFromStart) {
            placed = piece->CreateCopy();
            PlaceFromStartJoint(*placed);
            piece = placed.get();
        }
        // A record takes a few hundred bytes at most unless it carries accessories.
        body.Room(1024);
        const qsizetype start = body.Bytes.size();
        WritePieceRecord(body.Bytes, *piece, in.WholePlan, in.TrainRunningMode, state);
        if (const auto back = ReadBackPiece(QByteArrayView(body.Bytes).sliced(start), *piece))
            checkValue += TrackCheckTerm(*back, readBack++);
    }
    line(QStringLiteral("TLES=1"));
    line(QString());

    // The reader trims the lines written so far, so they must not end in blanks, or they would not
    // read back to themselves (a field that ends in blanks can become the last of its line). The
    // figure records that follow are kept as they were read, blanks and all.
    TrimPlanLineEnds(body.Bytes);

    bool marked = false;
    auto marker = [&] {
        line(QStringLiteral("# -TL-"));
        line(QString());
        marked = true;
    };
    for (const TWriteFigure &f : in.Figures) {
        const QString record = f.Figure->SaveToStream(0, state);
        // A figure that wrote nothing would vanish from the saved plan without a word.
        if (record.isEmpty()) {
            const std::string what = std::string("a figure of kind ") + typeid(*f.Figure).name() + " wrote no lines";
            KAVRO_CHECK(false, what.c_str());
        }
        if (!marked && (in.MarkerMode == TMarkerMode::BeforeAll ||
                        (in.MarkerMode == TMarkerMode::AtTrackLayer && f.AboveTracks)))
            marker();
        body += record;
        if (f.Figure->Layer > 0)
            line(QStringLiteral("  L#|") + QString::number(f.Figure->Layer));
        line(QString());
    }
    if (!marked && in.MarkerMode == TMarkerMode::AfterAll && !in.Figures.empty())
        marker();

    line(QStringLiteral("# CS=") + Num(checkValue));
    line(QString());
    body += PictureBlocks(state);
    // The trains go with the whole plan in and out of the mode: outside it they are the lines kept from reading.
    if (in.WholePlan)
        body += TrainBlocks(in.TrainLines);
    line(PlanEndLine);
    return std::move(body.Bytes);
}

void PlaceFromStartJoint(TRail &piece)
{
    if (IsCompoundPiece(piece) || IsTurntablePiece(piece) || piece.JointCount() == 0)
        return;
    const uint8_t keep = piece.KeepHeights;
    piece.KeepHeights = 1;
    piece.ChangeStartJoint(piece.StartJoint);
    TJunctionPoint start;
    piece.GetJoint(0, start);
    start.Direction = NormalizeAngle(start.Direction + 180);
    piece.PlaceAt(start);
    piece.KeepHeights = keep;
}

TPlanWriteInput GatherPlanWriteInput(const TRailway &plan, bool whole, TMarkerMode markerMode, bool trainRunningMode)
{
    TPlanWriteInput in;
    in.WholePlan = whole;
    in.TrainRunningMode = trainRunningMode;
    in.MarkerMode = markerMode;
    in.Stamp = plan.SaveStamp();
    in.Preferences = plan.Preferences();
    if (whole) {
        in.Background = plan.Background();
        in.Layers = plan.Layers();
        in.ActiveLayer = plan.ActiveLayer();
    }
    if (whole || plan.Baseboard().Selected)
        in.Baseboard = plan.Baseboard().GetPoints();
    in.PlaceFromStart = true;
    in.Pieces.reserve(size_t(plan.RailCount()));
    for (int32_t i = 0; i < plan.RailCount(); ++i) {
        const TRail &piece = plan.ReadRail(i);
        if (whole || piece.Selected)
            in.Pieces.push_back(&piece);
    }
    for (int32_t i = 0; i < plan.FigureCount(); ++i) {
        const TFigure &figure = plan.ReadFigure(i);
        if (whole || figure.Selected)
            in.Figures.push_back(TWriteFigure{&figure, i >= plan.TrackLayerIndex()});
    }
    if (whole) {
        // The kept trains as they stand on the track now: their pieces' numbers as they are now, and
        // those whose piece is gone left out and named for the caller to tell. Trains that never fitted
        // the track keep the check value they came with, so that they do not fit it after a save either.
        const TKeptTrainsForTrack now = KeptTrainsForTrack(plan, false);
        in.TrainLines = TrainLinesForFile(now);
        in.TrainsLeftOut = now.LeftOut;
    }
    return in;
}

namespace PlanWriterImpl {

TPlanSaveResult SaveInput(const TPlanWriteInput &input, const QString &fileName,
                          TLinkAtName links = TLinkAtName::Followed, const QString &permissionsOf = QString())
{
    QByteArray payload = BuildPlanPayload(input);
    const QByteArray bytes = EnvelopePlanPayload(std::move(payload), FileEnvelopeDigits);
    if (bytes.isEmpty())
        return Failed(QStringLiteral("The plan text could not be enciphered."));
    TPlanSaveResult result = WriteAtomically(fileName, bytes, links, permissionsOf);
    result.Expected = bytes.size();
    return result;
}

} // namespace PlanWriterImpl

TPlanSaveResult SavePlanInput(const TPlanWriteInput &input, const QString &fileName, TLinkAtName links,
                              const QString &permissionsOf)
{
    return PlanWriterImpl::SaveInput(input, fileName, links, permissionsOf);
}

TPlanSaveResult SavePlanToFile(TRailway &plan, const QString &fileName, bool trainRunningMode)
{
    return PlanWriterImpl::SaveInput(GatherPlanWriteInput(plan, true, TMarkerMode::AtTrackLayer, trainRunningMode),
                                     fileName);
}

TPlanSaveResult SavePlanWithTrains(TRailway &plan, const QString &fileName, const QStringList &trainLines)
{
    TPlanWriteInput input = GatherPlanWriteInput(plan, true, TMarkerMode::AtTrackLayer, true);
    input.TrainLines = trainLines;
    return PlanWriterImpl::SaveInput(input, fileName);
}

int64_t SerializePlanToText(TRailway &plan, bool whole, TMarkerMode markerMode, bool trainRunningMode,
                            std::optional<TCommandMessage> *failure)
{
    if (!whole) {
        plan.PlanText.clear();
        plan.SetSaveStamp(MakeSaveStamp());
    }
    QByteArray payload = BuildPlanPayload(GatherPlanWriteInput(plan, whole, markerMode, trainRunningMode));
    const QByteArray bytes = EnvelopePlanPayload(std::move(payload), ClipboardEnvelopeDigits);
    if (!whole) {
        plan.PlanText = QString::fromUtf8(bytes);
        plan.PlanTextSerials = SelectedPieceSerials(plan);
        TPlanClipboard *clipboard = PlanClipboard();
        if (clipboard && !clipboard->PutPlanText(bytes) && failure)
            *failure = TCommandMessage{QStringLiteral("Copy to clipboard failed."), TMsgDlgType::mtError};
    }
    return bytes.size();
}
