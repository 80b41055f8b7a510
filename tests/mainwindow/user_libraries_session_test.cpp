// A user's own track library, put in the folder beside the data folder that holds the user's libraries, is
// listed in the Libraries menu with the shipped ones and is chosen from there, also when it names no
// producer (the menu is grouped by producer at first).
#include <functional>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenu>

#include "layout/library_model.h"
#include "layout/ui/library_panel.h"
#include "platform/paths.h"
#include "session_fixture.h"
#include "tests/test_support.h"

namespace UserLibrariesSessionTest {

using namespace CommandsTest;

class TUserLibrariesSessionTest : public TProgramSessionTest {
protected:
    /** Puts a copy of the shipped N library under another name into the user's library folder, with the
     *  producer line replaced (none: left out). */
    void InstallOwnLibrary(const QString &fileName, const QByteArray &producerLine)
    {
        QFile shipped(QStringLiteral(KAVRO_PROGRAM_DIR) + QStringLiteral("/Lib/kavro_n.lib"));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
        QByteArray text = shipped.readAll();
        ASSERT_TRUE(text.contains("LIBNAME=N sectional track\r\n") && text.contains("LIBPRODUCER=Kavroplan\r\n"));
        text.replace("LIBNAME=N sectional track", "LIBNAME=My own track");
        text.replace("LIBPRODUCER=Kavroplan\r\n", producerLine);
        const QString to = DataLibFolder() + fileName;
        QDir().mkpath(DataLibFolder());
        InstalledUserFiles.append(to);
        KavroTest::WriteFileBytes(to, text);
    }
    /** Returns the visible item of the Libraries menu (at any depth) whose caption begins with `caption`,
     *  and the menu that holds it. */
    static QAction *MenuItem(QMenu *top, const QString &caption, QMenu *&holder)
    {
        QAction *found = nullptr;
        const std::function<void(QMenu *)> find = [&](QMenu *in) {
            for (QAction *item : in->actions()) {
                if (item->menu()) {
                    if (item->isVisible())
                        find(item->menu());
                } else if (!found && item->isVisible() && item->text().startsWith(caption)) {
                    found = item;
                    holder = in;
                }
            }
        };
        find(top);
        return found;
    }
};

TEST_F(TUserLibrariesSessionTest, AnOwnLibraryBesideTheDataFolderIsChosenFromTheLibrariesMenu)
{
    const struct {
        const char *What;
        QByteArray ProducerLine;
    } cases[] = {
        {"naming a producer", "LIBPRODUCER=Own works\r\n"},
        {"naming no producer", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        InstallOwnLibrary(QStringLiteral("own_track.lib"), c.ProducerLine);
        TForm_Main &main = StartProgram(QSize(1000, 700));
        QMenu *holder = nullptr;
        QAction *item = MenuItem(main.LibraryPanel()->LibrariesMenu(), QStringLiteral("My own track"), holder);
        ASSERT_NE(item, nullptr) << "the library is in the Libraries menu";
        // The choice becomes the start library; that file goes with the test too.
        InstalledUserFiles.append(DataFolder() + QStringLiteral("startlib.dat"));
        ChooseFromMenu(holder, item);
        const TLibrary *current = TrackLibraries().Current();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->Path, DataLibFolder() + QStringLiteral("own_track.lib"));
        const auto *name = main.findChild<QLabel *>(QStringLiteral("L_LibName"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), QStringLiteral("My own track"));
        EXPECT_FALSE(TrackLibraries().LibraryParts.empty()) << "its parts are in the palette";
        Program.reset();
    }
}

} // namespace UserLibrariesSessionTest
