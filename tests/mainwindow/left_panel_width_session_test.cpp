// The library panel's width, as the user drags its splitter, is kept when the program is left through
// File > Exit and given back at the next start. A panel left at its default width keeps nothing (an
// earlier kept width is forgotten), and a kept width that is no number is ignored.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTest>

#include "session_fixture.h"
#include "foundation/system_routines.h"
#include "tests/test_support.h"

namespace LeftPanelWidthSessionTest {

using namespace CommandsTest;

class TLeftPanelWidthTest : public TProgramSessionTest {
protected:
    void SetUp() override
    {
        TProgramSessionTest::SetUp();
        // The data folder outlives the test; TearDown removes what this test leaves there.
        for (const QString &name : QStringList{LeftPanelWidthFileName()} + LeftPanelCloseMarkFileNames()) {
            QFile::remove(name);
            InstalledUserFiles.append(name);
        }
    }
    static QSplitter *Splitter(TForm_Main &main) { return main.findChild<QSplitter *>(QStringLiteral("Splitter_L")); }
    static QWidget *Panel(TForm_Main &main) { return main.findChild<QWidget *>(QStringLiteral("Panel_Left")); }
    /** Drags the handle between the library panel and the plan by `dx` pixels, as the mouse does. */
    static void DragSplitter(TForm_Main &main, int dx)
    {
        QSplitterHandle *handle = Splitter(main)->handle(1);
        const QPoint from = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(handle, from + QPoint(dx, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
        QApplication::processEvents();
    }
    /** Leaves the program through File > Exit. */
    void Exit(TForm_Main &main)
    {
        ChooseFromMenu(main.Action(QStringLiteral("File1"))->menu(), main.Action(QStringLiteral("Exit1")));
        Program.reset();
    }
    static QByteArray KeptText(const QString &name = LeftPanelWidthFileName())
    {
        QFile file(name);
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }
};

TEST_F(TLeftPanelWidthTest, ADraggedWidthIsKeptAtExitAndGivenBackAtTheNextStart)
{
    TForm_Main &main = StartProgram(QSize(1000, 700));
    ASSERT_TRUE(Splitter(main) && Panel(main));
    const int defaultWidth = Panel(main)->property("Tag").toInt();
    ASSERT_GT(defaultWidth, 0);
    EXPECT_EQ(Panel(main)->width(), std::max(defaultWidth, Panel(main)->minimumWidth())) << "no width kept yet";

    DragSplitter(main, 37);
    const int dragged = Panel(main)->width();
    ASSERT_NE(dragged, defaultWidth) << "the drag moved the splitter";
    Exit(main);
    EXPECT_EQ(KeptText(), QByteArray::number(dragged));

    TForm_Main &again = StartProgram(QSize(1000, 700));
    EXPECT_EQ(Panel(again)->width(), dragged) << "the kept width comes back";

    // Dragged back to the default width, nothing is kept any more.
    DragSplitter(again, defaultWidth - dragged);
    ASSERT_EQ(Panel(again)->width(), defaultWidth);
    Exit(again);
    EXPECT_FALSE(QFile::exists(LeftPanelWidthFileName()));
}

// Every close through File > Exit leaves "0" in two further files of the data folder, at the default width
// (no width kept) as after a drag, whatever they held before.
TEST_F(TLeftPanelWidthTest, EveryExitLeavesZeroInTheTwoCloseMarks)
{
    const QStringList marks = LeftPanelCloseMarkFileNames();
    ASSERT_EQ(marks.size(), 2);
    for (const int dx : {0, 41}) {
        SCOPED_TRACE(dx);
        for (const QString &mark : marks)
            KavroTest::WriteFileBytes(mark, "1\r\n");
        TForm_Main &main = StartProgram(QSize(1000, 700));
        if (dx != 0)
            DragSplitter(main, dx);
        Exit(main);
        for (const QString &mark : marks)
            EXPECT_EQ(KeptText(mark), QByteArray("0")) << mark.toStdString();
        EXPECT_EQ(QFile::exists(LeftPanelWidthFileName()), dx != 0);
    }
}

TEST_F(TLeftPanelWidthTest, AKeptWidthThatIsNoNumberLeavesTheDefault)
{
    for (const QByteArray &kept : {QByteArray("wide\r\n"), QByteArray(""), QByteArray("12x\r\n")}) {
        SCOPED_TRACE(kept.constData());
        {
            QFile file(LeftPanelWidthFileName());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(kept);
        }
        TForm_Main &main = StartProgram(QSize(1000, 700));
        const int defaultWidth = Panel(main)->property("Tag").toInt();
        EXPECT_EQ(Panel(main)->width(), std::max(defaultWidth, Panel(main)->minimumWidth()));
        Program.reset();
    }
}

} // namespace LeftPanelWidthSessionTest
