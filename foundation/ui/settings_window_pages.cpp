/** @file settings_window_pages.cpp The sections of the settings window and their controls, named as the
 *  program names them; the texts are the built-in ones the language files translate. */
#include "foundation/ui/settings_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/settings_rec.h"

namespace SettingsPagesImpl {

// Grey heading bars: the panels whose names contain "GB_" or begin with "GS_".
QLabel *Heading(QVBoxLayout *layout, const char *name, const QString &caption, QWidget *parent)
{
    // The caption label doubles as the bar: it goes to the bottom of the layout passed in, which
    // may be a column inside a page as well as the page's own layout. Callers that need the bar
    // later keep the returned pointer; the others drop it and leave the label to its Qt parent.
    auto *bar = new QLabel(caption, parent);
    bar->setObjectName(QString::fromLatin1(name));
    // A label normally leaves its background unpainted, so without this the grey set in the
    // palette below would not show.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(0xD0, 0xD0, 0xD0));
    // palette() and font() hand out copies, so a change takes effect only when the copy is set
    // back on the bar.
    bar->setPalette(palette);
    QFont font = bar->font();
    font.setBold(true);
    bar->setFont(font);
    bar->setContentsMargins(4, 2, 4, 2);
    layout->addSpacing(4);
    layout->addWidget(bar);
    return bar;
}

// T is deduced from the argument and the same pointer comes back with its concrete type, so a
// control can be created, named and stored in a typed member in one expression. The object name is
// what findChild and style sheets match, so changing a name string can break a lookup that the
// compiler does not check.
template <class T>
T *Named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The parent owns the box, as with the other helpers here that take one: Qt deletes it with the
// page, so the members holding these pointers must not delete them or outlive the page's use.
QCheckBox *Check(const char *name, const QString &caption, QWidget *parent)
{
    return Named(new QCheckBox(caption, parent), name);
}

// Ungrouped radio buttons under the same parent exclude one another in Qt. The pages give their
// radio buttons the page itself as parent, so each set of alternatives has to go through Group;
// otherwise picking a grid style, say, would clear the choice of label text.
QRadioButton *Radio(const char *name, const QString &caption, QWidget *parent)
{
    return Named(new QRadioButton(caption, parent), name);
}

// Labels that no member keeps can still be found under the page by this object name.
QLabel *Label(const char *name, const QString &caption, QWidget *parent)
{
    return Named(new QLabel(caption, parent), name);
}

/** Ends a page with a "Notice" heading and its wrapped text below the page's controls; returns the heading. */
QLabel *PageNotice(QVBoxLayout *layout, const char *name, const char *textName, const QString &text, QWidget *page)
{
    // The heading is a plain label here, without the grey bar that Heading draws. Only this label
    // is returned; the text label is reached through its object name.
    QLabel *notice = Label(name, QStringLiteral("Notice"), page);
    QLabel *noticeText = Label(textName, text, page);
    // Unwrapped, the long sentence would set the minimum width of the whole page.
    noticeText->setWordWrap(true);
    layout->addSpacing(6);
    layout->addWidget(notice);
    layout->addWidget(noticeText);
    // The stretch takes the spare height, so a page that ends with a notice adds no stretch of its
    // own.
    layout->addStretch(1);
    return notice;
}

// A symbol drawn as the button's picture: a symbol is nothing to translate.
QIcon GlyphIcon(const QString &glyph)
{
    // A QPixmap needs the GUI application object to exist, so icons can be made only while pages
    // are being built, not during static initialisation.
    QPixmap picture(20, 20);
    // A new pixmap has undefined contents; clearing it to transparent lets the button's own
    // background show around the symbol.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    // The size is in pixels, not points, so the symbol keeps its proportion to the 20 by 20
    // picture whatever the screen's resolution setting.
    font.setPixelSize(15);
    painter.setFont(font);
    painter.drawText(picture.rect(), Qt::AlignCenter, glyph);
    return QIcon(picture);
}

// The button carries no text, so the hint shown as its tooltip is what tells the user what it
// resets. Auto-raise keeps the frame hidden until the mouse is over it.
QToolButton *ResetButton(const char *name, const QString &hint, QWidget *parent)
{
    auto *button = Named(new QToolButton(parent), name);
    button->setIcon(GlyphIcon(QStringLiteral("↺")));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

// Items are numbered from 0 in the order given, and the first one added becomes the current item.
// Reordering a list therefore changes what a given index means to code that reads or sets the
// combo by index.
QComboBox *Combo(const char *name, const QStringList &items, QWidget *parent)
{
    auto *combo = Named(new QComboBox(parent), name);
    combo->addItems(items);
    return combo;
}

// A number edit: digits and one decimal separator, as the window reads them.
QLineEdit *NumberEdit(const char *name, QWidget *parent, bool decimals)
{
    auto *edit = Named(new QLineEdit(parent), name);
    // The validator matches the whole text. With decimals, "12.5", "12,5" and ".5" pass while
    // "1.2.3" and "-3" are refused; without them the edit takes up to four digits, so 9999 is the
    // largest number. Both patterns also accept an empty edit, and the decimal one accepts a lone
    // separator, so whoever reads the text must cope with input that is not a number.
    const QString pattern = decimals ? QStringLiteral("[0-9]*[.,]?[0-9]*") : QStringLiteral("[0-9]{0,4}");
    // A line edit does not take ownership of its validator; making the edit the validator's parent
    // ties their lifetimes together.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    edit->setFixedWidth(70);
    return edit;
}

// A spin box that hands out its edit, which the toolkit keeps protected.
class TEditSpinBox : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    using QSpinBox::lineEdit;
};

// An edit with up-down arrows: the spin box carries the up-down's name, its edit the edit's name.
QSpinBox *UpDown(const char *upDownName, const char *editName, int low, int high, int step, QWidget *parent)
{
    // auto keeps the type TEditSpinBox, since Named returns what it is given. Declared as
    // QSpinBox, the variable could not reach lineEdit() below. Callers get the plain base type
    // back.
    auto *spin = Named(new TEditSpinBox(parent), upDownName);
    // QSpinBox forces values set from code into this range, so a setting outside it ends up at the
    // nearer limit.
    spin->setRange(low, high);
    // The step governs the arrows only; numbers between two steps can still be typed.
    spin->setSingleStep(step);
    spin->setFixedWidth(70);
    spin->lineEdit()->setObjectName(QString::fromLatin1(editName));
    return spin;
}

// Places the widgets from left to right after the indent. The pointers are copied into the list at
// the call, so a member must be assigned before it is named in a row. The pages use the default
// indent of 8 for ordinary rows and 24 for options that depend on the row above.
QHBoxLayout *Row(QVBoxLayout *layout, std::initializer_list<QWidget *> widgets, int indent = 8)
{
    auto *row = new QHBoxLayout;
    row->addSpacing(indent);
    for (QWidget *w : widgets)
        row->addWidget(w);
    // The stretch takes the leftover width, which keeps the widgets together at the left instead
    // of spreading them across the page.
    row->addStretch(1);
    // The row has no parent until this point; adding it hands its ownership to the page's layout.
    layout->addLayout(row);
    return row;
}

// A QButtonGroup is exclusive by default, so checking one button unchecks the others of the group
// and leaves other groups alone. The group lives as long as its parent, which is why callers may
// ignore the result, and it does not own the buttons. No ids are passed, so Qt assigns negative
// ones; tell the buttons apart by pointer or property instead.
QButtonGroup *Group(QWidget *parent, std::initializer_list<QAbstractButton *> buttons)
{
    auto *group = new QButtonGroup(parent);
    for (QAbstractButton *b : buttons)
        group->addButton(b);
    return group;
}

TColorPanel *ColorBox(const char *name, QWidget *parent)
{
    auto *panel = Named(new TColorPanel(parent), name);
    // The fixed size makes the colour panels alike on every page and stops a layout from
    // stretching them.
    panel->setFixedSize(44, 20);
    return panel;
}

// Passing the page to the constructor installs the layout on it. A widget holds one layout at a
// time, so this may run once per page, and the Build methods call it before adding anything.
QVBoxLayout *PageLayout(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->setSpacing(4);
    return layout;
}

} // namespace SettingsPagesImpl

using namespace SettingsPagesImpl;

// Like the other Build methods, this one only creates, names and arranges controls: it checks
// nothing and connects no signals. It must run once per window, because it appends to
// FontSizeButtons, and a second run would leave the buttons of both runs in that list.
void TForm_Settings::BuildView2D(QWidget *page)
{
    QVBoxLayout *l = PageLayout(page);
    Heading(l, "GB_Railway", QStringLiteral("Railway"), page);
    CB_Rails = Check("CB_Rails", QStringLiteral("Rails"), page);
    CB_Sleepers = Check("CB_Sleepers", QStringLiteral("Sleepers"), page);
    CB_Centers = Check("CB_Centers", QStringLiteral("Centre lines"), page);
    CB_Borders = Check("CB_Borders", QStringLiteral("Outlines"), page);
    CB_Separators = Check("CB_Separators", QStringLiteral("Separators"), page);
    CB_Accessories = Check("CB_Accessories", QStringLiteral("Accessories"), page);
    CB_Roadbed = Check("CB_Roadbed", QStringLiteral("Roadbed"), page);
    Row(l, {CB_Rails, CB_Sleepers, CB_Centers, CB_Borders});
    Row(l, {CB_Separators, CB_Accessories, CB_Roadbed});

    Heading(l, "GB_Labels", QStringLiteral("Labels"), page);
    CB_Label = Check("CB_Label", QStringLiteral("Show labels"), page);
    Label1 = Label("Label1", QStringLiteral("Font:"), page);
    // The font list starts empty, as no entries are added here; the minimum width keeps the box
    // usable before it has any.
    CB_DrawFont = Named(new QComboBox(page), "CB_DrawFont");
    CB_DrawFont->setMinimumWidth(180);
    Row(l, {CB_Label, Label1, CB_DrawFont});
    // This row is put together by hand because its buttons come out of a loop, while Row wants a
    // fixed list. It repeats Row's indent of 8 and its closing stretch so that it lines up with
    // its neighbours.
    auto *sizes = new QHBoxLayout;
    sizes->addSpacing(8);
    sizes->addWidget(Label("L_FontSize", QStringLiteral("Size:"), page));
    // The group makes the checkable size buttons behave like radio buttons: one of them at a time
    // can be down.
    auto *sizeGroup = new QButtonGroup(page);
    for (const char *name : {"SB_FP75_dntr_", "SB_FP100_dntr_", "SB_FP125_dntr_", "SB_FP150_dntr_", "SB_FP200_dntr_",
                             "SB_FP300_dntr_"}) {
        auto *button = Named(new QToolButton(page), name);
        // The percentage is read out of the name. For "SB_FP75_dntr_", mid(5) drops "SB_FP" and
        // leaves "75_dntr_", and the part before the first underscore is "75". A new name must
        // keep the five-character start and an underscore after the digits, or toInt() yields 0
        // and the caption is wrong.
        const QString digits = QString::fromLatin1(name).mid(5).section(QLatin1Char('_'), 0, 0);
        button->setText(digits + QLatin1Char('%'));
        button->setCheckable(true);
        // The Tag carries the percentage as an integer, 75 for the button captioned "75%", so a
        // reader need not parse the text.
        button->setProperty("Tag", digits.toInt());
        sizeGroup->addButton(button);
        // The list keeps the order of the names above, from 75 to 300.
        FontSizeButtons.append(button);
        sizes->addWidget(button);
    }
    sizes->addStretch(1);
    l->addLayout(sizes);
    RB_Name = Radio("RB_Name", QStringLiteral("Name"), page);
    RB_Number = Radio("RB_Number", QStringLiteral("Number"), page);
    RB_Slope = Radio("RB_Slope", QStringLiteral("Grade"), page);
    // This set and the grid's dots and lines further down share the page as parent, so the two
    // groups are what keeps their choices independent.
    Group(page, {RB_Name, RB_Number, RB_Slope});
    CB_LabelsOverlappingAllowed = Check("CB_LabelsOverlappingAllowed", QStringLiteral("Overlapping allowed"), page);
    Row(l, {RB_Name, RB_Number, RB_Slope, CB_LabelsOverlappingAllowed});

    Heading(l, "GB_Plot", QStringLiteral("Work area"), page);
    CB_Rulers = Check("CB_Rulers", QStringLiteral("Rulers"), page);
    CB_ScrollButtons = Check("CB_ScrollButtons", QStringLiteral("Scroll buttons"), page);
    Row(l, {CB_Rulers, CB_ScrollButtons});
    CB_Grid = Check("CB_Grid", QStringLiteral("Grid"), page);
    RB_GridDots = Radio("RB_GridDots", QStringLiteral("Dots"), page);
    RB_GridLines = Radio("RB_GridLines", QStringLiteral("Lines"), page);
    Group(page, {RB_GridDots, RB_GridLines});
    Row(l, {CB_Grid, RB_GridDots, RB_GridLines});
    L_2DLinesColor_dntr_ = Label("L_2DLinesColor_dntr_", QStringLiteral("Colour:"), page);
    P_2DGridColor_dntr_ = ColorBox("P_2DGridColor_dntr_", page);
    SB_Reset2DGridColor_dntr_ = ResetButton("SB_Reset2DGridColor_dntr_", QStringLiteral("Default colour"), page);
    CB_GridAlwaysOnTop = Check("CB_GridAlwaysOnTop", QStringLiteral("Always on top"), page);
    // The deeper indent marks the colour and the drawing position as details of the grid switched
    // on in the row above.
    Row(l, {L_2DLinesColor_dntr_, P_2DGridColor_dntr_, SB_Reset2DGridColor_dntr_, CB_GridAlwaysOnTop}, 24);
    // The stretch at the bottom holds the rows at the top when the page is taller than its
    // contents.
    l->addStretch(1);
}

// Adds to CameraButtons and LightButtons as it goes, so it too may run only once per window. The
// two pads stand side by side in columns of their own, below the ordinary rows.
void TForm_Settings::BuildView3D(QWidget *page)
{
    QVBoxLayout *l = PageLayout(page);
    Heading(l, "GB_Railway3D_dntr_", QStringLiteral("Railway"), page);
    CB_Sleepers3D_dntr_ = Check("CB_Sleepers3D_dntr_", QStringLiteral("Sleepers"), page);
    CB_Separators3D_dntr_ = Check("CB_Separators3D_dntr_", QStringLiteral("Separators"), page);
    Row(l, {CB_Sleepers3D_dntr_, CB_Separators3D_dntr_});
    Heading(l, "GB_Layers_dntr_", QStringLiteral(" Layers"), page);
    CB_LayersIn3D = Check("CB_LayersIn3D", QStringLiteral("Apply the visibility of the layers in 3D"), page);
    Row(l, {CB_LayersIn3D});
    Heading(l, "GB_Baseboard_dntr_", QStringLiteral("Baseboard"), page);
    CB_InverseMovement3D = Check("CB_InverseMovement3D", QStringLiteral("Inverse movement"), page);
    CB_Grid3D = Check("CB_Grid3D", QStringLiteral("Grid"), page);
    P_GridColor_dntr_ = ColorBox("P_GridColor_dntr_", page);
    SB_ResetGridColor_dntr_ = ResetButton("SB_ResetGridColor_dntr_", QStringLiteral("Default colour"), page);
    Row(l, {CB_InverseMovement3D});
    Row(l, {CB_Grid3D, P_GridColor_dntr_, SB_ResetGridColor_dntr_});

    auto *pads = new QHBoxLayout;
    auto *camColumn = new QVBoxLayout;
    auto *lightColumn = new QVBoxLayout;
    // The two headings go into the columns rather than into the page's layout, so that each bar
    // spans just its own pad.
    Heading(camColumn, "GB_Camera", QStringLiteral("Initial camera position"), page);
    GB_LightSrc = Heading(lightColumn, "GB_LightSrc", QStringLiteral("Light source"), page);

    // The pads stand for the plan seen from above: the top row is the far side.
    LayoutImgCam = Named(new QWidget(page), "LayoutImgCam");
    auto *camGrid = new QGridLayout(LayoutImgCam);
    // Each pad has its own group, so choosing a camera position does not release the chosen light.
    auto *camGroup = new QButtonGroup(page);
    // The tags are 4, 6, 7 and 8, with a gap, so they are written out in the table and cannot be
    // derived from the loop or the grid cell. In the top row only the middle cell is filled; the
    // bottom row has three buttons.
    const struct { const char *name; int tag, row, column; const char *glyph; } cams[] = {
        {"SB_CamC", 4, 0, 1, "●"}, {"SB_CamBL", 6, 1, 0, "◤"}, {"SB_CamB", 7, 1, 1, "▲"}, {"SB_CamBR", 8, 1, 2, "◥"}};
    for (const auto &c : cams) {
        auto *b = Named(new QToolButton(LayoutImgCam), c.name);
        b->setCheckable(true);
        // The symbols lie outside Latin-1, so unlike the object names they must be decoded as
        // UTF-8.
        b->setIcon(GlyphIcon(QString::fromUtf8(c.glyph)));
        b->setProperty("Tag", c.tag);
        b->setFixedSize(28, 28);
        camGroup->addButton(b);
        camGrid->addWidget(b, c.row, c.column);
        // Positions in this list are not tags: in a list that starts empty, the first button sits
        // at index 0 but carries Tag 4. Look a camera button up by its Tag.
        CameraButtons.append(b);
    }
    // Left alignment keeps the pad at its natural size; otherwise the column would widen it and
    // pull the buttons apart.
    camColumn->addWidget(LayoutImgCam, 0, Qt::AlignLeft);
    LayoutImgLt1 = Named(new QWidget(page), "LayoutImgLt1");
    auto *lightGrid = new QGridLayout(LayoutImgLt1);
    auto *lightGroup = new QButtonGroup(page);
    // The order of the names is the order of the tags, row by row from the top left. Moving a name
    // changes both the place and the Tag of its button.
    const char *const lights[] = {"SB_LightTL", "SB_LightTC", "SB_LightTR", "SB_LightL", "SB_LightC",
                                  "SB_LightR", "SB_LightBL", "SB_LightBC", "SB_LightBR"};
    // The limit must equal the number of names above. Tag 5, for example, gives row 5 / 3 = 1 and
    // column 5 % 3 = 2, the right-hand cell of the middle row, and the name "SB_LightR".
    for (int tag = 0; tag < 9; ++tag) {
        auto *b = Named(new QToolButton(LayoutImgLt1), lights[tag]);
        b->setCheckable(true);
        b->setIcon(GlyphIcon(QStringLiteral("☀")));
        b->setProperty("Tag", tag);
        b->setFixedSize(28, 28);
        lightGroup->addButton(b);
        lightGrid->addWidget(b, tag / 3, tag % 3);
        // Here the index in the list and the Tag agree, as long as the list was empty before.
        LightButtons.append(b);
    }
    lightColumn->addWidget(LayoutImgLt1, 0, Qt::AlignLeft);
    // The camera pad has two rows and the light pad three; the stretches push both up, so they
    // start level under their headings.
    camColumn->addStretch(1);
    lightColumn->addStretch(1);
    pads->addLayout(camColumn);
    pads->addSpacing(16);
    pads->addLayout(lightColumn);
    l->addLayout(pads);

    // PageNotice brings the closing stretch with it, so none is added after this call.
    L_Notice_DRELM_V1_dntr_ = PageNotice(
        l, "L_Notice_DRELM_V1_dntr_", "L_Notice_DRELM_V1_Text_dntr_",
        QStringLiteral("The colours of the baseboard and the background, the terrain and its rendering "
                       "quality are preferences of each plan: Tools, Plan preferences."),
        page);
}

// The radius and angle edits on this page accept a decimal part, with either a point or a comma.
// Nothing here limits their size; the validator checks the form of the text and not its range.
void TForm_Settings::BuildEdit(QWidget *page)
{
    QVBoxLayout *l = PageLayout(page);
    Heading(l, "GB_FlexTracks", QStringLiteral("Flexible track"), page);
    L_FlexMinRadius = Label("L_FlexMinRadius", QStringLiteral("Minimum radius:"), page);
    // Index 0 stands for the radius of each piece's library and index 1 for the user's own value,
    // which is typed into the edit beside the combo.
    CB_FlexMinRadius = Combo("CB_FlexMinRadius", {QStringLiteral("From the library of each piece"),
                                                  QStringLiteral("Set by the user")}, page);
    E_FlexMinRadius_dntr_ = NumberEdit("E_FlexMinRadius_dntr_", page, true);
    L_Unit2_dntr_ = Label("L_Unit2_dntr_", QStringLiteral("mm"), page);
    L_Unit1_dntr_ = Label("L_Unit1_dntr_", QStringLiteral("mm"), page);
    Row(l, {L_FlexMinRadius, CB_FlexMinRadius, E_FlexMinRadius_dntr_, L_Unit2_dntr_});
    CB_GlobalValueTakesPrecedence =
        Check("CB_GlobalValueTakesPrecedence", QStringLiteral("The global value takes precedence"), page);
    // Set deeper because it qualifies the minimum radius in the row above.
    Row(l, {CB_GlobalValueTakesPrecedence}, 24);
    L_FlexMinAngle = Label("L_FlexMinAngle", QStringLiteral("Smallest angle of a curved section:"), page);
    E_FlexMinAngle_dntr_ = NumberEdit("E_FlexMinAngle_dntr_", page, true);
    L_Deg_dntr_ = Label("L_Deg_dntr_", QStringLiteral("°"), page);
    Row(l, {L_FlexMinAngle, E_FlexMinAngle_dntr_, L_Deg_dntr_});
    CB_ReducedFlexJoinTolerances =
        Check("CB_ReducedFlexJoinTolerances", QStringLiteral("Reduced joining tolerances"), page);
    SB_SetDefaultFlexProps_dntr_ = ResetButton("SB_SetDefaultFlexProps_dntr_", QStringLiteral("Default values"), page);
    Row(l, {CB_ReducedFlexJoinTolerances, SB_SetDefaultFlexProps_dntr_});
    // The radius unit sits beside the radius source while the user's value is hidden.
    L_Unit1_dntr_->hide();

    // The returned heading is kept in a member; the text below it is a child of the page and is
    // found by name.
    L_Notice_DRELM_V1 = PageNotice(
        l, "L_Notice_DRELM_V1", "L_Notice_DRELM_V1_Text",
        QStringLiteral("The joining tolerances and the drawing order of bridges and tunnels are preferences "
                       "of each plan: Tools, Plan preferences."),
        page);
}

void TForm_Settings::BuildSave(QWidget *page)
{
    QVBoxLayout *l = PageLayout(page);
    Heading(l, "GB_Autosave_Backup", QStringLiteral("Autosave and backup"), page);
    CB_AutoSave = Check("CB_AutoSave", QStringLiteral("Save a recovery copy every"), page);
    // The first name goes to the spin box and the second to the edit inside it. The arrows add or
    // subtract 5 from the current value, so a typed 7 goes to 12, not to 10, as far as the limits
    // allow.
    UD_AutoSaveTime = UpDown("UD_AutoSaveTime", "E_AutoSaveTime_dntr_", MinAutoSaveTime, MaxAutoSaveTime, 5, page);
    L_Minutes = Label("L_Minutes", QStringLiteral("minutes"), page);
    Row(l, {CB_AutoSave, UD_AutoSaveTime, L_Minutes});
    CB_BackupOnSave = Check("CB_BackupOnSave", QStringLiteral("Make a backup when a plan is saved"), page);
    Row(l, {CB_BackupOnSave});
    CB_KeepOldBackups = Check("CB_KeepOldBackups", QStringLiteral("Keep the older backups"), page);
    // Indented under the backup option, to which the keeping of older backups belongs. The layout
    // alone shows this: no enabling or disabling is set up here.
    Row(l, {CB_KeepOldBackups}, 24);
    l->addStretch(1);
}

// The number of steps is bounded by the two constants given to UpDown, so changing the permitted
// range means changing them and not this page.
void TForm_Settings::BuildMemory(QWidget *page)
{
    QVBoxLayout *l = PageLayout(page);
    Heading(l, "GB_UndoBuffer", QStringLiteral("Undo"), page);
    UD_UndoSteps = UpDown("UD_UndoSteps", "E_UndoSteps_dntr_", MinUndoSteps, MaxUndoSteps, 1, page);
    // The caption is created inside the list and kept in no member; the page owns it and its
    // object name is the way to reach it later.
    Row(l, {Label("L_UndoSteps", QStringLiteral("Undo steps:"), page), UD_UndoSteps});
    Heading(l, "GB_3DMemory_dntr_", QStringLiteral(" 3D view"), page);
    CB_Clear3DMemoryInBkg =
        Check("CB_Clear3DMemoryInBkg", QStringLiteral("Free the memory of the 3D view in the background"), page);
    Row(l, {CB_Clear3DMemoryInBkg});
    l->addStretch(1);
}

// Two separate radio sets live on this page, the button labels and the order of the libraries, and
// each gets a group of its own.
void TForm_Settings::BuildTracksPanel(QWidget *page)
{
    QVBoxLayout *l = PageLayout(page);
    Heading(l, "GB_ScalesList", QStringLiteral("Scales in the libraries menu"), page);
    CLB_ScalesList_dntr_ = Named(new QListWidget(page), "CLB_ScalesList_dntr_");
    // With sorting on, an item added later is placed by its text, so its row can differ from the
    // order of insertion and can shift as more arrive. Find a scale by its item or text, not by a
    // remembered row.
    CLB_ScalesList_dntr_->setSortingEnabled(true);
    // The height is fixed so that a long list scrolls inside its frame instead of pushing the
    // groups below it off the page.
    CLB_ScalesList_dntr_->setFixedHeight(110);
    l->addWidget(CLB_ScalesList_dntr_);
    Heading(l, "GB_ButtonLabels_dntr_", QStringLiteral(" Labels"), page);
    RB_ButtonAsName_dntr_ = Radio("RB_ButtonAsName_dntr_", QStringLiteral("Name"), page);
    RB_ButtonAsNumber_dntr_ = Radio("RB_ButtonAsNumber_dntr_", QStringLiteral("Number"), page);
    Group(page, {RB_ButtonAsName_dntr_, RB_ButtonAsNumber_dntr_});
    Row(l, {RB_ButtonAsName_dntr_, RB_ButtonAsNumber_dntr_});
    CB_HighlightTPButtons = Check("CB_HighlightTPButtons", QStringLiteral("Mark the parts used in the plan"), page);
    P_HighlightTPColor_dntr_ = ColorBox("P_HighlightTPColor_dntr_", page);
    SB_ResetHighlightTPColor_dntr_ =
        ResetButton("SB_ResetHighlightTPColor_dntr_", QStringLiteral("Default colour"), page);
    Row(l, {CB_HighlightTPButtons, Label("L_HighlightColor_dntr_", QStringLiteral("Colour:"), page),
            P_HighlightTPColor_dntr_, SB_ResetHighlightTPColor_dntr_});
    Heading(l, "GB_LibrariesOrder", QStringLiteral("Order of the libraries"), page);
    RB_SortByProducer = Radio("RB_SortByProducer", QStringLiteral("By producer"), page);
    RB_SortByScale = Radio("RB_SortByScale", QStringLiteral("By scale"), page);
    RB_NoSort = Radio("RB_NoSort", QStringLiteral("Unsorted"), page);
    // The three orders exclude one another, "Unsorted" being a choice like the others and not the
    // absence of one.
    Group(page, {RB_SortByProducer, RB_SortByScale, RB_NoSort});
    Row(l, {RB_SortByProducer, RB_SortByScale, RB_NoSort});
    Heading(l, "GB_FavoriteLibs", QStringLiteral("Favourite libraries"), page);
    // The range starts at 0, so having no favourite slots at all is a valid setting.
    UpDn_FavSlots = UpDown("UpDn_FavSlots", "E_FavSlots_dntr_", 0, MaxFavSlots, 1, page);
    // Index 0 is "Automatic" and index 1 "Fixed".
    CB_FavOrder = Combo("CB_FavOrder", {QStringLiteral("Automatic"), QStringLiteral("Fixed")}, page);
    Row(l, {Label("L_FavSlots", QStringLiteral("Slots:"), page), UpDn_FavSlots,
            Label("L_FavOrder", QStringLiteral("Order:"), page), CB_FavOrder});
    l->addStretch(1);
}

// Three sets of alternatives share this page: the length unit, the unit of grades and the way
// curved sections are described. Each has its own group, so changing one leaves the other two as
// they were.
void TForm_Settings::BuildDimensions(QWidget *page)
{
    QVBoxLayout *l = PageLayout(page);
    Heading(l, "GS_Units", QStringLiteral("Length unit"), page);
    RB_mm = Radio("RB_mm", QStringLiteral("Millimetres (mm)"), page);
    RB_in = Radio("RB_in", QStringLiteral("Inches (in)"), page);
    Group(page, {RB_mm, RB_in});
    Row(l, {RB_mm, RB_in});
    L_GridStep = Label("L_GridStep", QStringLiteral("Grid step:"), page);
    // Created without entries, unlike the combos made by Combo, whose texts are fixed in the code.
    CB_GridStep_dntr_ = Named(new QComboBox(page), "CB_GridStep_dntr_");
    // Passing false limits the step to whole numbers of at most four digits: "1000" can be typed,
    // "12.5" cannot.
    E_GridStep_dntr_ = NumberEdit("E_GridStep_dntr_", page, false);
    L_Unit_dntr_ = Label("L_Unit_dntr_", QStringLiteral("mm"), page);
    Row(l, {L_GridStep, CB_GridStep_dntr_, E_GridStep_dntr_, L_Unit_dntr_});
    Heading(l, "GB_Gradients", QStringLiteral("Grades"), page);
    RB_Percents = Radio("RB_Percents", QStringLiteral("Percent (%)"), page);
    RB_Thousands = Radio("RB_Thousands", QStringLiteral("Per mille (‰)"), page);
    Group(page, {RB_Percents, RB_Thousands});
    Row(l, {RB_Percents, RB_Thousands});
    Heading(l, "GB_FlexTracksDim_dntr_", QStringLiteral("Flexible track"), page);
    CB_ShowFlexTracksDimensions =
        Check("CB_ShowFlexTracksDimensions", QStringLiteral("Show the dimensions of the sections"), page);
    Row(l, {CB_ShowFlexTracksDimensions});
    L_FlexCurvedDimensions = Label("L_FlexCurvedDimensions", QStringLiteral("Curved sections:"), page);
    RB_FlexRadiusAngle = Radio("RB_FlexRadiusAngle", QStringLiteral("Radius and angle"), page);
    RB_FlexLengthAngle = Radio("RB_FlexLengthAngle", QStringLiteral("Length and angle"), page);
    Group(page, {RB_FlexRadiusAngle, RB_FlexLengthAngle});
    // Indented because the choice between radius and length refines the display of dimensions
    // switched on in the row above.
    Row(l, {L_FlexCurvedDimensions, RB_FlexRadiusAngle, RB_FlexLengthAngle}, 24);
    l->addStretch(1);
}

void TForm_Settings::BuildPartsList(QWidget *page)
{
    QVBoxLayout *l = PageLayout(page);
    Heading(l, "GB_PartsListContents", QStringLiteral("Contents"), page);
    // The entries are numbered 0 to 3 as listed. Index 0 is no fixed selection: it leaves the
    // choice to the menu each time.
    CB_PartsListContents = Combo("CB_PartsListContents",
                                 {QStringLiteral("Chosen from the menu each time"), QStringLiteral("All parts of the plan"),
                                  QStringLiteral("Parts in the visible layers"),
                                  QStringLiteral("Only parts in the active layer")},
                                 page);
    Row(l, {CB_PartsListContents});
    CB_PartsListGroupByLayers = Check("CB_PartsListGroupByLayers", QStringLiteral("Group by layers"), page);
    Row(l, {CB_PartsListGroupByLayers});
    Heading(l, "GB_PartsListFields", QStringLiteral("Columns"), page);
    // The columns are independent check boxes in no group, so any combination can be ticked,
    // including none. Nothing here insists on at least one column.
    CB_PartsListImage = Check("CB_PartsListImage", QStringLiteral("Picture"), page);
    CB_PartsListNumber = Check("CB_PartsListNumber", QStringLiteral("Number"), page);
    CB_PartsListName = Check("CB_PartsListName", QStringLiteral("Name"), page);
    CB_PartsListScale = Check("CB_PartsListScale", QStringLiteral("Scale"), page);
    CB_PartsListProducer = Check("CB_PartsListProducer", QStringLiteral("Producer"), page);
    Row(l, {CB_PartsListImage, CB_PartsListNumber, CB_PartsListName, CB_PartsListScale, CB_PartsListProducer});
    l->addStretch(1);
}

// This page has no input controls: it only explains an environment variable, which the code here
// neither reads nor sets.
void TForm_Settings::BuildPortable(QWidget *page)
{
    QVBoxLayout *l = PageLayout(page);
    Heading(l, "GB_PortableSettings", QStringLiteral("Portable use"), page);
    L_PortableSettings_dntr_ =
        Label("L_PortableSettings_dntr_",
              QStringLiteral("Kavroplan keeps its settings in its data folder. Set KAVROPLAN_DATA_DIR to a folder "
                             "beside the program to carry the program and its settings together."),
              page);
    // The explanation is two sentences long; wrapping lets it follow the width of the page.
    L_PortableSettings_dntr_->setWordWrap(true);
    l->addWidget(L_PortableSettings_dntr_);
    l->addStretch(1);
}

void TForm_Settings::BuildUpdates(QWidget *page)
{
    QVBoxLayout *l = PageLayout(page);
    Heading(l, "GB_UpdatesOptions", QStringLiteral("Updates"), page);
    CB_AutoCheckForUpdates = Check("CB_AutoCheckForUpdates", QStringLiteral("Check for updates at start"), page);
    // There is no helper for push buttons, so Named is used directly; it returns the QPushButton
    // pointer the member needs.
    B_CheckForUpdates_dntr_ = Named(new QPushButton(QStringLiteral("Check for updates"), page), "B_CheckForUpdates_dntr_");
    Row(l, {CB_AutoCheckForUpdates, B_CheckForUpdates_dntr_});
    Heading(l, "GB_Reminders", QStringLiteral("Messages"), page);
    B_RestoreReminders = Named(new QPushButton(QStringLiteral("Restore all messages and reminders"), page),
                               "B_RestoreReminders");
    Row(l, {B_RestoreReminders});
    l->addStretch(1);
}

// Most check boxes on this page have no member of their own and are kept in SimulationBoxes under
// their object names. The three radio sets, the combo, the slider and the push buttons do have
// members. The method also fills SimulationColorPanels, so it must run once per window.
void TForm_Settings::BuildSimulation(QWidget *page)
{
    QVBoxLayout *l = PageLayout(page);
    // Creates a box and files it under its name, but does not place it: the caller still has to
    // put it in a row. The names serve as keys and must be distinct, and a lookup must spell them
    // exactly as here.
    const auto box = [&](const char *name, const QString &caption) {
        QCheckBox *b = Check(name, caption, page);
        SimulationBoxes.insert(QString::fromLatin1(name), b);
        return b;
    };
    Heading(l, "GB_RTS_Physics", QStringLiteral("Running"), page);
    // One row per entry, in the order listed, so the table also sets the order on the page. The
    // indent is chosen by comparing names through string_view, which compares the characters;
    // comparing the two char pointers would compare addresses. "RTS_CB_NoCarBrakes" gets 24 and
    // sits under the gravity option, the rest get 8.
    for (const auto &[name, caption] : std::initializer_list<std::pair<const char *, const char *>>{
             {"RTS_CB_Gravity", "Gravity on grades"},
             {"RTS_CB_NoCarBrakes", "Cars have no brakes"},
             {"RTS_CB_FrictionInCurve", "Friction of the wheel sets in curves"},
             {"RTS_CB_DerailAtTrackEnd", "Derail at open track ends and on wrongly set routes"},
             {"RTS_CB_DerailAtHighSpeedInCurve", "Derail when entering a sharp curve fast"},
             {"RTS_CB_CrashAtHighSpeedBumpering", "Derail when running into a buffer stop fast"},
             {"RTS_CB_CrashAtHighSpeedCoupling", "Derail when coupling fast"},
             {"RTS_CB_DerailOnAbruptSlopes", "Derail on an abrupt change of grade"},
             {"RTS_CB_AutoThrowSwitches", "Throw wrongly set turnouts automatically"},
             {"RTS_CB_Inertia", "Inertia"},
             {"RTS_CB_HandleMixedScaleTracks", "Handle joined track of different scales"},
             {"RTS_CB_WarnForBadTracks", "Warn about incompatible track"}})
        Row(l, {box(name, QString::fromUtf8(caption))}, name == std::string_view("RTS_CB_NoCarBrakes") ? 24 : 8);

    Heading(l, "RTS_L_ControllerDisplay", QStringLiteral("Train controller"), page);
    RTS_RB_DigitalDisplay = Radio("RTS_RB_DigitalDisplay", QStringLiteral("Digital"), page);
    RTS_RB_AnalogDisplay = Radio("RTS_RB_AnalogDisplay", QStringLiteral("Analogue"), page);
    Group(page, {RTS_RB_DigitalDisplay, RTS_RB_AnalogDisplay});
    Row(l, {RTS_RB_DigitalDisplay, RTS_RB_AnalogDisplay, box("RTS_CB_ShowSpeedInRealScale", QStringLiteral("Speed in real scale"))});
    // The result is dropped on purpose: the box is already in SimulationBoxes, and the row below
    // fetches it from there after the two radio buttons have been made.
    box("RTS_CB_MouseWheelAsThrottle", QStringLiteral("The mouse wheel drives the throttle"));
    RTS_RB_MWAT_InController = Radio("RTS_RB_MWAT_InController", QStringLiteral("Over the controller only"), page);
    RTS_RB_MWAT_Always = Radio("RTS_RB_MWAT_Always", QStringLiteral("Also over the layout"), page);
    Group(page, {RTS_RB_MWAT_InController, RTS_RB_MWAT_Always});
    // value() yields a null pointer for an unknown key, so this text has to match the name given
    // to box above.
    Row(l, {SimulationBoxes.value(QStringLiteral("RTS_CB_MouseWheelAsThrottle"))});
    Row(l, {RTS_RB_MWAT_InController, RTS_RB_MWAT_Always}, 24);
    box("RTS_CB_KeysAsThrottle", QStringLiteral("Keys drive the throttle"));
    RTS_RB_KAT_LowerGreater = Radio("RTS_RB_KAT_LowerGreater", QStringLiteral("With the comma and period keys"), page);
    // This is a single choice without alternatives, so it joins no group. Turning auto-exclusion
    // off keeps it out of Qt's one-of-a-set handling and lets it be switched on and off by itself.
    RTS_RB_KAT_LowerGreater->setAutoExclusive(false);
    I_ThrottleKeys1 = Label("I_ThrottleKeys1", QStringLiteral("[ , ]  [ . ]"), page);
    Row(l, {SimulationBoxes.value(QStringLiteral("RTS_CB_KeysAsThrottle"))});
    Row(l, {RTS_RB_KAT_LowerGreater, I_ThrottleKeys1}, 24);

    Heading(l, "RTS_L_ControllerTimer", QStringLiteral("Timer"), page);
    Row(l, {box("RTS_CB_ShowTimer", QStringLiteral("Show the running time")),
            box("RTS_CB_AutoResetTimer", QStringLiteral("Reset it when the power is switched on"))});
    // The result is used without a null check, so the row that creates this box must stay above
    // this statement and the name must match.
    SimulationBoxes.value(QStringLiteral("RTS_CB_ShowTimer"))
        ->setToolTip(QStringLiteral("A clock of the running time below the train controller's power button; "
                                    "a double click on the clock sets it back to 0"));

    Heading(l, "RTS_L_SelectionPanel", QStringLiteral("Locomotives and rolling stock"), page);
    Row(l, {box("RTS_CB_MouseActivatedLocos", QStringLiteral("Activate a locomotive by clicking it"))});
    Row(l, {box("RTS_CB_VisualMarkOfActiveLoco", QStringLiteral("Mark the active locomotive"))});
    Row(l, {box("RTS_CB_VehicleLabels2D", QStringLiteral("Labels on the rolling stock in 2D"))});
    RTS_L_GroupVehicles = Label("RTS_L_GroupVehicles", QStringLiteral("Group the rolling stock:"), page);
    // The groupings are numbered 0 to 4 in this order; "All together" is the last.
    RTS_CB_VehicleGrouping = Combo("RTS_CB_VehicleGrouping",
                                   {QStringLiteral("By libraries"), QStringLiteral("By types"),
                                    QStringLiteral("By regions or countries"), QStringLiteral("By railway administrations"),
                                    QStringLiteral("All together")},
                                   page);
    Row(l, {RTS_L_GroupVehicles, RTS_CB_VehicleGrouping});

    Heading(l, "RTS_L_Sound", QStringLiteral("Sound"), page);
    RTS_TB_SoundVolume = Named(new QSlider(Qt::Horizontal, page), "RTS_TB_SoundVolume");
    // The slider starts at 0, so silence can also be reached with the volume and not just through
    // the mute box, which covers the locomotives.
    RTS_TB_SoundVolume->setRange(0, MaxSoundVolume);
    RTS_TB_SoundVolume->setFixedWidth(160);
    // Starts out empty and is kept in a member, so that a text can be put beside the slider later;
    // no text is set here.
    RTS_P_SoundVolume_dntr_ = Label("RTS_P_SoundVolume_dntr_", QString(), page);
    Row(l, {Label("RTS_L_SoundVolume", QStringLiteral("Volume:"), page), RTS_TB_SoundVolume, RTS_P_SoundVolume_dntr_,
            box("RTS_CB_MuteLocos", QStringLiteral("Mute the locomotives"))});

    Heading(l, "RTS_L_Colors", QStringLiteral("Colours"), page);
    // A grid rather than rows, so that the 2D and 3D panels line up below their column titles. Row
    // 0 holds the titles and column 0 the captions, which leaves the top left cell empty.
    auto *colors = new QGridLayout;
    colors->addWidget(Label("RTS_L_2D", QStringLiteral("2D"), page), 0, 1);
    colors->addWidget(Label("RTS_L_3D", QStringLiteral("3D"), page), 0, 2);
    const struct { const char *label, *caption, *panel2D, *panel3D; } rows[] = {
        {"RTS_L_TurnoutRoutes", "Turnout routes", "RTS_P_TurnoutRoutes2D_dntr_", "RTS_P_TurnoutRoutes3D_dntr_"},
        {"RTS_L_CoupledCouplers", "Coupled couplers", "RTS_P_CoupledCouplers2D_dntr_", "RTS_P_CoupledCouplers3D_dntr_"},
        {"RTS_L_FreeCouplers", "Free couplers", "RTS_P_FreeCouplers2D_dntr_", "RTS_P_FreeCouplers3D_dntr_"}};
    // Starts at 1 because row 0 is taken by the column titles.
    int row = 1;
    for (const auto &r : rows) {
        colors->addWidget(Label(r.label, QString::fromUtf8(r.caption), page), row, 0);
        for (int column : {1, 2}) {
            TColorPanel *panel = ColorBox(column == 1 ? r.panel2D : r.panel3D, page);
            // The panels are stored row by row, 2D before 3D. Starting from an empty list, the
            // index is 2 * (row - 1) + (column - 1): the 3D panel of the free couplers, in row 3
            // and column 2, has index 5. Adding or moving a table row shifts the indexes after it.
            SimulationColorPanels.append(panel);
            colors->addWidget(panel, row, column);
        }
        ++row;
    }
    // Column 3 holds nothing and absorbs the spare width, so the panels stay next to their
    // captions.
    colors->setColumnStretch(3, 1);
    colors->setContentsMargins(8, 0, 0, 0);
    l->addLayout(colors);
    Row(l, {box("RTS_CB_HideTrackColorsAtPower", QStringLiteral("Hide the track colours while the power is on"))});

    Heading(l, "RTS_L_View", QStringLiteral("View"), page);
    Row(l, {box("RTS_CB_FitToScreen", QStringLiteral("Fit the plan to the screen at start"))});
    Row(l, {box("RTS_CB_RestorePosZoom", QStringLiteral("Restore the position and zoom on exit"))});
    Row(l, {box("RTS_CB_RestoreLayers", QStringLiteral("Restore the layers on exit"))});
    Row(l, {box("RTS_CB_HighTaskPriority", QStringLiteral("High priority while running")),
            box("RTS_CB_BoostFrameRate", QStringLiteral("Highest frame rate"))});

    Heading(l, "GB_VirtualRollingStockLibs_dntr_", QStringLiteral(" Virtual rolling stock"), page);
    B_ManageVRSLibs = Named(new QPushButton(QStringLiteral("Libraries..."), page), "B_ManageVRSLibs");
    B_DownloadVRSLibs_dntr_ = Named(new QPushButton(QStringLiteral("Download..."), page), "B_DownloadVRSLibs_dntr_");
    Row(l, {B_ManageVRSLibs, B_DownloadVRSLibs_dntr_});
    l->addStretch(1);
}

// The two boxes concern different kinds of track and are not exclusive; both can be on together.
void TForm_Settings::BuildPreferences2D(QWidget *page)
{
    QVBoxLayout *l = PageLayout(page);
    Heading(l, "GB_Z_ordering", QStringLiteral("Drawing order"), page);
    CB_BridgesAlwaysOnTop = Check("CB_BridgesAlwaysOnTop", QStringLiteral("Bridges always on top"), page);
    CB_TunnelsAlwaysAtBottom = Check("CB_TunnelsAlwaysAtBottom", QStringLiteral("Tunnels always at bottom"), page);
    Row(l, {CB_BridgesAlwaysOnTop});
    Row(l, {CB_TunnelsAlwaysAtBottom});
    l->addStretch(1);
}

void TForm_Settings::BuildPreferences3D(QWidget *page)
{
    QVBoxLayout *l = PageLayout(page);
    Heading(l, "GB_Colors3D", QStringLiteral("Colours"), page);
    P_BaseboardColor_dntr_ = ColorBox("P_BaseboardColor_dntr_", page);
    SB_ResetBaseboardColor = ResetButton("SB_ResetBaseboardColor", QStringLiteral("Default colour"), page);
    P_BackgroundColor_dntr_ = ColorBox("P_BackgroundColor_dntr_", page);
    SB_ResetBackgroundColor_dntr_ = ResetButton("SB_ResetBackgroundColor_dntr_", QStringLiteral("Default colour"), page);
    // The grid keeps the two colour panels and their reset buttons in line although the captions
    // differ in length, which separate rows would not do.
    auto *grid = new QGridLayout;
    grid->setContentsMargins(8, 0, 0, 0);
    GB_Baseboard = Label("GB_Baseboard", QStringLiteral("Baseboard:"), page);
    grid->addWidget(GB_Baseboard, 0, 0);
    grid->addWidget(P_BaseboardColor_dntr_, 0, 1);
    grid->addWidget(SB_ResetBaseboardColor, 0, 2);
    grid->addWidget(Label("L_Background", QStringLiteral("Background:"), page), 1, 0);
    grid->addWidget(P_BackgroundColor_dntr_, 1, 1);
    grid->addWidget(SB_ResetBackgroundColor_dntr_, 1, 2);
    grid->setColumnStretch(3, 1);
    l->addLayout(grid);
    Heading(l, "GB_Terrain", QStringLiteral("Terrain"), page);
    CB_Terrain3D = Check("CB_Terrain3D", QStringLiteral("Build the terrain"), page);
    Row(l, {CB_Terrain3D});
    L_RenderingQuality = Label("L_RenderingQuality", QStringLiteral("Rendering quality:"), page);
    // Index 0 leaves the quality to the program; from 1 to 4 the entries run from the fastest to
    // the best and slowest.
    CB_RenderingQuality = Combo("CB_RenderingQuality",
                                {QStringLiteral("Automatic (optimal)"), QStringLiteral("Medium (very fast)"),
                                 QStringLiteral("Normal (fast)"), QStringLiteral("Good (medium)"),
                                 QStringLiteral("Very good (slow)")},
                                page);
    Row(l, {L_RenderingQuality, CB_RenderingQuality}, 24);
    l->addStretch(1);
}

// Distance and angle each take a decimal number through NumberEdit. Neither edit has a lower or
// upper limit here, and both may be left empty.
void TForm_Settings::BuildPreferencesEdit(QWidget *page)
{
    QVBoxLayout *l = PageLayout(page);
    Heading(l, "GB_Tolerances2", QStringLiteral("Joining tolerances"), page);
    L_TolDistance = Label("L_TolDistance", QStringLiteral("Distance:"), page);
    E_TolDistance_dntr_ = NumberEdit("E_TolDistance_dntr_", page, true);
    L_Unit3_dntr_ = Label("L_Unit3_dntr_", QStringLiteral("mm"), page);
    L_TolAngle = Label("L_TolAngle", QStringLiteral("Angle:"), page);
    E_TolAngle_dntr_ = NumberEdit("E_TolAngle_dntr_", page, true);
    L_Deg2_dntr_ = Label("L_Deg2_dntr_", QStringLiteral("°"), page);
    SB_SetDefaultTolerances = ResetButton("SB_SetDefaultTolerances", QStringLiteral("Default values"), page);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(8, 0, 0, 0);
    grid->addWidget(L_TolDistance, 0, 0);
    grid->addWidget(E_TolDistance_dntr_, 0, 1);
    grid->addWidget(L_Unit3_dntr_, 0, 2);
    grid->addWidget(L_TolAngle, 1, 0);
    grid->addWidget(E_TolAngle_dntr_, 1, 1);
    grid->addWidget(L_Deg2_dntr_, 1, 2);
    // The button starts in row 0, column 3 and spans two rows and one column, so it stands beside
    // both the distance and the angle as one button for the pair.
    grid->addWidget(SB_SetDefaultTolerances, 0, 3, 2, 1);
    // Column 3 is occupied by the reset button, so the empty column that takes the spare width is
    // number 4 here.
    grid->setColumnStretch(4, 1);
    l->addLayout(grid);
    l->addStretch(1);
}
