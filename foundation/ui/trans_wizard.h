#pragma once
/** @file trans_wizard.h The translation wizard: choosing the base and the target language, preparing the
 *  translation table for the pair, opening the translator editor and reporting how much is translated. */
#include <array>
#include <functional>

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TForm_Translator;

/** The translation wizard window "Form_TransWizard": six pages, each with a header title and subtitle. */
class TForm_TransWizard : public QDialog {
    Q_OBJECT
public:
    /** Creates the wizard for a translator editor (not owned). */
    explicit TForm_TransWizard(TForm_Translator *translator, QWidget *parent = nullptr);

    /** Replaces how the editor is shown (tests); by default it is shown modally. */
    void SetEditorShower(std::function<void()> shower) { ShowEditor = std::move(shower); }

    /** Sets the navigation buttons' captions and the pages' titles and subtitles from the current language. */
    void RefreshPageTexts();

    /** Fills the target list: the languages but the built-in, the current and (with English as base)
     *  English, between the "please select" and the "other language" entries. */
    void FillTransLanguages();
    /** Rebuilds the placeholder values ("%language0%=..." and so on) from the current choices. */
    void FillPlaceholderValues();
    /** Keeps each template control's caption in its hint. */
    void StoreTemplates();
    /** Gives each template control its template back and empties the hint. */
    void RestoreTemplates();
    /** Shows each template control's template with the placeholders filled in. */
    void FillTemplates();
    /** Returns the number of table rows with a translation. */
    int TranslatedCount() const;

    /** Moves on as the Next button does (running the page's handler first). */
    void Next();
    /** Moves back to the previous enabled page. */
    void Back();
    /** Returns the index (0 to 5) of the page shown. */
    int CurrentPage() const;
    /** Returns true when the page (0 to 5) can be entered. */
    bool PageEnabled(int page) const { return Enabled.at(static_cast<size_t>(page)); }
    /** Returns true when the Next button can be pressed. */
    bool NextEnabled() const;

    QRadioButton *RB_Base = nullptr;
    QRadioButton *RB_Other = nullptr;
    QComboBox *CB_TransLanguage = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *L_SendInfo = nullptr;
    QPushButton *B_OpenFolder = nullptr;
    QStringList Placeholders; ///< lines "placeholder=value"
    int TranslatedRows = 0;   ///< translated rows counted after the editor closed

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QWidget *AddPage(const char *name, const QString &subtitle);
    QLabel *AddLabel(QWidget *page, const char *name, const QString &text);
    void GoTo(int page);
    void UpdateButtons();
    void CB_TransLanguageChange();
    void WPage5NextButtonClick();
    void WPage6EnterPage();
    void B_OpenFolderClick();
    int ChosenLanguage() const;

    TForm_Translator *Translator;
    std::function<void()> ShowEditor;
    QStackedWidget *Wizard = nullptr;
    QList<QLabel *> Titles, Subtitles;
    std::array<bool, 6> Enabled{true, true, true, true, true, true};
    QList<QWidget *> TemplateControls;
    QList<QWidget *> Page5Info;
    QLabel *Label7 = nullptr;
    QLabel *L_Ready = nullptr;
    QLabel *Img_Clock = nullptr;
    QLabel *Img_Info = nullptr;
    QPushButton *ButtonBack = nullptr, *ButtonNext = nullptr, *ButtonCancel = nullptr, *ButtonHelp = nullptr,
                *ButtonStart = nullptr, *ButtonFinish = nullptr;
    bool Page3NextEnabled = true;
};
