/** @file once_reports_test.cpp Reports shown once per text, however often they are made. */
#include <gtest/gtest.h>

#include "foundation/message_box.h"
#include "foundation/once_reports.h"
#include "tests/scripted_message_box.h"

namespace OnceReportsTest {

// Checks that a report repeated with the same text reaches the message box once while its count
// keeps rising. The fixture resets the message box state before and after the test, because what
// has already been shown is remembered outside the fixture and would otherwise silence reports
// made later. Box records what was shown and beeped.
class OnceReports : public ::testing::Test {
protected:
    void SetUp() override { ResetMessageBoxState(); }
    void TearDown() override { ResetMessageBoxState(); }

    KavroTest::TScriptedMessageBox Box;
};

TEST_F(OnceReports, EachTextIsShownOnceAndCountedAfterwards)
{
    const QString wrongRoute = QStringLiteral("TCrossRail.GetDataAt: Wrong route (2)");
    const QString wrongJoint = QStringLiteral("TCrossRail.GetRouteAt: Wrong JP (7)");
    // The two texts alternate, so 200 calls leaving two boxes prove that every earlier text is
    // remembered, not just the last one.
    for (int frame = 0; frame < 100; ++frame) {
        ReportOnce(wrongRoute);
        ReportOnce(wrongJoint, TMsgDlgType::mtWarning);
    }
    ASSERT_EQ(Box.Shown.size(), 2u);
    EXPECT_EQ(Box.Shown[0].Message, wrongRoute);
    EXPECT_EQ(Box.Shown[0].Type, TMsgDlgType::mtError);
    EXPECT_EQ(Box.Shown[0].Buttons, mbOKOnly);
    EXPECT_EQ(Box.Shown[1].Message, wrongJoint);
    EXPECT_EQ(Box.Shown[1].Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(Box.Beeps.size(), 2u);
    EXPECT_EQ(ReportCount(wrongRoute), 100);
    EXPECT_EQ(ReportCount(QStringLiteral("never reported")), 0);

    // After a reset the same text is shown again.
    ResetMessageBoxState();
    ReportOnce(wrongRoute);
    EXPECT_EQ(Box.Shown.size(), 3u);
    EXPECT_EQ(ReportCount(wrongRoute), 1);
}

} // namespace OnceReportsTest
