/** @file print_window.cpp The print dialog and the header/footer font pop-up. */
#include "mainwindow/ui/print_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/library_routines.h"
#include "foundation/translation.h"
#include "foundation/ui/window_texts.h"
#include "mainwindow/header_footer.h"

namespace PrintWindowImpl {

/** The list entry of the printer that writes a PDF file. */
const QString PdfPrinterEntry = QStringLiteral("PDF file");

// The button belongs to `parent`, which deletes it. It keeps its pressed state after a click, so
// ApplyFont can read the choice from isChecked() when the pop-up has closed.
QToolButton *ToggleButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(text);
    button->setCheckable(true);
    return button;
}

// The cancel button's two captions repeat other windows' buttons, so that one translation serves them:
// the settings window's Cancel, and "Close" once something changed (the list selector's close button).
QString CancelCaption()
{
    // The lookup may yield nothing; the dialog's own translation of the word then serves as the
    // caption.
    return ShownComponentText(QStringLiteral("Form_Settings.B_Cancel"), QStringLiteral("Caption"))
        .value_or(TForm_Print::tr("Cancel"));
}

// MarkChanged puts this caption on the cancel button; the next showing sets it back to
// CancelCaption().
QString CloseCaption()
{
    return ShownComponentText(QStringLiteral("Form_ListSelector.B_Close"), QStringLiteral("Caption"))
        .value_or(TForm_Print::tr("Close"));
}

} // namespace PrintWindowImpl

// ---- the font pop-up ----

TForm_HdrFtrSettings::TForm_HdrFtrSettings(QWidget *parent) : QDialog(parent, Qt::Popup)
{
    using PrintWindowImpl::ToggleButton;
    // As a Qt::Popup the window closes on a press outside it, which ends in a rejection like
    // Cancel, so OpenFontPopup then applies nothing.
    setObjectName(QStringLiteral("Form_HdrFtrSettings"));
    setWindowTitle(tr("Header and footer settings"));
    auto *row = new QHBoxLayout(this);
    CB_Font_dntr_ = new QComboBox(this);
    CB_Font_dntr_->setObjectName(QStringLiteral("CB_Font_dntr_"));
    E_FontSize_dntr_ = new QSpinBox(this);
    E_FontSize_dntr_->setObjectName(QStringLiteral("E_FontSize_dntr_"));
    // The spin box clamps what setValue gives it, so a stored size of 0 shows as 6. The upper end
    // also keeps the value within the uint8_t that ApplyFont casts it to.
    E_FontSize_dntr_->setRange(6, 120);
    SB_Bold = ToggleButton(this, "SB_Bold", QStringLiteral("B"));
    SB_Italic = ToggleButton(this, "SB_Italic", QStringLiteral("I"));
    SB_Left = ToggleButton(this, "SB_Left", QStringLiteral("\u2190"));
    SB_Center = ToggleButton(this, "SB_Center", QStringLiteral("\u2194"));
    SB_Right = ToggleButton(this, "SB_Right", QStringLiteral("\u2192"));
    // One group of their own: left to themselves, exclusive buttons take every such button of the print
    // dialog around the pop-up into their group, and pressing one would clear the dialog's range choice.
    auto *alignment = new QButtonGroup(this);
    // The group is exclusive by default: checking one button releases the other two, so
    // OpenFontPopup needs to check just the one that matches the line.
    for (QToolButton *b : {SB_Left, SB_Center, SB_Right})
        alignment->addButton(b);
    B_OK_dntr_ = new QPushButton(tr("OK"), this);
    B_OK_dntr_->setObjectName(QStringLiteral("B_OK_dntr_"));
    B_Cancel_dntr_ = new QPushButton(tr("Cancel"), this);
    B_Cancel_dntr_->setObjectName(QStringLiteral("B_Cancel_dntr_"));
    // The order here is the order from left to right in the row. The element type is spelled out
    // because the pointers are of different classes, from which a plain braced list could not
    // deduce one.
    for (QWidget *w : std::initializer_list<QWidget *>{CB_Font_dntr_, E_FontSize_dntr_, SB_Bold, SB_Italic, SB_Left,
                                                       SB_Center, SB_Right, B_OK_dntr_, B_Cancel_dntr_})
        row->addWidget(w);
    // The two results reach OpenFontPopup through exec(); the pop-up itself writes nothing into
    // the header or footer record.
    connect(B_OK_dntr_, &QPushButton::clicked, this, &QDialog::accept);
    connect(B_Cancel_dntr_, &QPushButton::clicked, this, &QDialog::reject);
}

// Selects by exact name in a freshly built list, so that fonts installed since the last opening
// appear and a repeated call adds no duplicates.
void TForm_HdrFtrSettings::FillFontList(const QString &fontName)
{
    CB_Font_dntr_->clear();
    CB_Font_dntr_->addItems(QFontDatabase::families());
    int index = CB_Font_dntr_->findText(fontName);
    if (index < 0)
        index = CB_Font_dntr_->findText(QStringLiteral("Arial"));
    // With neither the wanted font nor Arial installed, Arial is put at the top, so that the box
    // has a selection and ApplyFont reads a name rather than an empty text. Pressing OK then
    // stores Arial in place of the missing font.
    if (index < 0) {
        CB_Font_dntr_->insertItem(0, QStringLiteral("Arial"));
        index = 0;
    }
    CB_Font_dntr_->setCurrentIndex(index);
}

// ---- the print dialog ----

TForm_Print::TForm_Print(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Print"));
    setWindowTitle(tr("Print"));
    // Sets the object name and hands the widget back as a plain QWidget. The static_cast around
    // each call is unchecked, so it must name the very class constructed inside it.
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    auto *grid = new QGridLayout(this);
    CB_Printers_dntr_ = static_cast<QComboBox *>(named(new QComboBox(this), "CB_Printers_dntr_"));
    B_Properties = static_cast<QPushButton *>(named(new QPushButton(tr("Properties..."), this), "B_Properties"));
    RB_PrintAll = static_cast<QRadioButton *>(named(new QRadioButton(tr("Whole plan"), this), "RB_PrintAll"));
    CB_Fullsize = static_cast<QCheckBox *>(named(new QCheckBox(tr("Full size (1:1)"), this), "CB_Fullsize"));
    RB_PrintCurrentPage = static_cast<QRadioButton *>(named(new QRadioButton(tr("Current page"), this), "RB_PrintCurrentPage"));
    CB_PrintFreePoints = static_cast<QCheckBox *>(named(new QCheckBox(tr("Free ends"), this), "CB_PrintFreePoints"));
    CB_PrintGrid = static_cast<QCheckBox *>(named(new QCheckBox(tr("Grid"), this), "CB_PrintGrid"));
    CB_PrintBckGndImg = static_cast<QCheckBox *>(named(new QCheckBox(tr("Background picture"), this), "CB_PrintBckGndImg"));
    CB_Header_dntr_ = static_cast<QComboBox *>(named(new QComboBox(this), "CB_Header_dntr_"));
    CB_Footer_dntr_ = static_cast<QComboBox *>(named(new QComboBox(this), "CB_Footer_dntr_"));
    E_Header_dntr_ = static_cast<QLineEdit *>(named(new QLineEdit(this), "E_Header_dntr_"));
    E_Footer_dntr_ = static_cast<QLineEdit *>(named(new QLineEdit(this), "E_Footer_dntr_"));
    L_StdHeader_dntr_ = static_cast<QLabel *>(named(new QLabel(this), "L_StdHeader_dntr_"));
    L_StdFooter_dntr_ = static_cast<QLabel *>(named(new QLabel(this), "L_StdFooter_dntr_"));
    SB_HeaderSettings_dntr_ = static_cast<QToolButton *>(named(new QToolButton(this), "SB_HeaderSettings_dntr_"));
    SB_FooterSettings_dntr_ = static_cast<QToolButton *>(named(new QToolButton(this), "SB_FooterSettings_dntr_"));
    B_OK = static_cast<QPushButton *>(named(new QPushButton(tr("OK"), this), "B_OK"));
    // Enter prints, also after a click on one of the boxes has taken the focus from the buttons.
    B_OK->setDefault(true);
    B_Cancel = static_cast<QPushButton *>(named(new QPushButton(tr("Cancel"), this), "B_Cancel"));
    B_FullsizePreview = static_cast<QPushButton *>(named(new QPushButton(tr("Full-size preview"), this), "B_FullsizePreview"));
    L_Header = static_cast<QLabel *>(named(new QLabel(tr("&Header:"), this), "L_Header"));
    L_Footer = static_cast<QLabel *>(named(new QLabel(tr("&Footer:"), this), "L_Footer"));
    // The buddy makes the label's underlined letter move the focus to the combo, since a label
    // cannot take input itself.
    L_Header->setBuddy(CB_Header_dntr_);
    L_Footer->setBuddy(CB_Footer_dntr_);
    // The samples name the plan's file, whose name may look like markup.
    L_StdHeader_dntr_->setTextFormat(Qt::PlainText);
    L_StdFooter_dntr_->setTextFormat(Qt::PlainText);
    // The limit matches the cut in StoreHeaderFooterTexts, so the user cannot type text that
    // storing would drop.
    E_Header_dntr_->setMaxLength(HeaderFooterTextMax);
    E_Footer_dntr_->setMaxLength(HeaderFooterTextMax);
    for (QToolButton *b : {SB_HeaderSettings_dntr_, SB_FooterSettings_dntr_}) {
        b->setText(QStringLiteral("..."));
        b->setToolTip(tr("Header and footer settings"));
    }
    // The order is fixed by the code that uses the index: 0 is blank, 1 the standard line and 2
    // the custom one. The index is stored as LineKind and compared as a number in
    // HeaderFooterChange, so a new kind can't be slipped in between.
    for (QComboBox *combo : {CB_Header_dntr_, CB_Footer_dntr_})
        combo->addItems({Translate(QStringLiteral("$HeaderFooterBlank")), Translate(QStringLiteral("$HeaderFooterDefault")),
                         Translate(QStringLiteral("$HeaderFooterCustom"))});

    grid->addWidget(CB_Printers_dntr_, 0, 0, 1, 3);
    grid->addWidget(B_Properties, 0, 3);
    grid->addWidget(RB_PrintAll, 1, 0);
    grid->addWidget(CB_Fullsize, 1, 1);
    grid->addWidget(RB_PrintCurrentPage, 2, 0);
    grid->addWidget(CB_PrintFreePoints, 3, 0);
    grid->addWidget(CB_PrintGrid, 3, 1);
    grid->addWidget(CB_PrintBckGndImg, 3, 2);
    // Each line's label above its row: the kind, then the custom text or the standard line's sample in
    // the same place (only one of them is shown).
    grid->addWidget(L_Header, 4, 0);
    grid->addWidget(CB_Header_dntr_, 5, 0);
    grid->addWidget(E_Header_dntr_, 5, 1, 1, 2);
    grid->addWidget(L_StdHeader_dntr_, 5, 1, 1, 2);
    grid->addWidget(SB_HeaderSettings_dntr_, 5, 3);
    grid->addWidget(L_Footer, 6, 0);
    grid->addWidget(CB_Footer_dntr_, 7, 0);
    grid->addWidget(E_Footer_dntr_, 7, 1, 1, 2);
    grid->addWidget(L_StdFooter_dntr_, 7, 1, 1, 2);
    grid->addWidget(SB_FooterSettings_dntr_, 7, 3);
    grid->addWidget(B_FullsizePreview, 8, 0);
    grid->addWidget(B_OK, 8, 2);
    grid->addWidget(B_Cancel, 8, 3);

    // The range choice is a group of its own, apart from the font pop-up's alignment buttons.
    auto *range = new QButtonGroup(this);
    range->addButton(RB_PrintAll);
    range->addButton(RB_PrintCurrentPage);
    // clicked comes from the user and not from setChecked, which is why InitRangeOptions calls
    // RangeClick itself after choosing a button.
    connect(RB_PrintAll, &QRadioButton::clicked, this, &TForm_Print::RangeClick);
    connect(RB_PrintCurrentPage, &QRadioButton::clicked, this, &TForm_Print::RangeClick);
    // Also runs when RangeClick clears the box. The box is disabled by then, so the preview button
    // goes off with it.
    connect(CB_Fullsize, &QCheckBox::toggled, this, [this](bool on) { B_FullsizePreview->setEnabled(on && CB_Fullsize->isEnabled()); });
    // activated is not sent by setCurrentIndex, so filling the list does not count as the user's
    // choice; FillPrinterList calls PrinterChoice directly instead.
    connect(CB_Printers_dntr_, &QComboBox::activated, this, &TForm_Print::PrinterChoice);
    connect(B_Properties, &QPushButton::clicked, this, &TForm_Print::Properties);
    // Choosing a custom line puts the cursor into its text, so that typing goes there and not to OK.
    connect(CB_Header_dntr_, &QComboBox::activated, this, [this] {
        // This has to come first: it shows or hides the edit, and the visibility test after it
        // relies on that to tell a custom line from the other kinds.
        HeaderFooterChange(true);
        if (E_Header_dntr_->isVisible())
            E_Header_dntr_->setFocus(Qt::OtherFocusReason);
    });
    connect(CB_Footer_dntr_, &QComboBox::activated, this, [this] {
        HeaderFooterChange(true);
        if (E_Footer_dntr_->isVisible())
            E_Footer_dntr_->setFocus(Qt::OtherFocusReason);
    });
    // textEdited is sent for typing but not for setText, so ShowHeaderFooterTexts can fill the
    // edits without marking the dialog as changed.
    connect(E_Header_dntr_, &QLineEdit::textEdited, this, [this] { HeaderFooterChange(true); });
    connect(E_Footer_dntr_, &QLineEdit::textEdited, this, [this] { HeaderFooterChange(true); });
    connect(SB_HeaderSettings_dntr_, &QToolButton::clicked, this, [this] { OpenFontPopup(true); });
    connect(SB_FooterSettings_dntr_, &QToolButton::clicked, this, [this] { OpenFontPopup(false); });
    connect(B_OK, &QPushButton::clicked, this, &QDialog::accept);
    // The result differs from both Accepted and Rejected, so the caller can tell it from printing,
    // and done() saves the lines for it as it does for printing.
    connect(B_FullsizePreview, &QPushButton::clicked, this, [this] { done(FullsizePreviewResult); });
    // Cancel, Esc and the title bar's close button all reject, and every way out ends in done().
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Resets the shared header and footer record, not just this dialog's controls, so making
    // another print dialog later would discard lines already loaded.
    SetHeaderFooterDefaults();
}

// Defined here because the header only declares QPrinter, and the unique_ptr needs the complete
// class to delete it.
TForm_Print::~TForm_Print() = default;

// Makes the printer on the first call and returns the same one afterwards. That first call can
// block until PrinterService has finished; if MakePrinterAfter was never called, the empty future
// does not hold it up. The members are mutable so that const callers such as PrintsToPdf can
// trigger this.
QPrinter &TForm_Print::Printer() const
{
    if (!PrinterRef) {
        PrinterService.waitForFinished();
        PrinterRef = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *PrinterRef;
}

bool TForm_Print::PrintsToPdf() const
{
    return Printer().outputFormat() == QPrinter::PdfFormat;
}

// Stores the facts without touching a control. InitRangeOptions, UpdateExtraOptions and
// HeaderFooterChange read them, so call this before showing the dialog for the facts to take
// effect in that showing.
void TForm_Print::SetPlanFacts(bool freeEnds, bool gridShown, bool background, const QString &planFileName, bool previewOn)
{
    FreeEnds = freeEnds;
    GridShown = gridShown;
    Background = background;
    PlanFileName = planFileName;
    PreviewOn = previewOn;
}

void TForm_Print::SetHeaderFooterDefaults()
{
    HeaderFooter = THeaderFooterRec{};
}

void TForm_Print::LoadHeaderFooterSettings()
{
    // Read before the load, so that it tells whether an earlier load was made. If one was, the
    // controls are left alone and keep what the user has entered. The leading :: below is needed
    // too, as without it the method would call itself endlessly.
    const bool tried = HeaderFooterLoaded;
    ::LoadHeaderFooterSettings();
    if (!tried)
        ShowHeaderFooterTexts();
}

// Copies the kinds and texts of both lines into the shared record. Fonts and alignment are not
// touched here; ApplyFont writes those.
void TForm_Print::StoreHeaderFooterTexts()
{
    // A combo without a selection has index -1, which would become 255 in a uint8_t; the lower
    // bound turns it into 0, the blank kind.
    HeaderFooter.Header.LineKind = uint8_t(std::max(0, CB_Header_dntr_->currentIndex()));
    HeaderFooter.Footer.LineKind = uint8_t(std::max(0, CB_Footer_dntr_->currentIndex()));
    HeaderFooter.Header.Text = E_Header_dntr_->text().left(HeaderFooterTextMax);
    HeaderFooter.Footer.Text = E_Footer_dntr_->text().left(HeaderFooterTextMax);
}

// The reverse of StoreHeaderFooterTexts: fills the controls from the record without marking a
// change or running the callback.
void TForm_Print::ShowHeaderFooterTexts()
{
    // A kind above 2 has no list entry, so it is shown as custom: 7 selects index 2, and the next
    // store writes 2 back.
    CB_Header_dntr_->setCurrentIndex(std::min<int>(HeaderFooter.Header.LineKind, 2));
    CB_Footer_dntr_->setCurrentIndex(std::min<int>(HeaderFooter.Footer.LineKind, 2));
    E_Header_dntr_->setText(HeaderFooter.Header.Text);
    E_Footer_dntr_->setText(HeaderFooter.Footer.Text);
    HeaderFooterChange(false);
}

void TForm_Print::FillPrinterList()
{
    FillPrinterList(QPrinterInfo::availablePrinterNames());
}

// Rebuilds the list and makes the printer agree with the entry selected. The PDF entry is added
// after the system's printers, so the list is never empty, even on a system without printers.
void TForm_Print::FillPrinterList(const QStringList &systemPrinters)
{
    const QString current = PrintsToPdf() ? PrintWindowImpl::PdfPrinterEntry : Printer().printerName();
    CB_Printers_dntr_->clear();
    CB_Printers_dntr_->addItems(systemPrinters);
    CB_Printers_dntr_->addItem(PrintWindowImpl::PdfPrinterEntry);
    int index = CB_Printers_dntr_->findText(current);
    // A printer that has since been removed is not found; the first entry takes its place, which
    // is the PDF file when the system has no printers.
    if (index < 0)
        index = 0;
    CB_Printers_dntr_->setCurrentIndex(index);
    // With -1, PrinterChoice does not return early on an unchanged index and does not take this
    // call for a change by the user, so Cancel keeps its caption.
    CurrentPrinter = -1;
    PrinterChoice(index);
    PrinterChanged = false;
}

// Starts each showing with the current page when print preview is on, else with the whole plan,
// and with full size off. The choice of the last showing is not kept.
void TForm_Print::InitRangeOptions()
{
    RB_PrintCurrentPage->setEnabled(PreviewOn);
    CB_Fullsize->setChecked(false);
    (PreviewOn ? RB_PrintCurrentPage : RB_PrintAll)->setChecked(true);
    // Brings the full-size box and its preview button in line with the range just set, as
    // setChecked sends no click.
    RangeClick();
}

void TForm_Print::UpdateExtraOptions()
{
    const std::pair<QCheckBox *, bool> boxes[] = {{CB_PrintFreePoints, FreeEnds}, {CB_PrintGrid, GridShown},
                                                  {CB_PrintBckGndImg, Background}};
    for (const auto &[box, enabled] : boxes) {
        // An extra the plan lacks is disabled and also cleared, so a tick from an earlier showing
        // can't remain on a grey box. An available extra keeps its tick from the last showing.
        box->setEnabled(enabled);
        if (!enabled)
            box->setChecked(false);
    }
    ShowHeaderFooterTexts();
}

// Cuts at the first " on ", so "Laser on office" gives "Laser", and "Desk on floor on host" gives
// "Desk". An entry without it comes back whole.
QString TForm_Print::CurrentPrinterName() const
{
    QString name = CB_Printers_dntr_->currentText();
    const int on = name.indexOf(QStringLiteral(" on "));
    return on >= 0 ? name.left(on) : name;
}

void TForm_Print::ApplyHeaderFont()
{
    ApplyFont(HeaderFooter.Header);
}

void TForm_Print::ApplyFooterFont()
{
    ApplyFont(HeaderFooter.Footer);
}

// Takes the pop-up's settings over into the given line. FontPopup must exist, and OpenFontPopup is
// what makes it, so the two public callers can't be used before the pop-up was first opened.
void TForm_Print::ApplyFont(THeaderFooterLine &line)
{
    line.FontName = FontPopup->CB_Font_dntr_->currentText().left(HeaderFooterFontNameMax);
    line.FontSize = uint8_t(FontPopup->E_FontSize_dntr_->value());
    line.Bold = FontPopup->SB_Bold->isChecked();
    line.Italic = FontPopup->SB_Italic->isChecked();
    // 0 is left, 1 right and 2 centre, not the order of the buttons on screen. With no button
    // pressed the line is centred. OpenFontPopup uses the same numbers in reverse.
    line.Alignment = FontPopup->SB_Left->isChecked() ? 0 : FontPopup->SB_Right->isChecked() ? 1 : 2;
    MarkChanged();
    // The record is complete before the callback runs, so a repaint started there sees the new
    // font together with the current kinds and texts.
    StoreHeaderFooterTexts();
    if (HeaderFooterChanged)
        HeaderFooterChanged();
}

// Prepares the dialog anew for each showing. The settings are loaded before UpdateExtraOptions
// copies the lines into the controls, and the captions are fetched here rather than in the
// constructor, so they follow a change of language.
void TForm_Print::showEvent(QShowEvent *event)
{
    if (!HeaderFooterLoaded)
        LoadHeaderFooterSettings();
    FillPrinterList();
    B_Cancel->setText(PrintWindowImpl::CancelCaption());
    // Forgets the changes of the last showing; otherwise done() would save the lines on a plain
    // Cancel.
    CancelTag = 0;
    PrinterChanged = false;
    InitRangeOptions();
    UpdateExtraOptions();
    const bool printers = CB_Printers_dntr_->count() > 0;
    B_OK->setEnabled(printers);
    B_Properties->setEnabled(printers);
    (printers ? B_OK : B_Cancel)->setFocus();
    QDialog::showEvent(event);
}

// Fits the edits, font buttons and samples to the kinds selected. With byUser it also marks the
// change, stores the lines and reports them; ShowHeaderFooterTexts passes false, as it shows what
// is already stored.
void TForm_Print::HeaderFooterChange(bool byUser)
{
    const bool customHeader = CB_Header_dntr_->currentIndex() == 2;
    const bool customFooter = CB_Footer_dntr_->currentIndex() == 2;
    E_Header_dntr_->setVisible(customHeader);
    SB_HeaderSettings_dntr_->setVisible(customHeader);
    E_Footer_dntr_->setVisible(customFooter);
    SB_FooterSettings_dntr_->setVisible(customFooter);
    // The sample shares the edit's place: shown over the edit, even empty, it would take the edit's clicks.
    L_StdHeader_dntr_->setVisible(!customHeader);
    L_StdFooter_dntr_->setVisible(!customFooter);
    // The standard header's sample is the file name without its folder, so a plan at
    // /plans/yard.olph gives "(yard.olph)"; a plan without a file name gives "(Kavroplan)". The
    // blank kind leaves the sample empty.
    L_StdHeader_dntr_->setText(CB_Header_dntr_->currentIndex() == 1
                                   ? QStringLiteral("(") + (PlanFileName.isEmpty() ? QStringLiteral("Kavroplan")
                                                                                   : QFileInfo(PlanFileName).fileName()) +
                                         QLatin1Char(')')
                                   : QString());
    L_StdFooter_dntr_->setText(CB_Footer_dntr_->currentIndex() == 1
                                   ? QStringLiteral("(Printed by Kavroplan ") + GetVersionText() + QLatin1Char(')')
                                   : QString());
    if (byUser) {
        MarkChanged();
        StoreHeaderFooterTexts();
        if (HeaderFooterChanged)
            HeaderFooterChanged();
    }
}

// Full size goes with the whole plan only: choosing the current page disables the box and clears
// it.
void TForm_Print::RangeClick()
{
    CB_Fullsize->setEnabled(RB_PrintAll->isChecked());
    if (!CB_Fullsize->isEnabled())
        CB_Fullsize->setChecked(false);
    // Set here as well as in the box's toggled handler, because that handler does not run when the
    // tick stays as it was.
    B_FullsizePreview->setEnabled(CB_Fullsize->isEnabled() && CB_Fullsize->isChecked());
}

// Switches the program's printer at once, without waiting for OK, so closing the dialog does not
// bring the previous printer back.
void TForm_Print::PrinterChoice(int index)
{
    // Picking the entry already in use is no change, and an index below 0 means that nothing is
    // selected.
    if (index == CurrentPrinter || index < 0)
        return;
    const QString entry = CB_Printers_dntr_->itemText(index);
    if (entry == PrintWindowImpl::PdfPrinterEntry) {
        Printer().setOutputFormat(QPrinter::PdfFormat);
    } else {
        Printer().setOutputFormat(QPrinter::NativeFormat);
        // The name is set after the format, so that the chosen entry decides which system printer
        // is used.
        Printer().setPrinterName(entry);
    }
    // CurrentPrinter is still -1 when FillPrinterList makes the first choice of a showing; from
    // then on each different entry counts as the user's change.
    if (CurrentPrinter >= 0) {
        MarkChanged();
        PrinterChanged = true;
    }
    CurrentPrinter = index;
}

void TForm_Print::Properties()
{
    // Remembered beforehand, because the page setup dialog works on the printer itself and the old
    // orientation could not be read afterwards.
    const QPageLayout::Orientation orientation = Printer().pageLayout().orientation();
    QPageSetupDialog dialog(&Printer(), this);
    // Accepting counts as a change even if no setting differs; the orientation callback below runs
    // only if the page was really turned.
    if (dialog.exec() == QDialog::Accepted)
        MarkChanged();
    if (Printer().pageLayout().orientation() != orientation && OrientationChanged)
        OrientationChanged();
}

// Changes are already in force when this runs, so the cancel button can no longer undo them and
// reads "Close". CancelTag makes done() save the lines on that way out.
void TForm_Print::MarkChanged()
{
    CancelTag = 1;
    B_Cancel->setText(PrintWindowImpl::CloseCaption());
}

void TForm_Print::OpenFontPopup(bool header)
{
    // Made on the first use and then reused; the dialog is its parent and deletes it.
    if (!FontPopup)
        FontPopup = new TForm_HdrFtrSettings(this);
    const THeaderFooterLine &line = header ? HeaderFooter.Header : HeaderFooter.Footer;
    QLineEdit *edit = header ? E_Header_dntr_ : E_Footer_dntr_;
    // The pop-up is a window of its own and needs screen coordinates: its corner goes to the lower
    // left corner of the line's edit.
    FontPopup->move(edit->mapToGlobal(QPoint(0, edit->height())));
    FontPopup->FillFontList(line.FontName);
    // From here on the pop-up is loaded afresh from the line, so settings left over from the other
    // line or from a cancelled opening do not show.
    FontPopup->E_FontSize_dntr_->setValue(line.FontSize);
    FontPopup->SB_Bold->setChecked(line.Bold);
    FontPopup->SB_Italic->setChecked(line.Italic);
    (line.Alignment == 0 ? FontPopup->SB_Left : line.Alignment == 1 ? FontPopup->SB_Right : FontPopup->SB_Center)
        ->setChecked(true);
    FontPopup->Tag = header ? 1 : 2;
    // Both buttons are hidden while the pop-up is open. exec() returns when it closes, and they
    // are shown again whether it was accepted or not.
    B_OK->hide();
    B_Cancel->hide();
    if (FontPopup->exec() == QDialog::Accepted) {
        if (FontPopup->Tag == 1)
            ApplyHeaderFont();
        else
            ApplyFooterFont();
    }
    B_OK->show();
    B_Cancel->show();
}

void TForm_Print::done(int result)
{
    // Printing, the full-size preview, and closing once something changed keep the header and footer.
    if (result != QDialog::Rejected || CancelTag == 1) {
        // The controls are read and the file written before QDialog::done ends the modal loop, so
        // the caller finds the record up to date. Cancel without a change skips both steps.
        StoreHeaderFooterTexts();
        SaveHeaderFooterFile(HeaderFooterFileName(), HeaderFooter);
    }
    QDialog::done(result);
}
