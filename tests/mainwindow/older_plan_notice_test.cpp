// File > Open of a plan in the older file format, whose figures the reading put in the newer drawing order:
// the notice after the opening speaks of the plan (no library is involved), in its box or, once the user
// silenced the box, in the status bar.
#include <QAction>
#include <QApplication>
#include <QTest>

#include "foundation/message_box.h"
#include "layout/plan_envelope.h"
#include "session_fixture.h"
#include "tests/test_support.h"

namespace OlderPlanNoticeTest {

using namespace CommandsTest;

class TOlderPlanNoticeTest : public TEnglishSessionTest {
protected:
    void TearDown() override
    {
        ReminderList().clear();
        TEnglishSessionTest::TearDown();
    }
};

TEST_F(TOlderPlanNoticeTest, TheConversionNoticeSpeaksOfThePlan)
{
    TForm_Main &main = StartInEnglish(QSize(1280, 800));
    // A label and a rectangle without the mark of the newer drawing order.
    const QString name = PathOf(QStringLiteral("older.olph"));
    KavroTest::WriteFileBytes(name, (PlanFileHeader + QStringLiteral("\n\n"
                                                                     "TFigText2D||||1;1;0|0|Arial|10|0\n  0=Label\n\n"
                                                                     "TFigRect||||0;0;0|1;1;1|0|0|0|0|0|0\n\n# DRELM EOF\n"))
                                        .toUtf8());
    const QString planNotice = QStringLiteral("This plan was saved in the file format of an older version of the "
                                              "program. It has been converted to the newer format, and its figures "
                                              "were put in the newer drawing order.");
    // Each opening leaves the plan changed: the next opening's question is answered No.
    Box.DefaultAnswer = mrNo;
    struct Case {
        const char *What;
        bool Silenced;
    };
    for (const Case c : {Case{"the status bar", true}, Case{"a box", false}}) {
        SCOPED_TRACE(c.What);
        ReminderList().clear();
        if (c.Silenced)
            ReminderList().append(QStringLiteral("SupFUFNO=1"));
        Box.Shown.clear();
        Host.OpenNames.push_back(name);
        main.Action(QStringLiteral("Open1"))->trigger();
        if (c.Silenced) {
            EXPECT_EQ(main.StatusText(-1), planNotice);
            continue;
        }
        const auto notice = [this]() -> const TMessageRequest * {
            for (const TMessageRequest &shown : Box.Shown)
                if (shown.Message.contains(QStringLiteral("drawing order")))
                    return &shown;
            return nullptr;
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return notice() != nullptr; }, 10000));
        const QString message = notice()->Message;
        EXPECT_TRUE(message.startsWith(planNotice + QStringLiteral("\n\n"))) << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("library"), Qt::CaseInsensitive)) << message.toStdString();
    }
}

} // namespace OlderPlanNoticeTest
