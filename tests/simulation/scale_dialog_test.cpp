/** @file scale_dialog_test.cpp The scale-equalising dialog: laid out around its icon at 96 and 144 dots
 *  per inch, and the answers it gives for OK, Cancel, Escape and its title bar's close button. */
#include <functional>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "foundation/translation.h"
#include "simulation/ui/scale_dialog.h"

namespace {

// Builds a fresh dialog for every table row and judges it through its own controls. The first test
// shows it without waiting for an answer, lets Qt deliver the pending events, then compares
// geometry and text. The second blocks in AskScale, so a timer queued beforehand plays the user
// from inside the dialog's event loop.
TEST(ScaleDialog, ControlsAreLaidOutAroundTheIconAtEachResolution)
{
    struct Case {
        int PixelsPerInch;
        int Icon;     // the icon's side
        // The icon's right edge plus a gap of 12 pixels: 16 + 34 + 12 = 62 and 16 + 50 + 12 = 78.
        // The margins stay the same at both resolutions; only the icon grows.
        int TextLeft; // where the explanation starts
    };
    for (const Case &c : {Case{96, 34, 62}, Case{144, 50, 78}}) {
        SCOPED_TRACE(c.PixelsPerInch);
        TForm_EqualizeScales dialog(nullptr, c.PixelsPerInch);
        dialog.show();
        // Positions and the width are read only after the show and resize events have been
        // handled.
        QApplication::processEvents();
        const int w = dialog.width();
        EXPECT_EQ(dialog.Image->geometry(), QRect(16, 16, c.Icon, c.Icon));
        EXPECT_FALSE(dialog.Image->pixmap().isNull());
        EXPECT_EQ(dialog.M_Text_dntr_->x(), c.TextLeft);
        EXPECT_EQ(dialog.M_Text_dntr_->x() + dialog.M_Text_dntr_->width(), w - 8);
        EXPECT_EQ(dialog.L_NewScale->x(), c.TextLeft + 2);
        EXPECT_EQ(dialog.CB_NewScale_dntr_->x(), dialog.L_NewScale->x() + dialog.L_NewScale->width() + 8);
        EXPECT_EQ(dialog.CB_NewScale_dntr_->x() + dialog.CB_NewScale_dntr_->width(), w - 8);
        // Nothing overlaps: the label ends before the choice, the choice above the buttons.
        EXPECT_LT(dialog.CB_NewScale_dntr_->geometry().bottom(), dialog.B_OK_dntr_->y());
        EXPECT_LE(dialog.B_Cancel_dntr_->geometry().right(), w);
        EXPECT_TRUE(dialog.M_Text_dntr_->isReadOnly());
        EXPECT_EQ(dialog.M_Text_dntr_->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(dialog.M_Text_dntr_->toPlainText(),
                  Translate(QStringLiteral("$RTS_TracksRescaleText")) + QStringLiteral("\n\n(") +
                      Translate(QStringLiteral("$RTS_TracksRescaleNote")) + QLatin1Char(')'));
    }
}

TEST(ScaleDialog, OnlyOkGivesAnAnswer)
{
    struct Case {
        const char *What;
        std::function<void(TForm_EqualizeScales &)> Close;
        // Index of the chosen entry in the list given to AskScale, −1 when the dialog is left
        // without OK.
        int32_t Answer;
    };
    const Case cases[] = {
        {"OK with the first entry", [](TForm_EqualizeScales &d) { QTest::mouseClick(d.B_OK_dntr_, Qt::LeftButton); }, 0},
        {"OK with the second entry",
         [](TForm_EqualizeScales &d) {
             d.CB_NewScale_dntr_->setCurrentIndex(1);
             QTest::mouseClick(d.B_OK_dntr_, Qt::LeftButton);
         },
         1},
        {"Return takes the default button", [](TForm_EqualizeScales &d) { QTest::keyClick(&d, Qt::Key_Return); }, 0},
        {"Cancel", [](TForm_EqualizeScales &d) { QTest::mouseClick(d.B_Cancel_dntr_, Qt::LeftButton); }, -1},
        {"Escape", [](TForm_EqualizeScales &d) { QTest::keyClick(&d, Qt::Key_Escape); }, -1},
        {"the title bar's close button", [](TForm_EqualizeScales &d) { d.close(); }, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // A new dialog per case keeps the second entry chosen in one case from leaking into the
        // Return case, which expects 0.
        TForm_EqualizeScales dialog(nullptr, 96);
        QStringList shown;
        // No valid index, so the check for 0 at the end passes only if the callback ran.
        int current = -1;
        // Must be queued before AskScale, which does not return until the dialog is closed.
        QTimer::singleShot(0, &dialog, [&] {
            for (int i = 0; i < dialog.CB_NewScale_dntr_->count(); ++i)
                shown.append(dialog.CB_NewScale_dntr_->itemText(i));
            current = dialog.CB_NewScale_dntr_->currentIndex();
            // Comes last: the list and the preselected entry are read before the case changes or
            // closes anything.
            c.Close(dialog);
        });
        EXPECT_EQ(dialog.AskScale({QStringLiteral("HO (1/87)"), QStringLiteral("N (1/160)")}), c.Answer);
        EXPECT_EQ(shown, (QStringList{QStringLiteral("HO (1/87)"), QStringLiteral("N (1/160)")}));
        EXPECT_EQ(current, 0);
    }
}

} // namespace
