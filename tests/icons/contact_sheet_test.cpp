// Renders every icon of both sets at 16, 24 and 48 pixels into one contact sheet per set, for a person
// to look at, and checks that no icon comes out blank at any size.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include "icons/direction_icons.h"
#include "icons/icon_images.h"
#include "icons/toolbar_icons.h"
#include "tests/test_support.h"

namespace ContactSheetTest {

constexpr int SheetSizes[] = {16, 24, 48};
constexpr int CellWidth = 190;
constexpr int CellHeight = 78;
constexpr int Columns = 6;
constexpr uint32_t SheetFace = MakeARGB(255, 240, 240, 240);

struct TSheetSection {
    QString Title;
    const TIconList *List;
};

// Compares whole ARGB values, so even a faintly tinted edge pixel counts as changed.
int CountChangedPixels(const QImage &image, uint32_t background)
{
    int changed = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ++changed;
    return changed;
}

// Draws the sections one under the other: each icon gets a cell with its index and name and the three
// sizes side by side; a thin frame shows each glyph's square.
QImage ContactSheet(const std::vector<TSheetSection> &sections)
{
    int rows = 0;
    // Each section takes one title row plus its icons rounded up to full rows: 49 icons in 6
    // columns need (49 + 5) / 6 = 9 rows, 10 with the title.
    for (const TSheetSection &section : sections)
        rows += 1 + (section.List->Count() + Columns - 1) / Columns;
    QImage sheet(Columns * CellWidth, rows * CellHeight, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor::fromRgba(SheetFace));
    QPainter painter(&sheet);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(10);
    painter.setFont(font);
    int row = 0;
    for (const TSheetSection &section : sections) {
        painter.setPen(Qt::black);
        painter.drawText(6, row * CellHeight + 40, section.Title);
        ++row;
        for (int i = 0; i < section.List->Count(); ++i) {
            const int x0 = (i % Columns) * CellWidth;
            // Here row is the section's first icon row; it moves on only after the whole section
            // is drawn.
            const int y0 = (row + i / Columns) * CellHeight;
            painter.setPen(Qt::black);
            painter.drawText(x0 + 4, y0 + 12, QString::number(i) + QLatin1Char(' ') + section.List->Names[i]);
            int x = x0 + 4;
            // The glyphs fit the cell: 4 + 16 + 10 + 24 + 10 + 48 = 112 of 190 pixels across, and
            // the largest one ends 67 pixels down, of 78. Larger sizes need larger cells.
            for (const int size : SheetSizes) {
                const QImage glyph = RenderIconImage(section.List->Icons[size_t(i)], size, size, float(size), 0,
                                                     0, BtnFaceARGB);
                painter.setPen(QColor(200, 200, 200));
                // A one-pixel outline covers one pixel more than the width and height given, so
                // this frame runs just outside the glyph on all four sides.
                painter.drawRect(x - 1, y0 + 18, size + 1, size + 1);
                painter.drawImage(x, y0 + 19, glyph);
                x += size + 10;
            }
        }
        row += (section.List->Count() + Columns - 1) / Columns;
    }
    return sheet;
}

void ExpectNoBlankIcon(const TIconList &list)
{
    for (int i = 0; i < list.Count(); ++i)
        for (const int size : SheetSizes) {
            SCOPED_TRACE(list.Names[i].toStdString() + " at " + std::to_string(size));
            const QImage glyph =
                RenderIconImage(list.Icons[size_t(i)], size, size, float(size), 0, 0, BtnFaceARGB);
            // The bar rises with the size: a 16-pixel glyph needs at least 17 changed pixels out
            // of 256, so a few stray dots do not pass as an icon.
            EXPECT_GT(CountChangedPixels(glyph, BtnFaceARGB), size) << "the icon is (almost) blank";
        }
}

} // namespace ContactSheetTest

// The icon lists and the button face are globals shared between tests. The face must be set before
// a test builds its icons, because some icons store it as a fill colour; the lists are emptied on
// both sides so that no test sees another's icons.
class IconContactSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        BtnFaceARGB = ContactSheetTest::SheetFace;
        ClearIconLists();
    }
    void TearDown() override { ClearIconLists(); }
};

// The blank checks do not abort the test, so the sheet is still saved for viewing when one of them
// fails.
TEST_F(IconContactSheet, ToolbarSetIsWrittenAndNoIconIsBlank)
{
    using namespace ContactSheetTest;
    BuildToolbarIcons();
    ExpectNoBlankIcon(ToolbarIcons);
    ExpectNoBlankIcon(ToolbarIcons2);
    const QImage sheet = ContactSheet({{QStringLiteral("ToolbarIcons"), &ToolbarIcons},
                                       {QStringLiteral("ToolbarIcons2 (disabled looks)"), &ToolbarIcons2}});
    const QString path = KavroTest::OutputDir(QStringLiteral("icons")) + QStringLiteral("/toolbar.png");
    ASSERT_TRUE(sheet.save(path)) << path.toStdString();
}

// Expects a single list here, since the direction icons have no second list of disabled looks in
// this test.
TEST_F(IconContactSheet, DirectionSetIsWrittenAndNoIconIsBlank)
{
    using namespace ContactSheetTest;
    BuildDirectionIcons();
    ExpectNoBlankIcon(DirectionIcons);
    const QImage sheet = ContactSheet({{QStringLiteral("DirectionIcons"), &DirectionIcons}});
    const QString path = KavroTest::OutputDir(QStringLiteral("icons")) + QStringLiteral("/direction.png");
    ASSERT_TRUE(sheet.save(path)) << path.toStdString();
}
