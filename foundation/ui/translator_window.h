#pragma once
/** @file translator_window.h The translator editor: one row per key of the translation table with its base
 *  text and an editable translation, a strip showing how much is translated, and saving into the data
 *  folder. The window is the translation table's view; the table itself lives in the translation engine. */
#include <QDialog>
#include <QString>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QToolButton;
class QWidget;

/** The translator editor window "Form_Translator". */
class TForm_Translator : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Translator(QWidget *parent = nullptr);

    /** Returns the window width for a screen width: three quarters above 1200 pixels, else all of it. */
    static int WindowWidthFor(int screenWidth);

    /** Shows the translation table in the grid (headings, keys, base texts without accelerator marks,
     *  translations) and updates the progress strip. */
    void LoadFromTable();
    /** Writes the translation column to the table language's file in the data folder and clears
     *  `Modified`; reports a failed write. */
    void SB_SaveTranslationClick();
    /** Selects the next row below the current one whose translation is empty; none: only the strip. */
    void SB_NextEmptyFieldClick();
    /** Selects the previous row above the current one whose translation is empty. */
    void SB_PrevEmptyFieldClick();
    /** Updates the percentage texts and the filled part of the progress strip. */
    void UpdateProgress();
    /** Writes every translatable text of the application to a file (see BuildUITextList).
     *  @return false when the file cannot be written */
    static bool ExportUITexts(const QString &fileName);

    /** Returns the grid (tests and the wizard). */
    QTableWidget *Grid() const { return TranslatorGrid; }
    /** Returns the progress text shown on the strip. */
    QString ProgressText() const;
    /** Returns the read-only memo showing the base text of the selected row. */
    QPlainTextEdit *BaseMemo() const { return Memo; }

    bool Modified = false;  ///< an edit changed a cell since showing or saving
    QString EditTextBefore; ///< the cell text when its editor last read it
    QString CloseQueryText; ///< the question asked when closing with unsaved edits

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void BuildControls();
    void TranslatorGridSelectCell(int row, int column);
    void CellEdited(int row, int column);
    void PaintCell(int row);
    void SelectEmptyRow(int from, int step);
    void LayOutProgress();

    QWidget *Panel_Top = nullptr;
    QToolButton *SB_SaveTranslation = nullptr;
    QToolButton *SB_PrevEmptyField = nullptr;
    QToolButton *SB_NextEmptyField = nullptr;
    QFrame *P_ProgHost = nullptr;
    QLabel *L_ProgHost = nullptr;
    QFrame *P_Progress = nullptr;
    QLabel *L_Progress = nullptr;
    QPushButton *BB_Close = nullptr;
    QTableWidget *TranslatorGrid = nullptr;
    QPlainTextEdit *Memo = nullptr;
    QStatusBar *StatusBar = nullptr;
    bool Filling = false;
    double Percent = 0.0;
};
