/** @file message_form_test.cpp Layout of the standard message box and its Qt dialog (offscreen). */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "foundation/translation.h"
#include "foundation/ui/message_form.h"

// Tests that build real dialogs touch two pieces of process-wide state, the translation and the
// installed message box handler. The fixture resets the first before and after a test and puts the
// second back afterwards, so a caption loaded or a handler installed by one test does not leak
// into the next. The pure layout tests use plain TEST instead, because they pass their metrics in
// and create no widgets.
class MessageFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Titles and button captions are compared with literal texts below, so a test has to start
        // from the built-in ones, whatever ran before it.
        ResetTranslation();
        Previous = MessageBoxHandler();
    }
    void TearDown() override
    {
        // Google Test calls TearDown also when a fatal assertion has left the test body early, so
        // a handler installed by InstallQtMessageBox is replaced in that case too.
        SetMessageBoxHandler(Previous);
        ResetTranslation();
    }
    IMessageBoxHandler *Previous = nullptr;
};

namespace MessageFormTestImpl {

// Metrics of a 6 × 13 pixel font: 8 × 6 / 4 = 12, 12 × 13 / 8 = 19.5 → 20, 14 × 13 / 8 = 22.75 → 23.
TMessageLayoutInput Input(TMsgDlgType type, TMsgDlgButtons buttons, QSize text)
{
    TMessageLayoutInput in;
    in.CharWidth = 6;
    in.CharHeight = 13;
    // A caption of 15 pixels plus 8 of padding needs 23, far below the minimum button width of 60
    // × 6 / 4 = 90, so buttons come out 90 wide unless a test raises a caption. WorkArea and
    // ScrollBarWidth keep their defaults here; the scrolling test sets them itself.
    in.CaptionWidths.fill(15);
    in.TextSize = text;
    in.Type = type;
    in.Buttons = buttons;
    in.ScreenSize = QSize(1920, 1080);
    in.ScreenPpi = 96;
    return in;
}

// The edges come in the order in which the buttons were placed, so comparing the list checks the
// order and the number of buttons along with their positions.
std::vector<int> ButtonLefts(const TMessageLayout &l)
{
    std::vector<int> lefts;
    for (const TMessageButtonPlace &p : l.ButtonPlaces)
        lefts.push_back(p.Rect.left());
    return lefts;
}

// sendEvent delivers the event before it returns and does not take ownership, so the event can
// live on the stack and the caller can check the widget right away, without running an event loop.
void SendKey(QWidget *widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

} // namespace MessageFormTestImpl

using MessageFormTestImpl::ButtonLefts;
using MessageFormTestImpl::Input;
using MessageFormTestImpl::SendKey;

// Each row gives a set of buttons, a text size and the complete expected geometry in pixels. The
// margins and spacings are the same for all rows because they depend on the font metrics alone, so
// the loop checks them as constants.
TEST(MessageLayout, DialogUnitsAndPlacesForTheButtonSets)
{
    struct Case {
        const char *name;
        TMessageLayoutInput in;
        int clientWidth, clientHeight, left, top;
        QRect messageRect;
        std::vector<int> buttonLefts;
        int buttonTop;
        std::optional<TMsgDlgBtn> defaultButton, cancelButton;
    };
    TMessageLayoutInput wideCancel = Input(TMsgDlgType::mtConfirmation, mbYesNoCancel, QSize(100, 40));
    // The widest caption sets the width of all three buttons: 100 + 8 = 108. The row then takes 3
    // × 108 + 2 × 6 = 336, and with two margins of 12 the client is 360 wide, which is more than
    // the text needs. The left edges follow in steps of 114: 12, 126, 240.
    wideCancel.CaptionWidths[static_cast<size_t>(TMsgDlgBtn::mbCancel)] = 100; // wider than 60 units
    // In the first row the text starts at 12 + 32 + 24 = 68, after margin, icon and spacing, and
    // the client is 68 + 200 + 12 = 280 wide. The height is 13 + 32 + 20 + 23 + 13 = 101, the icon
    // being taller than the text. The single button is centred at (280 - 90) / 2 = 95, and the box
    // at (1920 - 280) / 2 = 820. Its top, (1080 - 101) / 2 = 489.5, becomes 490. The row without
    // buttons still keeps the height of the button row.
    const Case cases[] = {
        {"information, OK", Input(TMsgDlgType::mtInformation, mbOKOnly, QSize(200, 13)), 280, 101, 820, 490,
         QRect(68, 13, 200, 13), {95}, 65, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbOK},
        {"confirmation, Yes No Cancel", wideCancel, 360, 109, 780, 486, QRect(68, 13, 100, 40), {12, 126, 240}, 73,
         TMsgDlgBtn::mbYes, TMsgDlgBtn::mbCancel},
        {"warning, Abort Retry Ignore", Input(TMsgDlgType::mtWarning, mbAbortRetryIgnore, QSize(50, 13)), 306, 101,
         807, 490, QRect(68, 13, 50, 13), {12, 108, 204}, 65, TMsgDlgBtn::mbRetry, std::nullopt},
        {"custom, OK: no icon", Input(TMsgDlgType::mtCustom, mbOKOnly, QSize(300, 13)), 324, 82, 798, 499,
         QRect(12, 13, 300, 13), {117}, 46, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbOK},
        {"error, no buttons", Input(TMsgDlgType::mtError, 0, QSize(10, 13)), 90, 101, 915, 490,
         QRect(68, 13, 10, 13), {}, 65, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TMessageLayout l = ComputeMessageLayout(c.in);
        EXPECT_EQ(l.HMargin, 12);
        EXPECT_EQ(l.VMargin, 13);
        EXPECT_EQ(l.HSpacing, 24);
        EXPECT_EQ(l.VSpacing, 20);
        EXPECT_EQ(l.ButtonHeight, 23);
        EXPECT_EQ(l.ButtonSpacing, 6);
        EXPECT_EQ(l.ClientWidth, c.clientWidth);
        EXPECT_EQ(l.ClientHeight, c.clientHeight);
        EXPECT_EQ(l.Left, c.left);
        EXPECT_EQ(l.Top, c.top);
        EXPECT_EQ(l.MessageRect, c.messageRect);
        EXPECT_EQ(ButtonLefts(l), c.buttonLefts);
        for (const TMessageButtonPlace &p : l.ButtonPlaces)
            EXPECT_EQ(p.Rect.top(), c.buttonTop);
        // These are optionals: Abort Retry Ignore has a default button but none for cancelling,
        // and an empty set has neither. Comparing the optionals whole covers the absent case as
        // well.
        EXPECT_EQ(l.DefaultButton, c.defaultButton);
        EXPECT_EQ(l.CancelButton, c.cancelButton);
        EXPECT_EQ(l.HasIcon, c.in.Type != TMsgDlgType::mtCustom);
        // IconRect is checked only when there is an icon; for mtCustom the text moves to the left
        // margin instead, as its expected left edge of 12 shows.
        if (l.HasIcon) {
            EXPECT_EQ(l.IconRect, QRect(12, 13, 32, 32));
        }
    }
}

// The caption is given 8 extra pixels, and the larger of that sum and 60 dialog units wins.
// Changing one input in steps shows both sides of the limit: 81 + 8 = 89 stays at 90, 83 + 8 = 91
// goes over it.
TEST(MessageLayout, ButtonsWidenForCaptionsButNeverBelowSixtyUnits)
{
    TMessageLayoutInput in = Input(TMsgDlgType::mtInformation, mbOKOnly, QSize(10, 13));
    in.CaptionWidths[static_cast<size_t>(TMsgDlgBtn::mbOK)] = 81; // 81 + 8 < 90
    EXPECT_EQ(ComputeMessageLayout(in).ButtonWidth, 90);
    in.CaptionWidths[static_cast<size_t>(TMsgDlgBtn::mbOK)] = 83;
    EXPECT_EQ(ComputeMessageLayout(in).ButtonWidth, 91);
    // Captions of buttons outside the set do not count.
    in.CaptionWidths[static_cast<size_t>(TMsgDlgBtn::mbHelp)] = 500;
    EXPECT_EQ(ComputeMessageLayout(in).ButtonWidth, 91);
}

TEST(MessageLayout, IconScalesWithScreenResolution)
{
    TMessageLayoutInput in = Input(TMsgDlgType::mtWarning, mbOKOnly, QSize(10, 13));
    // The icon grows with the resolution relative to 96 pixels per inch: 32 × 144 / 96 = 48.
    in.ScreenPpi = 144;
    const TMessageLayout l = ComputeMessageLayout(in);
    EXPECT_EQ(l.IconRect.size(), QSize(48, 48));
    EXPECT_EQ(l.IconTextHeight, 32); // the text is still placed for a 32-pixel icon
}

TEST(MessageLayout, RightToLeftMirrorsTheText)
{
    TMessageLayoutInput in = Input(TMsgDlgType::mtInformation, mbOKOnly, QSize(200, 13));
    // Only the text rectangle is compared here. Left to right it spans 68 to 268 of a client 280
    // wide, so mirrored it starts at 280 - 268 = 12 and keeps its size.
    in.RightToLeft = true;
    EXPECT_EQ(ComputeMessageLayout(in).MessageRect, QRect(12, 13, 200, 13));
}

TEST_F(MessageFormTest, CreateMessageFormExBuildsTheLaidOutDialog)
{
    // The tags must reach the user as typed. QLabel would otherwise detect rich text by itself,
    // which is why the label's format is checked as well as its text.
    const QString message = QStringLiteral("<b>Plain</b> text");
    auto form = CreateMessageFormEx(message, TMsgDlgType::mtConfirmation, mbYesNoCancel, -1);
    // The form keeps the layout it was built from, so the widgets are compared with that instead
    // of with fixed pixels, which would depend on the font of the machine.
    const TMessageLayout &l = form->Layout;
    EXPECT_EQ(form->size(), QSize(l.ClientWidth, l.ClientHeight));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Потвърждение"));

    auto *image = form->findChild<QLabel *>(QStringLiteral("Image"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->geometry(), l.IconRect);
    auto *label = form->findChild<QLabel *>(QStringLiteral("Message"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), message);
    EXPECT_EQ(label->geometry(), l.MessageRect);

    // The object names are in English and do not follow the translation, while the captions do.
    // Lookups by name therefore work in any language. The index also selects the entry of
    // ButtonPlaces, so the order here has to match the order of placement.
    const char *names[] = {"Yes", "No", "Cancel"};
    const char *captions[] = {"Да", "Не", "Отказ"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        auto *button = form->findChild<QPushButton *>(QString::fromLatin1(names[i]));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(captions[i]));
        EXPECT_EQ(button->geometry(), l.ButtonPlaces[i].Rect);
        EXPECT_EQ(button->isDefault(), i == 0);
    }
    // A button outside the requested set must not exist at all, not merely be hidden: findChild
    // would find a hidden one too.
    EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("OK")), nullptr);
}

TEST_F(MessageFormTest, CustomTypeHasNoIconAndTheProductCaption)
{
    auto form = CreateMessageFormEx(QStringLiteral("Hi"), TMsgDlgType::mtCustom, mbOKOnly, 2);
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("Image")), nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Drelm"));
}

TEST_F(MessageFormTest, LongMessagesWrapAndTabsAreExpanded)
{
    // This is 2,000 characters, meant to be far wider than half a screen on one line. The width
    // limit alone would also hold for a clipped text, so the height has to show more than three
    // lines.
    const QString longText = QStringLiteral("word ").repeated(400);
    auto wrapped = CreateMessageFormEx(longText, TMsgDlgType::mtInformation, mbOKOnly, -1);
    const int screenHalf = QApplication::primaryScreen()->geometry().width() / 2;
    EXPECT_LE(wrapped->Layout.MessageRect.width(), screenHalf);
    EXPECT_GT(wrapped->Layout.MessageRect.height(), 3 * GetAveCharSize(QFontMetrics(wrapped->font())).height());

    // Both texts have the same letters, so the difference in width is the tab alone. It must be
    // wider than one space; a tab that was dropped or turned into a single space would fail.
    auto plain = CreateMessageFormEx(QStringLiteral("ab"), TMsgDlgType::mtInformation, mbOKOnly, -1);
    auto tabbed = CreateMessageFormEx(QStringLiteral("a\tb"), TMsgDlgType::mtInformation, mbOKOnly, -1);
    EXPECT_GT(tabbed->Layout.MessageRect.width(),
              plain->Layout.MessageRect.width() + QFontMetrics(plain->font()).horizontalAdvance(QLatin1Char(' ')));
}

TEST(MessageLayout, ATextTallerThanTheWorkAreaScrollsAndTheBoxStaysInside)
{
    TMessageLayoutInput in = Input(TMsgDlgType::mtWarning, mbOKOnly, QSize(500, 5000));
    // The work area does not start at the origin, so a box placed relative to 0,0 instead of the
    // area's own corner would stick out at the left or top.
    in.WorkArea = QRect(100, 40, 1600, 1000);
    in.ScrollBarWidth = 15;
    const TMessageLayout l = ComputeMessageLayout(in);
    EXPECT_TRUE(l.Scrolls);
    EXPECT_EQ(l.TextSize, QSize(500, 5000));
    // The scroll bar gets its own 15 pixels next to the text, 500 + 15 = 515, so it does not cover
    // the ends of the lines.
    EXPECT_EQ(l.MessageRect.width(), 515);
    const QRect box(l.Left, l.Top, l.ClientWidth, l.ClientHeight);
    EXPECT_TRUE(in.WorkArea.contains(box)) << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    // Room is left for the title bar and the extras.
    EXPECT_LE(box.height() + 6 * 13, in.WorkArea.height());
    // Button places are relative to the client area, so they are moved by the box's corner before
    // being compared with screen coordinates.
    EXPECT_TRUE(in.WorkArea.contains(l.ButtonPlaces.at(0).Rect.translated(box.topLeft())));

    // A text that fits gets neither scrolling nor the extra width for the bar: the rectangle is
    // exactly the text's size again.
    in.TextSize = QSize(500, 300);
    EXPECT_FALSE(ComputeMessageLayout(in).Scrolls);
    EXPECT_EQ(ComputeMessageLayout(in).MessageRect.size(), QSize(500, 300));
}

TEST_F(MessageFormTest, BoxesWithHostileTextsStayOnTheScreenWithTheirOkButtonVisible)
{
    InstallQtMessageBox();
    const QRect work = QApplication::primaryScreen()->availableGeometry();
    const struct {
        const char *name;
        QString text;
        bool checkBox;
    } cases[] = {
        {"3,000 characters without a space", QString(3000, QLatin1Char('W')), false},
        {"the same with the do-not-show-again box", QStringLiteral("Note: ") + QString(3000, QLatin1Char('m')), true},
        {"many lines", QStringLiteral("line\n").repeated(400), false},
        {"many line separators and bidi controls",
         (QString(QChar(0x2028)) + QChar(0x202E) + QStringLiteral("evil") + QChar(0x2066)).repeated(300), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QRect boxRect;
        QRect okRect;
        bool okVisible = false;
        QString shown;
        // The timer is set before the box opens and fires inside the box's modal loop, while
        // ShowMessageExWithCheckBox is still running. The locals captured by reference are
        // therefore alive. An ASSERT in here leaves only the lambda, not the test.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TMessageFormEx *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // The geometry is read before the click, as the click ends the dialog. frameGeometry
            // includes the window frame, so the title bar has to fit on the screen too.
            boxRect = dialog->frameGeometry();
            QPushButton *ok = dialog->Button(TMsgDlgBtn::mbOK);
            ASSERT_NE(ok, nullptr);
            okVisible = ok->isVisible() && dialog->rect().contains(ok->geometry());
            okRect = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            shown = dialog->MessageLabel->text();
            ok->click();
        });
        TMessageRequest request;
        request.Message = c.text;
        request.Type = TMsgDlgType::mtWarning;
        if (c.checkBox)
            request.CheckBoxText = QStringLiteral("Do not show this message again");
        EXPECT_EQ(ShowMessageExWithCheckBox(request), mrOk);
        EXPECT_TRUE(work.contains(boxRect)) << boxRect.x() << "," << boxRect.y() << " " << boxRect.width() << "x"
                                            << boxRect.height() << " in " << work.width() << "x" << work.height();
        EXPECT_TRUE(okVisible);
        EXPECT_TRUE(work.contains(okRect));
        EXPECT_EQ(shown, c.text); // the whole text is there, to scroll through
    }
}

TEST_F(MessageFormTest, AWordLongerThanALineBreaksInsideIt)
{
    const QFont font = QApplication::font("QMessageBox");
    const int width = 300;
    // Without a break inside the word the height would be one line and the width 3,000 letters.
    // The two checks together require both the narrow width and the many lines.
    const QSize word = MessageTextSize(font, QString(3000, QLatin1Char('W')), width);
    EXPECT_LE(word.width(), width);
    EXPECT_GT(word.height(), 10 * QFontMetrics(font).height());
    // Ordinary words still break between words only: two words that fit stay on one line.
    EXPECT_EQ(MessageTextSize(font, QStringLiteral("two words"), width).height(),
              MessageTextSize(font, QStringLiteral("two"), width).height());
}

TEST_F(MessageFormTest, ButtonsFollowANewLanguagesCaptions)
{
    auto before = CreateMessageFormEx(QStringLiteral("x"), TMsgDlgType::mtInformation, mbOKOnly, -1);
    const QSize ave = GetAveCharSize(QFontMetrics(before->font()));
    // The minimum is 60 horizontal dialog units, rounded to the nearest pixel by adding 2 before
    // dividing by 4: an average width of 6 gives 362 / 4 = 90.
    EXPECT_GE(before->Layout.ButtonWidth, (60 * ave.width() + 2) / 4);

    const QString longCaption = QStringLiteral("A much longer caption for the OK button");
    // The row has the key, the built-in text and the translation. LoadDialogTexts has to follow
    // SetRows and come before the next box is created. The box built earlier is not used again
    // after this.
    TranslationTables().SetRows({{QStringLiteral("$b_OK"), QStringLiteral("OK"), longCaption}});
    TranslationTables().LoadDialogTexts();
    auto after = CreateMessageFormEx(QStringLiteral("x"), TMsgDlgType::mtInformation, mbOKOnly, -1);
    EXPECT_EQ(after->Layout.ButtonWidth, QFontMetrics(after->font()).horizontalAdvance(longCaption) + 8);
    EXPECT_EQ(after->findChild<QPushButton *>(QStringLiteral("OK"))->text(), longCaption);
}

TEST_F(MessageFormTest, EscapeAndCloseBoxAnswers)
{
    // Esc answers with Cancel where the set has it, otherwise with No or with a lone OK. Abort
    // Retry Ignore has no such answer, so Esc leaves the box open, while closing the window still
    // ends it with mrCancel.
    struct Case {
        const char *name;
        TMsgDlgButtons buttons;
        int escResult; // -1: Esc does nothing
    } cases[] = {
        {"Yes No Cancel", mbYesNoCancel, mrCancel},
        {"Yes No", mbYesNo, mrNo},
        {"OK", mbOKOnly, mrOk},
        {"Abort Retry Ignore", mbAbortRetryIgnore, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto form = CreateMessageFormEx(QStringLiteral("?"), TMsgDlgType::mtWarning, c.buttons, -1);
        form->show();
        SendKey(form.get(), Qt::Key_Escape);
        if (c.escResult < 0) {
            EXPECT_TRUE(form->isVisible());
            form->reject(); // the close box
            EXPECT_EQ(form->result(), mrCancel);
        } else {
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(form->result(), c.escResult);
        }
    }
}

TEST_F(MessageFormTest, HelpButtonDoesNotCloseTheBox)
{
    // Button sets are bit masks, so Help is added to the standard set by its bit. The box must
    // survive the Help click and still accept OK afterwards.
    const TMsgDlgButtons okHelp = mbOKOnly | ButtonBit(TMsgDlgBtn::mbHelp);
    auto form = CreateMessageFormEx(QStringLiteral("?"), TMsgDlgType::mtInformation, okHelp, -1);
    form->show();
    form->findChild<QPushButton *>(QStringLiteral("Help"))->click();
    EXPECT_TRUE(form->isVisible());
    form->findChild<QPushButton *>(QStringLiteral("OK"))->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->result(), mrOk);
}

TEST_F(MessageFormTest, ExtrasGrowTheDialogAndKeepButtonsAtTheBottom)
{
    auto form = CreateMessageFormEx(QStringLiteral("Text"), TMsgDlgType::mtInformation, mbOKOnly, -1);
    // Size and button position are taken before AddMessageExtras changes the form in place, so the
    // growth can be measured as a difference.
    const QSize before = form->size();
    const int buttonTop = form->findChild<QPushButton *>(QStringLiteral("OK"))->y();
    TMessageRequest request;
    request.ExtraText = QStringLiteral("<+b>More about it");
    request.Link = QStringLiteral("https://example.org/");
    request.CheckBoxText = QStringLiteral("Do not show again");
    request.Checked = true;
    AddMessageExtras(*form, request);

    // The extra text and the check box together add four times the font's pixel size. With a font
    // of 12 pixels the form grows by 48 and the button moves down by the same 48, so its distance
    // to the bottom edge stays.
    const int m = QFontInfo(form->font()).pixelSize();
    EXPECT_EQ(form->height(), before.height() + 4 * m);
    EXPECT_EQ(form->findChild<QPushButton *>(QStringLiteral("OK"))->y(), buttonTop + 4 * m);
    auto *extra = form->findChild<QLabel *>(QStringLiteral("ExtraText"));
    ASSERT_NE(extra, nullptr);
    // The leading "<+b>" is a marker: it is taken off the text and makes the label bold. The link
    // is shown as the tooltip.
    EXPECT_EQ(extra->text(), QStringLiteral("More about it"));
    EXPECT_TRUE(extra->font().bold());
    EXPECT_EQ(extra->toolTip(), request.Link);
    auto *box = form->findChild<QCheckBox *>(QStringLiteral("CheckBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    EXPECT_GE(form->width(), box->geometry().right());

    // "<-cb>" gives a plain label instead of a check box.
    auto other = CreateMessageFormEx(QStringLiteral("Text"), TMsgDlgType::mtInformation, mbOKOnly, -1);
    TMessageRequest plain;
    plain.CheckBoxText = QStringLiteral("<-cb>Just a note");
    AddMessageExtras(*other, plain);
    EXPECT_EQ(other->findChild<QCheckBox *>(), nullptr);
    ASSERT_NE(other->findChild<QLabel *>(QStringLiteral("CheckBoxLabel")), nullptr);
    EXPECT_EQ(other->findChild<QLabel *>(QStringLiteral("CheckBoxLabel"))->text(), QStringLiteral("Just a note"));
}

// A box shown while a long task shows the hourglass waits for the user with the arrow; the hourglass
// comes back when the box is answered.
TEST_F(MessageFormTest, ABoxShownDuringAWaitShowsTheArrow)
{
    InstallQtMessageBox();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // This starts as the hourglass, so the test fails if the box shows no override cursor of its
    // own to read.
    Qt::CursorShape inBox = Qt::WaitCursor;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TMessageFormEx *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (const QCursor *cursor = QApplication::overrideCursor())
            inBox = cursor->shape();
        dialog->findChild<QPushButton *>(QStringLiteral("OK"))->click();
    });
    EXPECT_EQ(ShowMessageEx(QStringLiteral("Done."), TMsgDlgType::mtInformation, mbOKOnly), mrOk);
    // Qt keeps override cursors on a stack. The shape is copied before restoreOverrideCursor
    // removes this test's own entry, as the pointer may not be used after that. The null check at
    // the end then proves the box took off exactly what it had put on.
    const QCursor *after = QApplication::overrideCursor();
    const Qt::CursorShape afterShape = after ? after->shape() : Qt::ArrowCursor;
    QApplication::restoreOverrideCursor();
    EXPECT_EQ(inBox, Qt::ArrowCursor);
    EXPECT_EQ(afterShape, Qt::WaitCursor);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MessageFormTest, QtHandlerShowsModallyWithTheGivenCaption)
{
    InstallQtMessageBox();
    QString seenTitle;
    bool seenChecked = false;
    // Answers the box from inside its modal loop, as soon as it runs.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TMessageFormEx *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seenTitle = dialog->windowTitle();
        auto *box = dialog->findChild<QCheckBox *>(QStringLiteral("CheckBox"));
        ASSERT_NE(box, nullptr);
        seenChecked = box->isChecked();
        // The box opens checked and is unchecked before No is clicked, so the two values differ.
        // The final check on request.Checked then shows that the user's state is written back into
        // the request, also for an answer other than Yes.
        box->setChecked(false);
        dialog->findChild<QPushButton *>(QStringLiteral("No"))->click();
    });
    TMessageRequest request;
    request.Message = QStringLiteral("Replace?");
    request.Type = TMsgDlgType::mtConfirmation;
    request.Buttons = mbYesNoCancel;
    request.Caption = QStringLiteral("Kavroplan");
    request.CheckBoxText = QStringLiteral("Remember");
    request.Checked = true;
    EXPECT_EQ(ShowMessageExWithCheckBox(request), mrNo);
    EXPECT_EQ(seenTitle, QStringLiteral("Kavroplan"));
    EXPECT_TRUE(seenChecked);
    EXPECT_FALSE(request.Checked);
}
