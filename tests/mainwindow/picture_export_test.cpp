// The picture export: the picture's geometry with and without a baseboard, the file names, the retries at
// smaller scales, refusing a picture too large, and bitmap, JPEG and SVG files of a fixture plan read
// back at the size the geometry gives.
#include <cmath>

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <gtest/gtest.h>

#include "foundation/numbers.h"
#include "layout/plan_edit.h"
#include "figures/fig_rect.h"
#include "mainwindow/picture_export.h"
#include "mainwindow/plan_paint.h"
#include "platform/recording_canvas.h"
#include "track/curved_rail.h"
#include "track/rail_draw_common.h"
#include "tests/mainwindow/output_fixture.h"
#include "tests/test_support.h"

namespace PictureExportTest {

using namespace OutputTest;

class TPictureExportTest : public RailwayTest::TRailwayTest {
protected:
    void SetUp() override
    {
        TRailwayTest::SetUp();
        FillOutputPlan(*Plan);
    }
};

TEST_F(TPictureExportTest, GeometryCoversThePlanAndTheBaseboardWithTheMargin)
{
    // The fixture's baseboard (−100..900 × −100..600) holds every piece: the picture is the board plus
    // half the margin on each side.
    const TExportGeometry bmp = ExportGeometry(*Plan, 30, 1);
    EXPECT_EQ(bmp.Width, 1000 + 30);
    EXPECT_EQ(bmp.Height, 700 + 30);
    EXPECT_EQ(bmp.View.OffsetX, 115);
    EXPECT_EQ(bmp.View.OffsetY, 115);
    const TExportGeometry svg = ExportGeometry(*Plan, 30, 2);
    EXPECT_EQ(svg.Width, 2 * bmp.Width);
    EXPECT_EQ(svg.Height, 2 * bmp.Height);

    // Without the board the plan's own extents take the whole margin.
    {
        TPlanEdit edit(*Plan);
        edit.Baseboard().Clear();
        edit.Keep();
    }
    float x0, x1, y0, y1;
    Plan->GetExtents(x0, x1, y0, y1, false, false);
    const TExportGeometry plain = ExportGeometry(*Plan, 30, 1);
    EXPECT_EQ(plain.Width, DRound64(double(x1) - x0 + 60));
    EXPECT_EQ(plain.Height, DRound64(double(y1) - y0 + 60));
    EXPECT_EQ(plain.View.OffsetX, DRound(30 - double(x0)));
}

TEST(PictureExportNames, TakeTheExtensionOfTheChosenKind)
{
    struct Case {
        const char *Given;
        TPictureFormat Format;
        const char *Expected;
    };
    const Case cases[] = {
        {"/tmp/plan.bmp", TPictureFormat::Jpeg, "/tmp/plan.jpg"},
        {"/tmp/plan.png", TPictureFormat::Bitmap, "/tmp/plan.bmp"},
        {"/tmp/plan", TPictureFormat::Svg, "/tmp/plan.svg"},
        {"/tmp/my.plan.v2.jpg", TPictureFormat::Svg, "/tmp/my.plan.v2.svg"},
        {"/tmp/dir.d/plan", TPictureFormat::Bitmap, "/tmp/dir.d/plan.bmp"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Given);
        EXPECT_EQ(ExportFileName(QString::fromUtf8(c.Given), c.Format), QString::fromUtf8(c.Expected));
    }
    EXPECT_EQ(ProposedExportName(QString()), QStringLiteral("untitled.bmp"));
    EXPECT_EQ(ProposedExportName(QStringLiteral("/home/u/Yard 2.olph")), QStringLiteral("Yard 2.bmp"));
}

TEST(PictureExportSize, RefusesPicturesTooLargeAndNamesTheirSize)
{
    EXPECT_TRUE(PictureSizeRefusal(20000, 10000).isEmpty());
    EXPECT_TRUE(PictureSizeRefusal(MaxExportSide, 1).isEmpty());
    struct Case {
        int64_t Width, Height;
    };
    for (const Case &c : {Case{MaxExportSide + 1, 10}, Case{10, 40000}, Case{30000, 30000}, Case{0, 10}}) {
        SCOPED_TRACE(testing::Message() << c.Width << " x " << c.Height);
        const QString text = PictureSizeRefusal(c.Width, c.Height);
        EXPECT_TRUE(text.contains(QString::number(c.Width)) && text.contains(QString::number(c.Height)))
            << text.toStdString();
    }
}

TEST(PictureExportRetries, ShrinkTheScaleAfterRunningOutOfMemory)
{
    struct Case {
        const char *Name;
        int32_t Failures; // attempts that run out of memory before one works
        int32_t Attempts;
        bool Ok;
    };
    const Case cases[] = {
        {"first attempt works", 0, 1, true},
        {"third attempt works", 2, 3, true},
        {"never enough memory", 1000, MaxExportAttempts, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<double> factors;
        int32_t retries = 0;
        const TExportResult result = RunExportAttempts(
            1.0,
            [&](double factor) {
                factors.push_back(factor);
                TExportAttempt attempt;
                if (int32_t(factors.size()) <= c.Failures) {
                    if (factors.size() % 2 == 0)
                        throw std::bad_alloc();
                    attempt.OutOfMemory = true;
                } else {
                    attempt.Result.Ok = true;
                }
                return attempt;
            },
            [&] { ++retries; });
        EXPECT_EQ(result.Attempts, c.Attempts);
        EXPECT_EQ(result.Ok, c.Ok);
        EXPECT_EQ(result.OutOfMemory, !c.Ok);
        EXPECT_EQ(retries, c.Attempts - 1);
        ASSERT_EQ(int32_t(factors.size()), c.Attempts);
        EXPECT_DOUBLE_EQ(factors.back(), std::pow(0.75, c.Attempts - 1));
    }
}

TEST_F(TPictureExportTest, WritesBitmapJpegAndSvgReadBackAtTheirSize)
{
    const QString folder = KavroTest::OutputDir(QStringLiteral("mainwindow"));
    struct Case {
        TPictureFormat Format;
        const char *File;
        double Factor;
    };
    const Case cases[] = {
        {TPictureFormat::Bitmap, "export.bmp", 1},
        {TPictureFormat::Jpeg, "export.jpg", 1},
        {TPictureFormat::Svg, "export.svg", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.File);
        TExportRequest request;
        request.FileName = folder + QLatin1Char('/') + QString::fromUtf8(c.File);
        request.Format = c.Format;
        request.Margin = Plan->MaxRailWidth();
        const TExportResult result = ExportPlanPicture(*Plan, request);
        ASSERT_TRUE(result.Ok) << result.Message.toStdString();
        EXPECT_EQ(result.Attempts, 1);
        const TExportGeometry geometry = ExportGeometry(*Plan, request.Margin, c.Factor);
        QSize size;
        QImage picture;
        if (c.Format == TPictureFormat::Svg) {
            QSvgRenderer svg(request.FileName);
            ASSERT_TRUE(svg.isValid());
            size = svg.viewBox().size();
            picture = QImage(size, QImage::Format_RGB32);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            svg.render(&painter);
        } else {
            picture = QImage(request.FileName);
            size = picture.size();
        }
        if (c.Format == TPictureFormat::Bitmap) {
            const QByteArray head = KavroTest::ReadFileBytes(request.FileName).left(30);
            ASSERT_EQ(head.size(), 30);
            EXPECT_EQ(uint8_t(head[28]) | (uint8_t(head[29]) << 8), 24) << "a 24-bit bitmap";
        }
        EXPECT_EQ(size, QSize(int(geometry.Width), int(geometry.Height)));
        // The baseboard's blue outline and the dark track are on the picture.
        int64_t blue = 0, dark = 0;
        for (int y = 0; y < picture.height(); y += 2)
            for (int x = 0; x < picture.width(); x += 2) {
                const QColor p = picture.pixelColor(x, y);
                blue += p.blue() > 150 && p.red() < 100 && p.green() < 100;
                dark += p.lightness() < 100;
            }
        EXPECT_GT(blue, 100);
        EXPECT_GT(dark, 100);
    }
}

TEST_F(TPictureExportTest, SvgDrawsEveryPieceInFullWhereARasterPictureShowsItsAxis)
{
    // A row of 40 linked straights, at 0.02 pixels per mm narrower than a pixel: a raster picture draws
    // them as one line, a drawing in lines each with its rails or outlines, which a viewer may enlarge.
    TRailway row;
    for (int i = 0; i < 40; ++i)
        row.AddRail(FixtureStraight(i * 200.0, 0, 0, 0));
    row.ReconnectAll(false);
    TExportRequest request;
    request.FileName = KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/row.svg");
    request.Format = TPictureFormat::Svg;
    request.Factor = 0.02;
    const TExportResult result = ExportPlanPicture(row, request);
    ASSERT_TRUE(result.Ok) << result.Message.toStdString();
    const QByteArray text = KavroTest::ReadFileBytes(request.FileName);
    const qsizetype strokes = text.count("<polyline") + text.count("<path") + text.count("<line");
    EXPECT_GE(strokes, 40 * 2) << text.left(2000).toStdString();
}

// The drawing in lines looks like the raster picture when a viewer draws it smoothed: a white and a coloured
// box and a ramp with its dashed high edge keep the bitmap's colours, their outlines stay black, and the
// ramp's edge keeps its gaps.
TEST_F(TPictureExportTest, SvgShowsFiguresAndTheRampsDashedEdgeAsTheBitmapDoes)
{
    TRailway figures;
    figures.AddFigure(std::make_unique<TFigRect>(100, 60, 0, clWhite, 0, 160, 80, 20), false);
    figures.AddFigure(std::make_unique<TFigRect>(100, 160, 0, TColor(0x30A030), 0, 160, 80, 20), false);
    figures.AddFigure(std::make_unique<TFigRamp>(320, 60, 0, TColor(0x3050D0), 0, 160, 80, 20), false);
    const QString folder = KavroTest::OutputDir(QStringLiteral("mainwindow"));
    QImage pictures[2];
    const TPictureFormat formats[] = {TPictureFormat::Bitmap, TPictureFormat::Svg};
    for (int i = 0; i < 2; ++i) {
        TExportRequest request;
        request.FileName = folder + (i == 0 ? QStringLiteral("/figures.bmp") : QStringLiteral("/figures.svg"));
        request.Format = formats[i];
        request.Factor = 2;
        request.Margin = 10;
        const TExportResult result = ExportPlanPicture(figures, request);
        ASSERT_TRUE(result.Ok) << result.Message.toStdString();
        if (i == 0) {
            pictures[i] = QImage(request.FileName).convertToFormat(QImage::Format_RGB32);
            continue;
        }
        QSvgRenderer svg(request.FileName);
        ASSERT_TRUE(svg.isValid());
        pictures[i] = QImage(svg.viewBox().size(), QImage::Format_RGB32);
        pictures[i].fill(Qt::white);
        QPainter painter(&pictures[i]);
        painter.setRenderHint(QPainter::Antialiasing, true);
        svg.render(&painter);
    }
    ASSERT_EQ(pictures[0].size(), pictures[1].size());
    pictures[1].save(folder + QStringLiteral("/figures-svg.png"));
    // At most 0.5 % of the pixels differ by more than 48 in a channel.
    int64_t differing = 0;
    QImage diff(pictures[0].size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    for (int y = 0; y < pictures[0].height(); ++y)
        for (int x = 0; x < pictures[0].width(); ++x) {
            const QColor a = pictures[0].pixelColor(x, y), b = pictures[1].pixelColor(x, y);
            if (std::abs(a.red() - b.red()) > 48 || std::abs(a.green() - b.green()) > 48 ||
                std::abs(a.blue() - b.blue()) > 48) {
                ++differing;
                diff.setPixelColor(x, y, Qt::red);
            }
        }
    diff.save(folder + QStringLiteral("/figures-diff.png"));
    const int64_t all = int64_t(pictures[0].width()) * pictures[0].height();
    EXPECT_LE(differing * 200, all) << differing << " of " << all << " pixels differ; see " << folder.toStdString()
                                    << "/figures-svg.png and figures-diff.png";
    // Along the ramp's high edge black dots and the ramp's colour take turns, as on the bitmap.
    const QImage &svg = pictures[1];
    // The plan's left and top edge (20 mm) less the margin is the picture's origin; 2 pixels per mm.
    const auto pixel = [](double mm) { return DRound((mm - 10) * 2.0); };
    const int edgeY = pixel(20);
    int black = 0, ramp = 0;
    for (int x = pixel(245); x < pixel(395); ++x) {
        const QColor p = svg.pixelColor(x, edgeY);
        black += p.lightness() < 40;
        ramp += std::abs(p.red() - 0xD0) < 24 && std::abs(p.green() - 0x50) < 24 && std::abs(p.blue() - 0x30) < 24;
    }
    EXPECT_GT(black, 60) << "the dots of the edge";
    EXPECT_GT(ramp, 60) << "the gaps of the edge";
}

// One turn of a helix from a straight's end, its joints' heights shown: where the exit comes back over
// the entry three labels lie on each other. The plan view and the SVG drawing write the same labels, every
// one in plan order, so that the exit's height, written last, is what the meeting point shows.
TEST_F(TPictureExportTest, TheViewAndTheSvgWriteEveryHeightLabelTheExitsOverTheEntrys)
{
    TRailway helix;
    helix.SetDrawFlags(helix.DrawFlags() | TDrawFlag::NoLabel);
    helix.AddRail(FixtureStraight(0, 0, 0, 0));
    TJunctionPoint from = helix.ReadRail(0).Joints.at(1);
    for (int k = 0; k < 4; ++k) {
        auto quarter = std::make_unique<TCurvedRail>(CurveName, QStringLiteral("2221"), FixtureMetrics(),
                                                     At(from.X, from.Y, from.Direction), 300, 90, 0, false);
        quarter->SetHeights({THeight{15.0 * k}, THeight{15.0 * (k + 1)}});
        from = quarter->Joints.at(1);
        helix.AddRail(std::move(quarter));
    }
    ASSERT_NEAR(from.X, 200, 1e-6);
    ASSERT_NEAR(from.Y, 0, 1e-6);
    TPlanDrawState heights;
    heights.ShowTrackHeights = true;

    // The labels a drawing wrote: each box's centre (pixels) with its text.
    struct TLabel {
        double X = 0, Y = 0;
        QString Text;
    };
    const auto labelsOf = [](const TRecordingCanvas &canvas) {
        std::vector<TLabel> labels;
        for (const TCanvasCall &call : canvas.Calls()) {
            if (call.Primitive == TCanvasPrimitive::RoundRect)
                labels.push_back({(call.Rect.Left + call.Rect.Right) / 2.0, (call.Rect.Top + call.Rect.Bottom) / 2.0, {}});
            else if (call.Primitive == TCanvasPrimitive::Text && !labels.empty())
                labels.back().Text = call.Text;
        }
        return labels;
    };

    // The plan view, at zoom 1 (the labels are written), the helix in the middle.
    TPlanView screen;
    screen.Zoom = 1;
    screen.OffsetX = 600;
    screen.OffsetY = 700;
    ASSERT_TRUE(screen.CoarseRule) << "the view's own rule";
    TRecordingCanvas canvas(1600, 1400);
    TPlanPaintState paint;
    paint.Draw = heights;
    PaintPlanView(canvas, screen, helix, paint, 1600, 1400);
    const std::vector<TLabel> shown = labelsOf(canvas);
    size_t joints = 0;
    for (int32_t i = 0; i < helix.RailCount(); ++i)
        joints += helix.ReadRail(i).Joints.size();
    ASSERT_EQ(shown.size(), joints) << "every joint's label";
    QStringList shownTexts;
    std::vector<QString> atMeeting;
    for (const TLabel &label : shown) {
        shownTexts.append(label.Text);
        if (std::abs(label.X - 800) <= 2 && std::abs(label.Y - 700) <= 2)
            atMeeting.push_back(label.Text);
    }
    // The straight's end and the entry at height 0, then the exit one turn up: the plan's last joint.
    ASSERT_EQ(atMeeting.size(), 3u);
    EXPECT_EQ(atMeeting.front(), QStringLiteral("0"));
    EXPECT_NE(atMeeting.back(), atMeeting.front());
    EXPECT_EQ(atMeeting.back(), shownTexts.back()) << "the exit is written over the entry";

    // The SVG drawing writes the same texts in the same order.
    TExportRequest request;
    request.FileName = KavroTest::OutputDir(QStringLiteral("mainwindow")) + QStringLiteral("/helix heights.svg");
    request.Format = TPictureFormat::Svg;
    request.Draw = heights;
    const TExportResult result = ExportPlanPicture(helix, request);
    ASSERT_TRUE(result.Ok) << result.Message.toStdString();
    const QString svg = QString::fromUtf8(KavroTest::ReadFileBytes(request.FileName));
    QStringList written;
    const QRegularExpression text(QStringLiteral("<text[^>]*>([^<]*)</text>"));
    for (auto match = text.globalMatch(svg); match.hasNext();)
        written.append(match.next().captured(1).trimmed());
    EXPECT_EQ(written, shownTexts);
}

TEST_F(TPictureExportTest, RefusedPictureLeavesTheEarlierFile)
{
    Plan->AddRail(FixtureStraight(60000, 0, 0, 0));
    const QString name = KavroTest::OutputDir(QStringLiteral("mainwindow/export-refused")) + QStringLiteral("/huge.bmp");
    KavroTest::WriteFileBytes(name, "earlier");
    TExportRequest request;
    request.FileName = name;
    const TExportResult result = ExportPlanPicture(*Plan, request);
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.OutOfMemory);
    EXPECT_EQ(result.Attempts, 1);
    EXPECT_TRUE(result.Message.contains(QString::number(ExportGeometry(*Plan, 0, 1).Width)));
    EXPECT_EQ(KavroTest::ReadFileBytes(name), QByteArray("earlier"));
}

TEST_F(TPictureExportTest, LargeExportReportsProgressAndCanBeStopped)
{
    // At 4 px per mm the fixture's picture has about 11.6 million pixels, above the progress threshold.
    const QString name = KavroTest::OutputDir(QStringLiteral("mainwindow/export-cancel")) + QStringLiteral("/big.jpg");
    KavroTest::WriteFileBytes(name, "earlier");
    TExportRequest request;
    request.FileName = name;
    request.Format = TPictureFormat::Jpeg;
    request.Factor = 4;
    std::vector<int32_t> seen;
    request.Progress = [&](int32_t percent) {
        seen.push_back(percent);
        return percent < 50;
    };
    const TExportResult result = ExportPlanPicture(*Plan, request);
    EXPECT_TRUE(result.Cancelled);
    EXPECT_FALSE(result.Ok);
    // 0 before the drawing, then the encoder's own progress until the stop.
    ASSERT_GT(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_GE(seen.back(), 50);
    EXPECT_LT(seen[seen.size() - 2], 50);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]);
    EXPECT_EQ(KavroTest::ReadFileBytes(name), QByteArray("earlier"));

    // A small export reports nothing.
    seen.clear();
    request.Factor = 1;
    EXPECT_TRUE(ExportPlanPicture(*Plan, request).Ok);
    EXPECT_TRUE(seen.empty());
}

} // namespace PictureExportTest
