// Every shipped library as the build made it: current with its source, every part created, drawn,
// built in 3D, written and read back unchanged; the geometry facts the libraries promise.
#include "layout/library_writer.h"

#include <cmath>

#include <QDir>
#include <QPainter>

#include "foundation/geometry.h"
#include "foundation/library_routines.h"
#include "layout/library_previews.h"
#include "layout/part_palette.h"
#include "layout/plan_reader.h"
#include "platform/painter_canvas.h"
#include "track/rail_draw_common.h"
#include "platform/recording_canvas.h"
#include "platform/scene3d/scene_object.h"
#include "switchwork/turntable_rail.h"
#include "tests/layout/library_fixture.h"
#include "track/curved_rail.h"
#include "track/flex_rail.h"
#include "viewer3d/viewer_materials.h"

using namespace LibraryTest;

namespace ShippedLibrariesTest {

// The path ends in a slash, so callers append a bare file name to it directly.
QString ShippedFolder()
{
    return QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/");
}

// Gives bare file names sorted by name, not full paths. A missing folder gives an empty list,
// which SetUp turns into a failure.
QStringList ShippedFiles()
{
    return QDir(ShippedFolder()).entryList({QStringLiteral("*.lib")}, QDir::Files, QDir::Name);
}

// Reads part records of library text back into pieces.
std::vector<std::unique_ptr<TRail>> ReadParts(const QString &text, const TRailMetrics &metrics)
{
    TPlanReadOptions options;
    options.Mode = TPlanReadMode::Library;
    options.LibraryMetrics = metrics;
    TPlanReadTarget target;
    const TPlanReadResult result = ReadPlanLines(PlanTextLines(text.toUtf8()), options, target);
    // A fatal assertion cannot be used in a function that returns a value, so a failed read is
    // recorded and the pieces collected so far are still returned. Callers check how many they
    // got.
    EXPECT_TRUE(result.Ok) << result.Error.toStdString();
    return std::move(target.Pieces);
}

// Counts the object itself and then its descendants, so an object without children gives 1.
int CountObjects(const TSceneObject &object)
{
    int count = 1;
    for (int i = 0; i < object.ChildCount(); ++i)
        count += CountObjects(*object.Child(i));
    return count;
}

class TShippedLibrariesTest : public TLibraryTest {
protected:
    void SetUp() override
    {
        TLibraryTest::SetUp();
        // With no files at all, the loops over libraries would run zero times and the tests would
        // pass without checking anything.
        ASSERT_FALSE(ShippedFiles().isEmpty()) << "no library in " << ShippedFolder().toStdString();
        ASSERT_TRUE(Model.DiscoverLibraries(ShippedFolder(), QStringLiteral("lib")));
        // Compares against the folder listing, so a file that discovery drops fails here and is
        // not just missing from the later loops.
        ASSERT_EQ(Model.Libraries.size(), size_t(ShippedFiles().size())) << "every shipped library reads";
    }
    // Selects the shipped library with this file name.
    void Select(const QString &fileName)
    {
        // Libraries are looked up by full path here, so callers pass only the file name.
        ASSERT_TRUE(Model.SelectLibraryByName(ShippedFolder() + fileName));
        ASSERT_FALSE(Model.LibraryParts.empty());
    }
};

} // namespace ShippedLibrariesTest

using namespace ShippedLibrariesTest;

TEST_F(TShippedLibrariesTest, EveryLibraryIsCurrentWithItsSource)
{
    for (const QString &file : ShippedFiles()) {
        SCOPED_TRACE(file.toStdString());
        // Only the last suffix is replaced: kavro_h0.lib is built from kavro_h0.libsrc.
        const QString sourceName = QFileInfo(file).completeBaseName() + QStringLiteral(".libsrc");
        const QByteArray source = KavroTest::ReadFileBytes(QStringLiteral(KAVRO_SOURCE_DIR "/data/Lib/") + sourceName);
        // The library is rebuilt in memory from its source; the shipped file is only read.
        const TLibraryBuild build = BuildLibraryFile(PlanTextLines(source), sourceName);
        ASSERT_FALSE(build.Text.isEmpty()) << build.Error.toStdString();
        // The comparison is byte for byte, so a difference in line ends or encoding fails as well
        // as a difference in a part.
        EXPECT_EQ(build.Text.toUtf8(), KavroTest::ReadFileBytes(ShippedFolder() + file));
        // Parts the build left out do not fail the test; they are printed so that someone reading
        // the log can see them.
        std::printf("%s: %d parts%s%s\n", qPrintable(file), build.PartCount, build.Skipped.isEmpty() ? "" : "; left out: ",
                    qPrintable(build.Skipped.join(QStringLiteral(", "))));
    }
}

TEST_F(TShippedLibrariesTest, EveryPartIsMadeDrawnBuiltWrittenAndReadBack)
{
    for (size_t index = 0; index < Model.Libraries.size(); ++index) {
        const TLibrary &library = Model.Libraries[index];
        SCOPED_TRACE(LibraryFileName(library).toStdString());
        Model.SelectLibrary(int32_t(index), false);
        ASSERT_FALSE(Model.LibraryParts.empty());
        TRailMetrics metrics = LibraryMetrics(library);
        // The records written below are searched for in the file's own text, so the metrics must
        // carry the scale the file was made in.
        metrics.Scale = library.FileScale;
        const QString fileText = QString::fromUtf8(KavroTest::ReadFileBytes(library.Path));

        for (const std::unique_ptr<TRail> &part : Model.LibraryParts) {
            SCOPED_TRACE(part->Name.toStdString());
            // Drawing and building use a copy, because finishing a flexible part changes it. The
            // part itself must stay as it was read, since its record is compared with the file
            // further down.
            std::unique_ptr<TRail> piece = part->CreateCopy();
            // A flexible part is placed as one straight of its length, as a drop on the plan makes it.
            if (auto *flex = dynamic_cast<TFlexRail *>(piece.get()); flex && !flex->Finished) {
                flex->AddStraightSection(flex->PieceLength);
                flex->SetFinished(true);
            }
            TRecordingCanvas canvas;
            TPlanView view;
            view.Zoom = 2;
            view.OffsetX = 300;
            view.OffsetY = 300;
            piece->Draw(TDrawContext{canvas, view, 0});
            EXPECT_FALSE(canvas.Calls().empty());

            TSceneDummyCube root;
            // The part hangs its 3D objects below the root. The root counts as 1, so only a count
            // above 1 shows that something was built.
            piece->Build3D(ViewerBuildContext(false), &root, 1, -1);
            EXPECT_GT(CountObjects(root), 1);

            // Library parts of a road library for all scales are rescaled on selection: write them as
            // the file made them.
            if (library.IsPath)
                continue;
            // Writes the untouched library part, not the placed copy.
            const QString text = LibraryPartText(*part, metrics);
            // The record must stand in the file character for character, but its place among the
            // other records is not checked here.
            EXPECT_TRUE(fileText.contains(text)) << text.toStdString();
            // The written text is a bare part record, so a version line goes in front of it before
            // it is read as library text.
            const std::vector<std::unique_ptr<TRail>> again = ReadParts(QStringLiteral("V=2.0.2\r\n") + text, metrics);
            ASSERT_EQ(again.size(), 1u);
            // Writing the piece that was read back must give the same text again, so a value lost
            // or altered in reading shows up here.
            EXPECT_EQ(LibraryPartText(*again.front(), metrics), text);
        }
    }
}

TEST_F(TShippedLibrariesTest, RoadPartsReadBackAsWrittenBeforeRescaling)
{
    for (size_t index = 0; index < Model.Libraries.size(); ++index) {
        const TLibrary &library = Model.Libraries[index];
        if (!library.IsPath)
            continue;
        SCOPED_TRACE(LibraryFileName(library).toStdString());
        const QString fileText = QString::fromUtf8(KavroTest::ReadFileBytes(library.Path));
        // The file is read directly, with metrics from its own header, because the parts in the
        // model have already been rescaled by selection.
        const TRailMetrics metrics = LibraryMetricsOfHeader(PlanTextLines(fileText.toUtf8()));
        const std::vector<std::unique_ptr<TRail>> parts = ReadParts(fileText, metrics);
        ASSERT_FALSE(parts.empty());
        QString written;
        for (const std::unique_ptr<TRail> &part : parts)
            written += LibraryPartText(*part, metrics);
        // The records joined in reading order must form the end of the file. This also proves
        // their order and that nothing stands between or after them, which a search for single
        // records would not.
        EXPECT_TRUE(fileText.endsWith(written));
    }
}

TEST_F(TShippedLibrariesTest, TwelveH0CurvesOfOneRadiusCloseACircle)
{
    Select(QStringLiteral("kavro_h0.lib"));
    for (const std::unique_ptr<TRail> &part : Model.LibraryParts) {
        const auto *curve = dynamic_cast<const TCurvedRail *>(part.get());
        // Twelve pieces close a circle only at 30 degrees each, 12 x 30 = 360, so curves of other
        // angles are passed over.
        if (!curve || curve->Angle != 30)
            continue;
        SCOPED_TRACE(curve->Name.toStdString());
        std::vector<std::unique_ptr<TRail>> chain;
        TJunctionPoint start;
        // The start lies off the origin and at an odd direction, so an error in placing or turning
        // a piece cannot hide behind zeros.
        start.X = 100;
        start.Y = 50;
        start.Direction = 20;
        TJunctionPoint at = start;
        for (int i = 0; i < 12; ++i) {
            std::unique_ptr<TRail> piece = part->CreateCopy();
            // Each copy is placed at the end of the one before: joint 1 is the far end, and its
            // position and direction become the next start.
            piece->PlaceAt(at);
            TJunctionPoint end;
            piece->GetJoint(1, end);
            at = end;
            chain.push_back(std::move(piece));
        }
        EXPECT_NEAR(at.X, start.X, 1e-6);
        EXPECT_NEAR(at.Y, start.Y, 1e-6);
        // After a full turn the direction may differ from the start by 360 degrees, so the
        // difference is normalized before it is compared with 0.
        EXPECT_NEAR(NormalizeAngle(at.Direction - start.Direction), 0, 1e-6);
    }
}

// The H0 turntable offers its counts to the position menu, its own count the default, and its hint leaves
// the positions to that menu.
TEST_F(TShippedLibrariesTest, TheH0TurntableOffersItsPositionCounts)
{
    Select(QStringLiteral("kavro_h0.lib"));
    // The index is kept, not just the part, because the menu entries must carry it back as
    // PartIndex. It stays at -1 when no turntable is found.
    int32_t index = -1;
    for (size_t i = 0; i < Model.LibraryParts.size(); ++i)
        if (dynamic_cast<const TTurntableRail *>(Model.LibraryParts[i].get()))
            index = int32_t(i);
    ASSERT_GE(index, 0);
    const auto &table = static_cast<const TTurntableRail &>(*Model.LibraryParts[size_t(index)]);
    EXPECT_EQ(table.PositionCount, 48);
    const std::vector<TTurntableMenuEntry> entries = TurntableMenuEntries(table.OfferedPositionCounts, index);
    ASSERT_EQ(entries.size(), 3u);
    // The step in each caption is 360 divided by the count: 360 / 12 = 30, 360 / 24 = 15, 360 / 48
    // = 7.5. The entries are expected in rising order.
    const QString captions[] = {QStringLiteral("12 positions / 30°"), QStringLiteral("24 positions / 15°"),
                                QStringLiteral("48 positions / 7.5°")};
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Caption, captions[i]);
        EXPECT_EQ(entries[i].PartIndex, index);
        // Only the entry for 48, the part's own count, may be the default.
        EXPECT_EQ(entries[i].Default, entries[i].PositionCount == 48);
    }
    EXPECT_TRUE(PartHintText(table, false).startsWith(QStringLiteral("D: 310 mm (")));
}

TEST_F(TShippedLibrariesTest, MirrorPartsAreEachOthersMirrorImage)
{
    InstallLibrarySources(&Model);
    int pairs = 0;
    for (size_t index = 0; index < Model.Libraries.size(); ++index) {
        Model.SelectLibrary(int32_t(index), false);
        for (const std::unique_ptr<TRail> &part : Model.LibraryParts) {
            if (part->MirrorName.isEmpty())
                continue;
            SCOPED_TRACE(part->Name.toStdString());
            // Name and part number must both match, so a part that names a counterpart its library
            // lacks fails below.
            const TRail *counterpart = nullptr;
            for (const std::unique_ptr<TRail> &other : Model.LibraryParts)
                if (other->Name == part->MirrorName && other->PartNumber == part->MirrorPartNumber)
                    counterpart = other.get();
            ASSERT_NE(counterpart, nullptr);
            // Mirrored about the x axis, a part lies as its counterpart lies from the same start.
            std::unique_ptr<TRail> mirrored = part->CreateCopy();
            mirrored->MirrorLibrary = LibraryFileName(Model.Libraries[index]);
            mirrored->Mirror(false, 0);
            EXPECT_EQ(mirrored->Name, counterpart->Name);
            // The counts must agree before the loop, which indexes the joints of both parts by the
            // counterpart's count.
            ASSERT_EQ(mirrored->JointCount(), counterpart->JointCount());
            for (int32_t j = 0; j < counterpart->JointCount(); ++j) {
                // Joints are compared index by index, so mirroring must keep their order as well
                // as their positions.
                EXPECT_NEAR(mirrored->Joints[size_t(j)].X, counterpart->Joints[size_t(j)].X, 1e-6);
                EXPECT_NEAR(mirrored->Joints[size_t(j)].Y, counterpart->Joints[size_t(j)].Y, 1e-6);
            }
            ++pairs;
        }
    }
    // Without any pair the loops check nothing, so the test reports itself skipped and not passed.
    if (pairs == 0)
        GTEST_SKIP() << "no shipped library holds a part with a mirror image yet: the turnout classes are not read";
}

namespace ShippedLibrariesTest {

// The extent of a part lying as a library part lies (mm): its joints' box, at least its track width.
double PartExtent(TRail &part)
{
    // Distances are taken from the first joint and the bounds start at 0, so that joint is always
    // inside the box. A part without joints skips the loop and never reaches front().
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const TJunctionPoint &joint : part.Joints) {
        minX = std::min(minX, joint.X - part.Joints.front().X);
        maxX = std::max(maxX, joint.X - part.Joints.front().X);
        minY = std::min(minY, joint.Y - part.Joints.front().Y);
        maxY = std::max(maxY, joint.Y - part.Joints.front().Y);
    }
    // The longer side of the box counts. The sleeper width keeps the extent above zero for a part
    // with a single joint, as the caller divides by it.
    double extent = std::max({maxX - minX, maxY - minY, double(part.Metrics.SleeperWidth)});
    // A flexible part without sections is measured by its piece length as well.
    if (const auto *flex = dynamic_cast<const TFlexRail *>(&part); flex && flex->SectionCount() == 0)
        extent = std::max(extent, flex->PieceLength);
    return extent;
}

// Draws every part of a library into one picture, each in a cell of its own with its name, at the
// zoom that fits it (never above 2 pixels per mm): a sheet to look over the library by eye.
QImage ContactSheet(std::vector<std::unique_ptr<TRail>> &parts)
{
    constexpr int CellWidth = 320;
    constexpr int CellHeight = 170;
    constexpr int Columns = 5;
    // Rounds up to whole rows: 11 parts give (11 + 4) / 5 = 3. No parts give 0, which is raised to
    // 1 below so that the image still has a size.
    const int rows = int(parts.size() + Columns - 1) / Columns;
    QImage sheet(CellWidth * Columns, CellHeight * std::max(1, rows), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    for (size_t i = 0; i < parts.size(); ++i) {
        QImage cell(CellWidth, CellHeight, QImage::Format_RGB32);
        cell.fill(QColor(0xF4, 0xF4, 0xEC));
        TRail &part = *parts[i];
        // The part may fill 80 percent of the cell width, 256 pixels. A 512 mm part gets zoom 0.5;
        // a 100 mm part would get 2.56 and is held at 2.
        const double zoom = std::min(2.0, 0.8 * CellWidth / PartExtent(part));
        {
            // The inner block ends the canvas before the finished cell is copied onto the sheet.
            TPainterCanvas canvas(&cell);
            canvas.SetAntialiasing(true);
            DrawPreview(part, canvas, CellWidth, CellHeight, TDrawFlag::Sleepers | TDrawFlag::NoStartTick, true, zoom);
            canvas.Pen.Color = clSilver;
            // The frame is drawn last, with a clear brush, so that the rectangle does not fill
            // over the preview.
            canvas.Brush.SetStyle(bsClear);
            canvas.Rectangle(0, 0, CellWidth, CellHeight);
        }
        QPainter painter(&sheet);
        // Cells run left to right, then down: index 7 lands in column 2, row 1, at pixel (640,
        // 170).
        painter.drawImage(int(i % Columns) * CellWidth, int(i / Columns) * CellHeight, cell);
    }
    return sheet;
}

} // namespace ShippedLibrariesTest

TEST_F(TShippedLibrariesTest, ContactSheetsOfTheTrackLibraries)
{
    const struct {
        const char *File;
        const char *Sheet;
    } libraries[] = {{"kavro_h0.lib", "parts-h0.png"}, {"kavro_n.lib", "parts-n.png"},
                     {"kavro_roads.lib", "parts-roads.png"}};
    for (const auto &l : libraries) {
        SCOPED_TRACE(l.File);
        Select(QString::fromLatin1(l.File));
        const QImage sheet = ContactSheet(Model.LibraryParts);
        const QString path = KavroTest::OutputDir(QStringLiteral("layout")) + QLatin1Char('/') + QString::fromLatin1(l.Sheet);
        ASSERT_TRUE(sheet.save(path));
        // Every cell shows something besides its frame and background.
        for (size_t i = 0; i < Model.LibraryParts.size(); ++i) {
            // The cut leaves 2 pixels off each side, which removes the frame: 320 - 4 = 316 and
            // 170 - 4 = 166. The 5, 320 and 170 repeat the constants of ContactSheet and must
            // change with them, as must the background colour below.
            const QImage cell = sheet.copy(int(i % 5) * 320 + 2, int(i / 5) * 170 + 2, 316, 166);
            int inked = 0;
            for (int y = 0; y < cell.height(); y += 2)
                for (int x = 0; x < cell.width(); x += 2)
                    inked += QColor(cell.pixel(x, y)) != QColor(0xF4, 0xF4, 0xEC) ? 1 : 0;
            // Sampling every second pixel both ways looks at 158 x 83 points, and more than 20 of
            // them must differ from the background.
            EXPECT_GT(inked, 20) << Model.LibraryParts[i]->Name.toStdString();
        }
    }
}
