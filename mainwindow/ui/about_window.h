#pragma once
/** @file about_window.h The About window "Form_About": the program's picture, version, legal notice and
 *  credits, a link to the update check, the web links and the system report button. */
#include <functional>
#include <vector>

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPointer>

#include "mainwindow/about_layout.h"

class QAction;
class QLabel;
class QPushButton;

class TForm_About : public QDialog {
    Q_OBJECT
public:
    /** Builds the window (FormCreate). */
    explicit TForm_About(QWidget *parent = nullptr);

    /** Lays the window out for its current font and language (FormPaint's layout step). */
    void LayOut();
    /** Returns the layout last computed. */
    const TAboutLayout &Layout() const { return Positions; }

    /** Clicks a main-window menu item by name (the main window installs it). */
    std::function<void(const QString &name)> ClickMainMenuItem;
    /** The main window's update-check item, whose caption the update link shows in the language shown (the
     *  main window sets it); none: the English caption. */
    QPointer<QAction> UpdateCheckItem;

    QLabel *Img = nullptr;                     ///< hidden: the window paints the picture itself
    QLabel *Img_Kavro = nullptr;               ///< the source picture, never visible
    QLabel *L_CheckForUpdates_dntr_ = nullptr; ///< runs the manual update check
    QLabel *L_CR_Warning_dntr_ = nullptr;      ///< the legal warning
    QLabel *L_WWW_dntr_ = nullptr;             ///< the firm's web shop
    QLabel *L_DRELM_dntr_ = nullptr;           ///< the maker's home page
    QPushButton *B_OK = nullptr;
    QPushButton *B_SysInfo_dntr_ = nullptr;

    /** The two lines of the legal notice. */
    static const QString LegalFirstLine;
    static const QString LegalSecondLine;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct TLine {
        QString Text;
        QFont Font;
        int Top = 0;
    };
    void L_DRELM_dntr_Click();

    QImage Picture;
    TAboutLayout Positions;
    std::vector<TLine> Lines;
};

/** Shows the About window as the Help menu's About item does: laid out, centred, modal; afterwards the
 *  system report when it was asked for. */
void ShowAboutWindow(TForm_About &about);
