/** @file window_texts_test.cpp Window texts by component path on a small widget tree (offscreen). */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include "foundation/translation.h"
#include "foundation/ui/window_texts.h"

// Two windows: "Form_Main" with controls on an unnamed panel, a menu, a tab page, a radio group, a
// control never translated, a button tied to an action and the train-control frame that owns its own
// controls; and "Form_Other" with a button of the same name as one of the main window's.
class WindowTextsTest : public ::testing::Test {
protected:
    // The translation tables outlive a single test, so they are emptied before the windows are
    // built. The order in which the controls are created matters: the collecting test compares a
    // whole list, and that list follows this order.
    void SetUp() override
    {
        ResetTranslation();
        Main = std::make_unique<QWidget>();
        Main->setObjectName(QStringLiteral("Form_Main"));
        Main->setWindowTitle(QStringLiteral("Главен"));
        auto *panel = new QWidget(Main.get()); // unnamed: its controls belong to the window
        OK = Make<QPushButton>(panel, "B_OK");
        OK->setText(QStringLiteral("ОК"));
        OK->setToolTip(QStringLiteral("Потвърди"));
        Info = Make<QLabel>(panel, "L_Info");
        Info->setText(QStringLiteral("Инфо"));
        Mode = Make<QComboBox>(panel, "CB_Mode");
        Mode->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                        QStringLiteral("e")});
        Notes = Make<QPlainTextEdit>(panel, "M_Notes");
        Notes->setPlainText(QStringLiteral("one\n\nthree"));
        Value = Make<QLineEdit>(panel, "E_Value");
        Value->setText(QStringLiteral("E_Value")); // a text that only repeats the name is not collected
        Radio = Make<QGroupBox>(panel, "RG_Side");
        Radio->setTitle(QStringLiteral("Страна"));
        Radio->setProperty("kavroRadioGroup", true);
        // The radio buttons get no object names, so their texts are reached through the group as
        // Items.0 and Items.1, in the order they are created here.
        new QRadioButton(QStringLiteral("Ляво"), Radio);
        new QRadioButton(QStringLiteral("Дясно"), Radio);
        // The _dntr_ in the name keeps the control out of translation: applying leaves its text
        // alone and the full text list omits it, though collecting directly from the window still
        // returns it.
        Keep = Make<QPushButton>(panel, "B_Print_dntr_");
        Keep->setText(QStringLiteral("Keep"));
        auto *bar = new QMenuBar(Main.get());
        // The menu is only a child of the bar and is not added to it with addMenu, so the bar's
        // own actions do not lead to it. It has to be found through the parent and child tree.
        File = Make<QMenu>(bar, "File1");
        File->setTitle(QStringLiteral("Файл"));
        Open = Make<QAction>(File, "Open1");
        Open->setText(QStringLiteral("Отвори"));
        File->addAction(Open);
        Separator = File->addSeparator();
        // A name and a text are given on purpose: the separator then has all that a collected
        // entry needs, and its absence from the lists shows that separators are skipped as such.
        Separator->setObjectName(QStringLiteral("N1"));
        Separator->setText(QStringLiteral("-"));
        auto *tabs = new QTabWidget(Main.get());
        // The page starts without a parent because addTab takes it over and places it inside the
        // tab widget. Its caption is the tab's text, which the tab widget holds, not the page.
        Page = Make<QWidget>(nullptr, "TS_General");
        tabs->addTab(Page, QStringLiteral("Общи"));
        Act = Make<QAction>(Main.get(), "Act1");
        Act->setText(QStringLiteral("Действие"));
        Tool = Make<QToolButton>(panel, "SB_Act");
        // The button takes its text from the action, so translating Act1 is enough and the button
        // gets no line of its own in the lists.
        Tool->setDefaultAction(Act);
        Frame = Make<QWidget>(panel, "F_TrainCtrl1");
        // This property makes the frame an owner, so B_Power is found as F_TrainCtrl1.B_Power and
        // no longer directly under the window. The unnamed panel lacks it, and its controls count
        // as the window's own.
        Frame->setProperty("kavroOwner", true);
        Inner = Make<QPushButton>(Frame, "B_Power");
        Inner->setText(QStringLiteral("Ток"));

        Other = std::make_unique<QWidget>();
        Other->setObjectName(QStringLiteral("Form_Other"));
        OtherOK = Make<QPushButton>(Other.get(), "B_OK");
        OtherOK->setText(QStringLiteral("Друг"));
    }
    void TearDown() override
    {
        // Deleting a window deletes its whole tree, so the plain pointers of the fixture are not
        // valid after this.
        Main.reset();
        Other.reset();
        ResetTranslation();
    }

    // Creates an object under a parent and names it. Widget constructors take a QWidget parent, so
    // the QObject pointer is cast for them, while actions take it as it is. A null parent stays
    // null through the cast, as the tab page needs; a parent that is not a widget would also turn
    // into null and leave the new widget without an owner.
    template <class T>
    static T *Make(QObject *parent, const char *name)
    {
        T *object;
        if constexpr (std::is_base_of_v<QWidget, T>)
            object = new T(qobject_cast<QWidget *>(parent));
        else
            object = new T(parent);
        object->setObjectName(QString::fromLatin1(name));
        return object;
    }

    // The two windows own all the objects below, directly or through their children. They have no
    // parent themselves, so lookups that start from the application must find them as top-level
    // windows.
    std::unique_ptr<QWidget> Main, Other;
    QPushButton *OK = nullptr, *Keep = nullptr, *Inner = nullptr, *OtherOK = nullptr;
    QLabel *Info = nullptr;
    QComboBox *Mode = nullptr;
    QPlainTextEdit *Notes = nullptr;
    QLineEdit *Value = nullptr;
    QGroupBox *Radio = nullptr;
    QMenu *File = nullptr;
    QAction *Open = nullptr, *Separator = nullptr, *Act = nullptr;
    QWidget *Page = nullptr, *Frame = nullptr;
    QToolButton *Tool = nullptr;
};

TEST_F(WindowTextsTest, FindComponentByPathFollowsOwners)
{
    struct Case {
        const char *path;
        QObject *expected;
    } cases[] = {
        {"Form_Main", Main.get()},
        {"Form_Main.B_OK", OK},
        {"form_main.b_ok", OK},
        {"Form_Other.B_OK", OtherOK},
        {"Form_Main.Open1", Open},                // menu items belong to the window
        {"Form_Main.File1", File},
        {"Form_Main.File1.Open1", nullptr},       // a menu owns nothing
        {"Form_Main.F_TrainCtrl1.B_Power", Inner},
        {"Form_Main.B_Power", nullptr},           // owned by the frame, not the window
        {"Unknown.Form_Other.B_OK", OtherOK},     // an unknown first part resolves the rest from the application
        {"Form_Main.B_OK.Caption", nullptr},
        {"Form_Main.Nothing", nullptr},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FindComponentByPath(QString::fromLatin1(c.path)), c.expected);
    }
    // With a starting object the path begins below it, so neither the window nor the frame is
    // named.
    EXPECT_EQ(FindComponentByPath(QStringLiteral("B_Power"), Frame), Inner);
}

// A scope of remembered lookups answers every path as a lookup without one does, scopes nest, and a
// component made after Forget is found.
TEST_F(WindowTextsTest, LiveLookupsInAScopeFindWhatLookupsWithoutOneFind)
{
    const char *const paths[] = {"Form_Main",         "form_main.b_ok",   "Form_Other.B_OK",
                                 "Form_Main.Open1",   "Form_Main.File1.Open1", "Form_Main.F_TrainCtrl1.B_Power",
                                 "Form_Main.B_Power", "Unknown.Form_Other.B_OK", "Form_Main.Nothing", ""};
    // These answers are taken before any scope exists and serve as the reference for the lookups
    // inside one, including the paths that find nothing.
    std::vector<QObject *> expected;
    for (const char *path : paths)
        expected.push_back(FindLiveComponentByPath(QString::fromLatin1(path)));
    // One known answer is checked, since the comparison below would also pass if every lookup
    // returned null.
    EXPECT_EQ(expected[1], OK);
    {
        TLiveComponentScope scope;
        for (size_t i = 0; i < std::size(paths); ++i) {
            SCOPED_TRACE(paths[i]);
            EXPECT_EQ(FindLiveComponentByPath(QString::fromLatin1(paths[i])), expected[i]);
            {
                // The nested scope ends before the next lookup, which shows that closing it leaves
                // the outer scope working.
                TLiveComponentScope inner;
                EXPECT_EQ(FindLiveComponentByPath(QString::fromLatin1(paths[i])), expected[i]);
            }
            EXPECT_EQ(FindLiveComponentByPath(QString::fromLatin1(paths[i])), expected[i]);
        }
        EXPECT_EQ(FindLiveComponentByPath(QStringLiteral("B_Power"), Frame), Inner);
        auto *late = Make<QPushButton>(Main.get(), "B_Late");
        // The button is created first and Forget is called after it. Without that call the open
        // scope may still answer from what it remembered before the button existed.
        scope.Forget();
        EXPECT_EQ(FindLiveComponentByPath(QStringLiteral("Form_Main.B_Late")), late);
    }
}

TEST_F(WindowTextsTest, ApplyTextLinesSetsOnlyTextProperties)
{
    // Usable lines are mixed with lines that must have no effect: an index out of range, a
    // property that is not a text, a missing component, a message line and a line without an
    // equals sign. None of these stops the run, so the lines after them still apply.
    const QStringList lines = {
        QStringLiteral("Form_Main.Caption=Main window"),
        QStringLiteral("Form_Main.B_OK.Caption=OK"),
        QStringLiteral("Form_Main.B_OK.Hint=Confirm"),
        QStringLiteral("Form_Main.L_Info.Caption=<b>Info</b>"),
        QStringLiteral("Form_Main.CB_Mode.Items.1=Beta"),
        QStringLiteral("Form_Main.CB_Mode.Items.7=ignored"),   // beyond the five items
        QStringLiteral("Form_Main.CB_Mode.Items.-1=ignored"),
        QStringLiteral("Form_Main.M_Notes.Lines.1=two"),
        QStringLiteral("Form_Main.RG_Side.Items.1=Right"),
        QStringLiteral("Form_Main.RG_Side.Caption=Side"),
        QStringLiteral("Form_Main.E_Value.Text=12.5"),
        QStringLiteral("Form_Main.File1.Caption=&File"),
        QStringLiteral("Form_Main.Open1.Caption=&Open..."),
        QStringLiteral("Form_Main.TS_General.Caption=General"),
        QStringLiteral("Form_Main.F_TrainCtrl1.B_Power.Caption=Power"),
        QStringLiteral("Form_Main.B_Print_dntr_.Caption=Changed"), // never translated
        QStringLiteral("Form_Main.B_OK.objectName=Renamed"),       // not a text property
        QStringLiteral("Form_Main.B_OK.Enabled=False"),
        QStringLiteral("Form_Other.B_OK.Caption="),                // empty: the text stays
        QStringLiteral("$m_Error=Error"),
        QStringLiteral("no equals sign"),
        QStringLiteral("Form_Gone.B_OK.Caption=nowhere"),
    };
    ASSERT_TRUE(ApplyTextLines(lines));
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("Main window"));
    EXPECT_EQ(OK->text(), QStringLiteral("OK"));
    EXPECT_EQ(OK->toolTip(), QStringLiteral("Confirm"));
    // Both names are real properties of the button, so these two checks show that a language line
    // cannot reach beyond the texts.
    EXPECT_EQ(OK->objectName(), QStringLiteral("B_OK"));
    EXPECT_TRUE(OK->isEnabled());
    EXPECT_EQ(Info->text(), QStringLiteral("<b>Info</b>"));
    // Plain text format makes the label show the tags as characters. Left to detect the format
    // itself, a QLabel would take this text for rich text.
    EXPECT_EQ(Info->textFormat(), Qt::PlainText);
    EXPECT_EQ(Mode->itemText(1), QStringLiteral("Beta"));
    // The lines for items 7 and -1 did not add an entry.
    EXPECT_EQ(Mode->count(), 5);
    EXPECT_EQ(Notes->toPlainText(), QStringLiteral("one\ntwo\nthree"));
    // A radio group's items have no names of their own: the language line numbers them, and the engine,
    // which works on any window, counts the group's radio buttons to find the one a number means.
    EXPECT_EQ(Radio->findChildren<QRadioButton *>().at(1)->text(), QStringLiteral("Right"));
    EXPECT_EQ(Radio->title(), QStringLiteral("Side"));
    // The value has a dot of its own, so only the part before the equals sign may be split into
    // path parts.
    EXPECT_EQ(Value->text(), QStringLiteral("12.5"));
    EXPECT_EQ(File->title(), QStringLiteral("&File"));
    EXPECT_EQ(Open->text(), QStringLiteral("&Open..."));
    // Inside a QTabWidget the parent of a page is the internal stack, and the parent of the stack
    // is the tab widget, hence the two steps up.
    EXPECT_EQ(qobject_cast<QTabWidget *>(Page->parentWidget()->parentWidget())->tabText(0), QStringLiteral("General"));
    EXPECT_EQ(Inner->text(), QStringLiteral("Power"));
    EXPECT_EQ(Keep->text(), QStringLiteral("Keep"));
    EXPECT_EQ(OtherOK->text(), QStringLiteral("Друг"));
}

TEST_F(WindowTextsTest, ListLineForAComponentWithoutThatListStopsApplying)
{
    const QStringList lines = {
        QStringLiteral("Form_Main.B_OK.Caption=first"),
        QStringLiteral("Form_Main.B_OK.Items.0=no list"),
        QStringLiteral("Form_Main.L_Info.Caption=after"),
    };
    // A component that exists but has no such list ends the run with false. Nothing is rolled
    // back: the caption set by the first line stays, and the line after the failing one is never
    // reached.
    EXPECT_FALSE(ApplyTextLines(lines));
    EXPECT_EQ(OK->text(), QStringLiteral("first"));
    EXPECT_EQ(Info->text(), QStringLiteral("Инфо"));
    // A list line whose component does not exist is only skipped.
    EXPECT_TRUE(ApplyTextLines({QStringLiteral("Form_Main.CB_Gone.Items.0=x")}));
}

TEST_F(WindowTextsTest, CollectComponentTextsListsTheWindowTexts)
{
    QStringList lines;
    // The arguments are the component to start from, the list to append to, the text put before
    // each path and the properties to leave out.
    CollectComponentTexts(Main.get(), lines, QString(), {});
    // The lines for the frame's controls start at the frame, without the window's name. Absent are
    // E_Value, whose text equals its name, the button tied to an action and the separator.
    const QStringList expected = {
        QStringLiteral("Form_Main.Caption=Главен"),
        QStringLiteral("Form_Main.B_OK.Caption=ОК"),
        QStringLiteral("Form_Main.B_OK.Hint=Потвърди"),
        QStringLiteral("Form_Main.L_Info.Caption=Инфо"),
        QStringLiteral("Form_Main.CB_Mode.Items.0=a"),
        QStringLiteral("Form_Main.CB_Mode.Items.1=b"),
        QStringLiteral("Form_Main.CB_Mode.Items.2=c"),
        QStringLiteral("Form_Main.CB_Mode.Items.3=d"),
        QStringLiteral("Form_Main.CB_Mode.Items.4=e"),
        QStringLiteral("Form_Main.M_Notes.Lines.0=one"),
        QStringLiteral("Form_Main.M_Notes.Lines.1="),
        QStringLiteral("Form_Main.M_Notes.Lines.2=three"),
        QStringLiteral("Form_Main.RG_Side.Caption=Страна"),
        QStringLiteral("Form_Main.RG_Side.Items.0=Ляво"),
        QStringLiteral("Form_Main.RG_Side.Items.1=Дясно"),
        QStringLiteral("Form_Main.B_Print_dntr_.Caption=Keep"),
        QStringLiteral("F_TrainCtrl1.B_Power.Caption=Ток"),
        QStringLiteral("Form_Main.File1.Caption=Файл"),
        QStringLiteral("Form_Main.Open1.Caption=Отвори"),
        QStringLiteral("Form_Main.TS_General.Caption=Общи"),
        QStringLiteral("Form_Main.Act1.Caption=Действие"),
    };
    EXPECT_EQ(lines, expected);

    QStringList withoutHints;
    // The prefix is put in front unchanged, so it has to bring its own dot. Leaving out Hint drops
    // the tooltip line and keeps the caption.
    CollectComponentTexts(OK, withoutHints, QStringLiteral("Form_Main."), {QStringLiteral("Hint")});
    EXPECT_EQ(withoutHints, QStringList({QStringLiteral("Form_Main.B_OK.Caption=ОК")}));
}

TEST_F(WindowTextsTest, BuildUITextListFiltersAndRoundTrips)
{
    // Message lines come from the translation tables and not from a widget, and the built list
    // holds them next to the window texts.
    TranslationTables().SetMessageLines({QStringLiteral("$m_Error=Грешка"), QStringLiteral("$b_OK=OK")});
    const QStringList lines = BuildUITextList();
    EXPECT_TRUE(lines.contains(QStringLiteral("$m_Error=Грешка")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Form_Main.F_TrainCtrl1.B_Power.Caption=Ток")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Form_Other.B_OK.Caption=Друг")));
    for (const QString &line : lines) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_FALSE(line.contains(QStringLiteral("_dntr_")));
        // The main window's own title is left out of this list, although collecting directly from
        // that window returns it.
        EXPECT_FALSE(line.startsWith(QStringLiteral("Form_Main.Caption")));
        EXPECT_FALSE(line.contains(QStringLiteral("SB_Act"))); // tied to an action
        EXPECT_FALSE(line.contains(QStringLiteral(".N1.")));   // a menu separator
    }

    // Every listed window text resolves: applying the list after a change restores the texts.
    OK->setText(QStringLiteral("changed"));
    Inner->setText(QStringLiteral("changed"));
    Mode->setItemText(4, QStringLiteral("changed"));
    // The list also holds message lines; applying skips them, so the list can be passed back
    // whole.
    ASSERT_TRUE(ApplyTextLines(lines));
    EXPECT_EQ(OK->text(), QStringLiteral("ОК"));
    EXPECT_EQ(Inner->text(), QStringLiteral("Ток"));
    EXPECT_EQ(Mode->itemText(4), QStringLiteral("e"));
}

TEST_F(WindowTextsTest, TranslationEngineAppliesThroughTheInstalledAppliers)
{
    InstallWindowTextAppliers();
    // A row holds the path, the source text and the translation. The second row has no
    // translation, so the label keeps its source text.
    TranslationTables().SetRows({{QStringLiteral("Form_Main.B_OK.Caption"), QStringLiteral("ОК"), QStringLiteral("OK")},
                                 {QStringLiteral("Form_Main.L_Info.Caption"), QStringLiteral("Инфо"), QString()}});
    EXPECT_TRUE(TranslationTables().ApplyTexts());
    EXPECT_EQ(OK->text(), QStringLiteral("OK"));
    EXPECT_EQ(Info->text(), QStringLiteral("Инфо"));

    TranslationTables().SetInterfaceFont(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(Main->font().family(), QStringLiteral("DejaVu Sans"));
    // The appliers are registered for the whole program. They are removed here so that later tests
    // do not change widgets through them.
    SetTextLinesApplier(nullptr);
    SetInterfaceFontApplier(nullptr);
}

// The start gives the interface font to the application before any window is built: a window showing it
// already is left as it is (neither it nor its controls are told of a font change, which would lay them
// out anew), one in another family gets it.
TEST(InterfaceFontTest, AWindowShowingTheInterfaceFontAlreadyIsLeftAsItIs)
{
    // Counts font change events on the widgets it is installed on. Returning false passes the
    // event on, so the widget still handles it and the fonts really change.
    struct TFontChanges : QObject {
        int Count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            Count += event->type() == QEvent::FontChange;
            return false;
        }
    };
    // The application font is shared by all tests, so it is saved here and put back at the end.
    const QFont before = QApplication::font();
    QFont sans = before;
    sans.setFamily(QStringLiteral("DejaVu Sans"));
    QApplication::setFont(sans);
    QWidget shown;
    shown.setObjectName(QStringLiteral("Form_Shown"));
    auto *shownChild = new QPushButton(&shown);
    QWidget other;
    other.setObjectName(QStringLiteral("Form_Serif"));
    QFont serif = other.font();
    serif.setFamily(QStringLiteral("DejaVu Serif"));
    // Setting the font on the window makes it differ from the application font, and the label
    // created below inherits it.
    other.setFont(serif);
    auto *otherChild = new QLabel(&other);
    TFontChanges shownChanges, otherChanges;
    // The filters are installed after all the fonts are set up, so only changes made by the call
    // under test are counted.
    shown.installEventFilter(&shownChanges);
    shownChild->installEventFilter(&shownChanges);
    otherChild->installEventFilter(&otherChanges);

    InstallWindowTextAppliers();
    TranslationTables().SetInterfaceFont(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(shownChanges.Count, 0);
    EXPECT_EQ(shownChild->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(other.font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(otherChild->font().family(), QStringLiteral("DejaVu Sans"));
    EXPECT_GT(otherChanges.Count, 0);

    SetTextLinesApplier(nullptr);
    SetInterfaceFontApplier(nullptr);
    QApplication::setFont(before);
}
