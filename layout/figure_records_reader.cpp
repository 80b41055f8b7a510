#include "layout/figure_records_reader.h"

#include <QRegularExpression>

#include "figures/fig_acc.h"
#include "figures/fig_group.h"
#include "figures/fig_polygon.h"
#include "figures/fig_rect.h"
#include "figures/fig_roof.h"
#include "figures/fig_vcylinder.h"
#include "foundation/geometry.h"
#include "foundation/numbers.h"
#include "foundation/text_routines.h"
#include "layout/kept_figure_record.h"
#include "layout/library_collections.h"
#include "layout/plan_reader.h"
#include "track/straight_rail.h"

namespace FigureRecordsReaderImpl {

// The record is refused alone; the message says why when the user is to hear more than that the file
// is damaged.
struct TRefused {
    QString Message;
};
// The record is of a kind no class reads yet; it is kept as it stands.
struct TUnread {};

[[noreturn]] void Refuse(const QString &message = QString())
{
    throw TRefused{message};
}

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

// An integer field. A whole number beyond 32 bits is a count, colour or size that does not fit: the
// record is refused. Anything else that is no integer is a conversion error, as for every number.
int32_t FittingInteger(const QString &field)
{
    if (const auto value = TryStrToInt(field.trimmed()))
        return *value;
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?(\\d+|\\$[0-9A-Fa-f]+|0[xX][0-9A-Fa-f]+)\\s*$"));
    if (whole.match(field).hasMatch())
        Refuse();
    return ReadPlanInteger(field);
}

// A holder for the accessory lines of one accessory figure: length 0 at the origin, leaving at −90°,
// the frame every accessory figure's holder has.
std::unique_ptr<TStraightRail> NewHolder()
{
    TRailMetrics metrics;
    metrics.Scale = 1;
    TJunctionPoint start;
    start.Direction = -90;
    return std::make_unique<TStraightRail>(QString(), QString(), metrics, start, 0.0, false);
}

class TRecordReader {
public:
    TRecordReader(const QStringList &lines, const TFigureRecordOptions &options) : Lines(lines), Options(options) {}

    bool AtEnd() const { return Next >= Lines.size(); }
    std::unique_ptr<TFigure> Record(int32_t depth);

private:
    const QStringList &Lines;
    const TFigureRecordOptions &Options;
    qsizetype Next = 0;

    // The next line of the record; a record that ends before it is missing lines.
    QString Take()
    {
        if (AtEnd())
            Refuse();
        return Lines.at(Next++);
    }
    double Real(QString &rest, QChar delimiter) const
    {
        return ReadPlanNumber(ExtractToken(rest, delimiter), Options.Separator);
    }
    static int32_t Integer(QString &rest) { return FittingInteger(ExtractToken(rest, QLatin1Char('|'))); }
    static bool Flag(QString &rest) { return ExtractToken(rest, QLatin1Char('|')).trimmed() == QLatin1String("1"); }
    static void SkipEmptyFields(QString &rest)
    {
        for (int i = 0; i < 3; ++i)
            ExtractToken(rest, QLatin1Char('|'));
    }

    std::unique_ptr<TFigure> Box(const QString &key, QString rest);
    std::unique_ptr<TFigure> VCylinder(QString rest);
    std::unique_ptr<TFigure> Polygon(QString rest);
    std::unique_ptr<TFigure> Roof(QString rest);
    std::unique_ptr<TFigure> Group(QString rest, int32_t depth);
    std::unique_ptr<TFigure> AccessoryBlock(QString rest);
    std::unique_ptr<TFigure> CountedAccessory(QString rest);
    void FlagsAndTransparency(TFigure &figure, QString &rest);
    void AccessoryLine(TRail &holder, const QString &key, const QString &rest);
    QString Reference(const QString &line, TRail &holder, int32_t depth, QStringList &expanding);
    std::unique_ptr<TFigure> AccessoryFigure(const TRail &holder, float elevation, bool grounded,
                                             const QString &reference);
};

std::unique_ptr<TFigure> TRecordReader::Record(int32_t depth)
{
    const QString line = Take().trimmed();
    QString rest;
    const QString key = CutKey(line, rest);
    if (key == QLatin1String("TFigRect") || key == QLatin1String("TFigHCylinder") || key == QLatin1String("TFigRamp"))
        return Box(key, rest);
    if (key == QLatin1String("TFigVCylinder"))
        return VCylinder(rest);
    if (key == QLatin1String("TFigPolygon"))
        return Polygon(rest);
    if (key == QLatin1String("TFigGroup"))
        return Group(rest, depth);
    if (key == QLatin1String("TFigAcc"))
        return depth == 0 ? AccessoryBlock(rest) : CountedAccessory(rest);
    if (key == QLatin1String("TFigRoof"))
        return Roof(rest);
    if (key == QLatin1String("TFigText2D"))
        throw TUnread{};
    Refuse();
}

// The ground flags; then, when anything is left of the line, the transparency. A figure without a
// colour is fully transparent whatever the line says.
void TRecordReader::FlagsAndTransparency(TFigure &figure, QString &rest)
{
    figure.SetGrounded(Flag(rest));
    figure.SetGroundInside(Flag(rest));
    figure.GroundShapeTerrain = Flag(rest);
    if (!rest.isEmpty())
        figure.SetTransparency(Integer(rest));
    if (figure.Color == clNone)
        figure.SetTransparency(100);
}

// X;Y;Z|Length;Width;Height|Angle|Colour|flags[|transparency]. The lying cylinder's constructor makes
// its height its width.
std::unique_ptr<TFigure> TRecordReader::Box(const QString &key, QString rest)
{
    SkipEmptyFields(rest);
    const QChar semi = QLatin1Char(';');
    const QChar bar = QLatin1Char('|');
    const double x = Real(rest, semi);
    const double y = Real(rest, semi);
    const double z = Real(rest, bar);
    const double length = Real(rest, semi);
    const double width = Real(rest, semi);
    const double height = Real(rest, bar);
    const double angle = Real(rest, bar);
    const TColor color = Integer(rest);
    std::unique_ptr<TFigure> figure;
    if (key == QLatin1String("TFigHCylinder"))
        figure = std::make_unique<TFigHCylinder>(x, y, z, color, angle, length, width, height);
    else if (key == QLatin1String("TFigRamp"))
        figure = std::make_unique<TFigRamp>(x, y, z, color, angle, length, width, height);
    else
        figure = std::make_unique<TFigRect>(x, y, z, color, angle, length, width, height);
    FlagsAndTransparency(*figure, rest);
    return figure;
}

// X;Y|Radius|Elevation|Height|Colour|flags[|transparency].
std::unique_ptr<TFigure> TRecordReader::VCylinder(QString rest)
{
    SkipEmptyFields(rest);
    const QChar bar = QLatin1Char('|');
    const double x = Real(rest, QLatin1Char(';'));
    const double y = Real(rest, bar);
    const double radius = Real(rest, bar);
    const double elevation = Real(rest, bar);
    const double height = Real(rest, bar);
    const TColor color = Integer(rest);
    auto figure = std::make_unique<TFigVCylinder>(x, y, color, float(radius));
    figure->SetElevation(float(elevation));
    figure->SetHeight(float(height));
    FlagsAndTransparency(*figure, rest);
    return figure;
}

// Elevation|Height|[x;y]…|Colour|flags[|transparency]. A vertex list that is malformed reads as
// none, and a polygon without vertices (or with more than can be meant) is refused.
std::unique_ptr<TFigure> TRecordReader::Polygon(QString rest)
{
    SkipEmptyFields(rest);
    const QChar bar = QLatin1Char('|');
    auto figure = std::make_unique<TFigPolygon>();
    figure->SetElevation(float(Real(rest, bar)));
    figure->SetHeight(float(Real(rest, bar)));
    const QString vertexField = ExtractToken(rest, bar);
    if (vertexField.count(QLatin1Char('[')) > MaxFigureVertices)
        Refuse();
    const TCoords vertices = StrToCoords(vertexField);
    if (vertices.empty())
        Refuse();
    figure->SetPoints(vertices);
    figure->SetColor(Integer(rest));
    FlagsAndTransparency(*figure, rest);
    return figure;
}

// X;Y|ridge X;ridge Y|Length|Width|WallTop|RidgeLength|RidgeWidth|RidgeTop|Overhang|Angle|Colour|
// GableColour. A roof's line has no ground flags and no transparency.
std::unique_ptr<TFigure> TRecordReader::Roof(QString rest)
{
    SkipEmptyFields(rest);
    const QChar semi = QLatin1Char(';');
    const QChar bar = QLatin1Char('|');
    TCoord centre, ridge;
    centre.X = Real(rest, semi);
    centre.Y = Real(rest, bar);
    ridge.X = Real(rest, semi);
    ridge.Y = Real(rest, bar);
    const float length = float(Real(rest, bar));
    const float width = float(Real(rest, bar));
    const float wallTop = float(Real(rest, bar));
    const float ridgeLength = float(Real(rest, bar));
    const float ridgeWidth = float(Real(rest, bar));
    const float ridgeTop = float(Real(rest, bar));
    const float overhang = float(Real(rest, bar));
    const double angle = Real(rest, bar);
    const TColor color = Integer(rest);
    const TColor gableColor = Integer(rest);
    return std::make_unique<TRoof>(centre, ridge, length, width, wallTop, ridgeLength, ridgeWidth, ridgeTop - wallTop,
                                   overhang, angle, color, gableColor);
}

// Count|Grounded|GroundInside (the landscape flag of the line is not read); then the count member
// records. The group takes the members read.
std::unique_ptr<TFigure> TRecordReader::Group(QString rest, int32_t depth)
{
    if (depth >= MaxFigureGroupDepth)
        Refuse();
    SkipEmptyFields(rest);
    const int32_t count = Integer(rest);
    const bool grounded = Flag(rest);
    const bool groundInside = Flag(rest);
    if (count < 0 || count > Lines.size() - Next)
        Refuse();
    TFigures members;
    members.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        members.push_back(Record(depth + 1));
    std::unique_ptr<TFigGroup> group = TFigGroup::FromMembers(std::move(members));
    group->SetGrounded(grounded);
    group->SetGroundInside(groundInside);
    return group;
}

void TRecordReader::AccessoryLine(TRail &holder, const QString &key, const QString &rest)
{
    TRailAccessory work;
    ReadAccessoryFields(key, rest, Options.DataVersion, work, Options.Separator);
    AttachAccessory(holder, key, work);
}

// A "{collection/part}" line: the part's lines from the collection, their accessory lines read onto the
// holder. Returns the reference ("collection/part").
QString TRecordReader::Reference(const QString &line, TRail &holder, int32_t depth, QStringList &expanding)
{
    QString inner = line.mid(1);
    if (inner.endsWith(QLatin1Char('}')))
        inner.chop(1);
    const QString collectionName = ExtractToken(inner, QLatin1Char('/'));
    const QString part = ExtractToken(inner, QLatin1Char('^'));
    const QString reference = collectionName + QLatin1Char('/') + part;
    if (depth >= MaxReferenceDepth || expanding.contains(reference))
        Refuse(QStringLiteral("The library reference \"%1\" nests too deeply or refers to itself.").arg(reference));
    const QStringList *collection = CacheLibraryFile(collectionName);
    if (!collection)
        Refuse(QStringLiteral("The library collection \"%1\" was not found.").arg(collectionName));
    const QStringList partLines = CollectionValueLines(*collection, part);
    if (partLines.isEmpty())
        Refuse(QStringLiteral("The library part \"%1\" was not found.").arg(reference));
    expanding.append(reference);
    for (const QString &partLine : partLines) {
        QString rest;
        const QString key = CutKey(partLine.trimmed(), rest);
        if (IsAccessoryKey(key))
            AccessoryLine(holder, key, rest);
        else if (key.startsWith(QLatin1Char('{')))
            Reference(partLine.trimmed(), holder, depth + 1, expanding);
    }
    expanding.removeLast();
    return reference;
}

// The accessory figure of the holder's first group, placed where its first record puts it.
std::unique_ptr<TFigure> TRecordReader::AccessoryFigure(const TRail &holder, float elevation, bool grounded,
                                                        const QString &reference)
{
    if (holder.AccessoryGroupCount() == 0 || holder.GetAccessoryGroup(0).front().Points.empty())
        Refuse();
    const TCoord at = AccessoryPlacementPoint(holder, 0);
    auto figure = std::make_unique<TFigAcc>(holder.GetAccessoryGroup(0), at.X, at.Y, false);
    figure->SetElevation(elevation);
    figure->SetGrounded(grounded);
    figure->Holder->LibraryRef = reference;
    return figure;
}

// A top-level "TFigAcc|count|elevation|grounded" and the accessory lines (or library references) up to
// "&AccDefsEnd"; the count is not used. A figure whose objects all come from one reference keeps it
// and is written as that reference again.
std::unique_ptr<TFigure> TRecordReader::AccessoryBlock(QString rest)
{
    ExtractToken(rest, QLatin1Char('|'));
    const float elevation = float(Real(rest, QLatin1Char('|')));
    const bool grounded = Flag(rest);
    std::unique_ptr<TStraightRail> holder = NewHolder();
    QString reference;
    bool ownLines = false;
    int32_t references = 0;
    for (;;) {
        const QString line = Take().trimmed();
        QString lineRest;
        const QString key = CutKey(line, lineRest);
        if (key.startsWith(QLatin1String("&AccDefsEnd")))
            break;
        if (key.startsWith(QLatin1Char('{'))) {
            QStringList expanding;
            reference = Reference(line, *holder, 0, expanding);
            ++references;
        } else if (IsAccessoryKey(key)) {
            AccessoryLine(*holder, key, lineRest);
            ownLines = true;
        } else {
            Refuse();
        }
    }
    return AccessoryFigure(*holder, elevation, grounded, ownLines || references != 1 ? QString() : reference);
}

// Inside a group: "TFigAcc|count|elevation|grounded", then exactly count accessory lines, or the one
// "{collection/part}" line a figure standing for a library part writes; then "&AccDefsEnd".
std::unique_ptr<TFigure> TRecordReader::CountedAccessory(QString rest)
{
    const int32_t count = Integer(rest);
    const float elevation = float(Real(rest, QLatin1Char('|')));
    const bool grounded = Flag(rest);
    if (count < 0 || count > Lines.size() - Next)
        Refuse();
    std::unique_ptr<TStraightRail> holder = NewHolder();
    QString reference;
    if (!AtEnd() && Lines.at(Next).trimmed().startsWith(QLatin1Char('{'))) {
        QStringList expanding;
        reference = Reference(Take().trimmed(), *holder, 0, expanding);
    } else {
        for (int32_t i = 0; i < count; ++i) {
            QString lineRest;
            const QString key = CutKey(Take().trimmed(), lineRest);
            if (!IsAccessoryKey(key))
                Refuse();
            AccessoryLine(*holder, key, lineRest);
        }
    }
    if (!Take().trimmed().startsWith(QLatin1String("&AccDefsEnd")))
        Refuse();
    return AccessoryFigure(*holder, elevation, grounded, reference);
}

} // namespace FigureRecordsReaderImpl

TFigureRecordResult ReadFigureRecord(const QStringList &lines, const TFigureRecordOptions &options)
{
    using namespace FigureRecordsReaderImpl;
    TFigureRecordResult result;
    try {
        TRecordReader reader(lines, options);
        std::unique_ptr<TFigure> figure = reader.Record(0);
        // Lines left over belong to no figure: the record's counts did not match its lines.
        if (!reader.AtEnd())
            Refuse();
        result.Figure = std::move(figure);
    } catch (const TUnread &) {
        result.Figure = std::make_unique<TKeptFigureRecord>(lines);
    } catch (const TRefused &refused) {
        result.Message = refused.Message;
    } catch (const EConvertError &) {
        throw;
    } catch (const EKavroError &) {
        // A value out of its range inside the record (an accessory's option group, say).
    }
    return result;
}
