#pragma once
/** @file print_window.h The print dialog "Form_Print" (printer, range, extras, header and footer lines)
 *  and the small font pop-up "Form_HdrFtrSettings" of a custom line. The dialog owns the program's printer;
 *  printing to a PDF file is one of its printers. */
#include <functional>
#include <memory>

#include <QDialog>
#include <QFuture>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TRailway;
struct THeaderFooterLine;

/** The font pop-up of a custom header or footer line. */
class TForm_HdrFtrSettings : public QDialog {
    Q_OBJECT
public:
    explicit TForm_HdrFtrSettings(QWidget *parent = nullptr);
    /** Fills the font list with the installed fonts and selects the name, else "Arial". */
    void FillFontList(const QString &fontName);

    QComboBox *CB_Font_dntr_ = nullptr;
    QSpinBox *E_FontSize_dntr_ = nullptr; ///< with its up-down: 6–120
    QToolButton *SB_Bold = nullptr;
    QToolButton *SB_Italic = nullptr;
    QToolButton *SB_Left = nullptr;
    QToolButton *SB_Center = nullptr;
    QToolButton *SB_Right = nullptr;
    QPushButton *B_OK_dntr_ = nullptr;
    QPushButton *B_Cancel_dntr_ = nullptr;
    int Tag = 1; ///< 1 header, 2 footer
};

/** The print dialog. Modal results: 1 print, 8 full-size preview, anything else nothing. */
class TForm_Print : public QDialog {
    Q_OBJECT
public:
    /** The modal result of the full-size preview button. */
    static constexpr int FullsizePreviewResult = 8;

    explicit TForm_Print(QWidget *parent = nullptr);
    ~TForm_Print() override;

    /** Returns the program's printer, made the first time it is asked for: making it loads the system's
     *  printer support, which the program's start need not wait for. */
    QPrinter &Printer() const;
    /** The printer is made only once `service` has finished: the task behind it asks the printer service
     *  for its printers, which loads the same printer support. */
    void MakePrinterAfter(const QFuture<QStringList> &service) { PrinterService = service; }
    /** Returns whether the chosen printer writes a PDF file. */
    bool PrintsToPdf() const;

    /** Tells the dialog what the plan offers (free ends, a shown grid, a background picture), the plan's
     *  file name, and whether print preview is on. */
    void SetPlanFacts(bool freeEnds, bool gridShown, bool background, const QString &planFileName, bool previewOn);

    void SetHeaderFooterDefaults();
    void LoadHeaderFooterSettings();
    void StoreHeaderFooterTexts();
    void ShowHeaderFooterTexts();
    void FillPrinterList();
    /** Fills the list with these printers of the system (and the PDF file) and selects the current one. */
    void FillPrinterList(const QStringList &systemPrinters);
    void InitRangeOptions();
    void UpdateExtraOptions();
    /** Returns the current printer's list entry without everything from " on " on. */
    QString CurrentPrinterName() const;
    void ApplyHeaderFont();
    void ApplyFooterFont();

    bool PrinterChanged = false;
    /** Runs after a change of the header or footer made by the user (the plan view repaints). */
    std::function<void()> HeaderFooterChanged;
    /** Runs after the printer's settings turned the page (the preview follows). */
    std::function<void()> OrientationChanged;

    QComboBox *CB_Printers_dntr_ = nullptr;
    QPushButton *B_Properties = nullptr;
    QRadioButton *RB_PrintAll = nullptr;
    QCheckBox *CB_Fullsize = nullptr;
    QRadioButton *RB_PrintCurrentPage = nullptr;
    QCheckBox *CB_PrintFreePoints = nullptr;
    QCheckBox *CB_PrintGrid = nullptr;
    QCheckBox *CB_PrintBckGndImg = nullptr;
    QComboBox *CB_Header_dntr_ = nullptr;
    QComboBox *CB_Footer_dntr_ = nullptr;
    QLineEdit *E_Header_dntr_ = nullptr;
    QLineEdit *E_Footer_dntr_ = nullptr;
    QLabel *L_StdHeader_dntr_ = nullptr;
    QLabel *L_StdFooter_dntr_ = nullptr;
    QLabel *L_Header = nullptr; ///< names the header combo (its buddy)
    QLabel *L_Footer = nullptr; ///< names the footer combo (its buddy)
    QToolButton *SB_HeaderSettings_dntr_ = nullptr;
    QToolButton *SB_FooterSettings_dntr_ = nullptr;
    QPushButton *B_OK = nullptr;
    QPushButton *B_Cancel = nullptr;
    QPushButton *B_FullsizePreview = nullptr;
    int CancelTag = 0; ///< 1 once the printer or the lines changed in this showing: Cancel reads "Close"

    /** Ends the dialog by every way out (its buttons, Esc, the window's close button): print, the full-size
     *  preview, and a close after a change store the header and footer and save them. */
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void HeaderFooterChange(bool byUser);
    void RangeClick();
    void PrinterChoice(int index);
    void Properties();
    void MarkChanged();
    void OpenFontPopup(bool header);
    void ApplyFont(THeaderFooterLine &line);

    mutable std::unique_ptr<QPrinter> PrinterRef;
    mutable QFuture<QStringList> PrinterService;
    TForm_HdrFtrSettings *FontPopup = nullptr;
    bool FreeEnds = false, GridShown = false, Background = false, PreviewOn = false;
    QString PlanFileName;
    int CurrentPrinter = -1;
};
