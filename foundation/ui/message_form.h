#pragma once
/** @file message_form.h The standard message box on Qt: its layout in dialog units, the dialog class,
 *  the variant with an extra label, link and check box, and the handler kavro_ui installs. */
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QDialog>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include "foundation/message_box.h"

class QCheckBox;
class QFontMetrics;
class QLabel;
class QPushButton;

/** What the layout of a message box is computed from. */
struct TMessageLayoutInput {
    int CharWidth = 0;                  ///< average character width of the dialog font (pixels)
    int CharHeight = 0;                 ///< character height of the dialog font (pixels)
    std::array<int, MsgDlgBtnCount> CaptionWidths{}; ///< one-line width of each kind's caption
    QSize TextSize;                     ///< the message measured word-wrapped in half the screen width
    TMsgDlgType Type = TMsgDlgType::mtInformation;
    TMsgDlgButtons Buttons = mbOKOnly;
    QSize ScreenSize;                   ///< screen size in pixels
    QRect WorkArea;                     ///< the screen's room for windows (panels left out); empty: the screen
    int ScrollBarWidth = 0;             ///< width of a vertical scroll bar, for a text that scrolls
    int ScreenPpi = 96;                 ///< screen pixels per inch
    bool RightToLeft = false;           ///< right-to-left reading: the text is mirrored to the right edge
};

/** One button of the laid-out box. */
struct TMessageButtonPlace {
    TMsgDlgBtn Kind;
    QRect Rect; ///< client coordinates
};

/** The layout numbers of a message box (pixels, client coordinates). */
struct TMessageLayout {
    int HMargin = 0, VMargin = 0;   ///< 8 horizontal / 8 vertical dialog units
    int HSpacing = 0, VSpacing = 0; ///< 16 horizontal / 12 vertical dialog units
    int ButtonWidth = 0;            ///< at least 60 dialog units, else the widest caption + 8
    int ButtonHeight = 0;           ///< 14 vertical dialog units
    int ButtonSpacing = 0;          ///< 4 horizontal dialog units
    int IconTextWidth = 0, IconTextHeight = 0;
    int ButtonGroupWidth = 0;
    int ClientWidth = 0, ClientHeight = 0;
    int Left = 0, Top = 0;          ///< centred on the screen
    bool HasIcon = false;
    QRect IconRect;                 ///< the "Image" control
    QRect MessageRect;              ///< the "Message" label, or the area it scrolls in
    bool Scrolls = false;           ///< the text is taller than the screen holds: it scrolls in MessageRect
    QSize TextSize;                 ///< the whole text (the label's size inside the area when it scrolls)
    std::vector<TMessageButtonPlace> ButtonPlaces; ///< in enumeration order
    std::optional<TMsgDlgBtn> DefaultButton;       ///< OK, else Yes, else Retry, when in the set
    std::optional<TMsgDlgBtn> CancelButton;        ///< Cancel, else No, else OK, when in the set
};

/** Returns the average character size of a font: the width of "A"–"Z" and "a"–"z" divided by 52
 *  (integer division) and the character height. */
QSize GetAveCharSize(const QFontMetrics &metrics);

/** Returns the size of a message laid out in lines at most `width` pixels wide: lines break at word
 *  boundaries, and inside a word only where the word alone is wider than the line; tabs are expanded. */
QSize MessageTextSize(const QFont &font, const QString &message, int width);

/** Computes the layout of a message box from the font metrics, the message size and the screen: the box
 *  stays inside the work area, and a text too tall for it scrolls. */
TMessageLayout ComputeMessageLayout(const TMessageLayoutInput &input);

/** The message box dialog: built by CreateMessageFormEx; Esc presses the cancel button when the set
 *  has one, the close box answers 2. */
class TMessageFormEx : public QDialog {
    Q_OBJECT
public:
    /** Creates an empty dialog with the system's message font. */
    explicit TMessageFormEx(QWidget *parent = nullptr);

    TMessageLayout Layout; ///< the numbers the dialog was laid out with
    QLabel *MessageLabel = nullptr;  ///< "Message", the text
    QCheckBox *CheckBox = nullptr;   ///< "CheckBox", when the extras added one
    /** The buttons in their row's order, each with its kind. */
    std::vector<std::pair<TMsgDlgBtn, QPushButton *>> Buttons;

    /** Returns the button of a kind, or none when the dialog has none of it. */
    QPushButton *Button(TMsgDlgBtn kind) const;

    /** Answers 2 (the close box). */
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

/** Builds the laid-out message box without showing it; the caller owns it. */
std::unique_ptr<TMessageFormEx> CreateMessageFormEx(const QString &message, TMsgDlgType type,
                                                    TMsgDlgButtons buttons, int iconIndex);

/** Adds the extra label or link and the check box of a request under the message, growing the dialog
 *  and keeping the buttons at the bottom. */
void AddMessageExtras(TMessageFormEx &form, const TMessageRequest &request);

/** Follows a message link by the link rule: clicks the menu item of the main window ("Form_Main"),
 *  or opens the address, showing "$eCannotShowSite" when that fails. */
void MessageLinkClick(const QString &link, TTextOrigin origin);

/** Installs the provider of the program's own icons by index (none: the system icons are used). */
void SetMessageIconProvider(std::function<QPixmap(int index)> provider);

/** Installs the Qt message box as the program's message-box handler. */
void InstallQtMessageBox();
