#pragma once
/** @file message_box.h The program's standard message box as the model sees it: dialog types, button
 *  sets and modal results, the installable handler that shows the box, the variant with a check box,
 *  the "do not show again" reminders ("dnd_msgs.dat") and the rule for links inside messages. */
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QDate>
#include <QString>
#include <QStringList>

/** Dialog type of a message box; also the index into `MessageCaptions`. */
enum class TMsgDlgType : uint8_t {
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtCustom = 4, ///< no icon; the caption is the product word
};

/** Button kinds, in the order the buttons appear; bit n of a button set is kind n. */
enum class TMsgDlgBtn : uint8_t {
    mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp
};
inline constexpr int MsgDlgBtnCount = 11;

/** A set of button kinds, bit n for kind n. */
using TMsgDlgButtons = uint16_t;
inline constexpr TMsgDlgButtons mbOKOnly = 4;             ///< OK
inline constexpr TMsgDlgButtons mbYesNoCancel = 11;       ///< Yes, No, Cancel
inline constexpr TMsgDlgButtons mbAbortRetryIgnore = 112; ///< Abort, Retry, Ignore
inline constexpr TMsgDlgButtons mbYesNo = 3;              ///< Yes, No
inline constexpr TMsgDlgButtons mbOKCancel = 12;          ///< OK, Cancel

/** Returns the one-button set of a kind. */
constexpr TMsgDlgButtons ButtonBit(TMsgDlgBtn kind)
{
    return static_cast<TMsgDlgButtons>(1u << static_cast<unsigned>(kind));
}

/** Modal results returned by the message boxes. */
enum : int {
    mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
    mrYes = 6, mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10
};

/** Returns the modal result of a button kind (Help has none: 0). */
int ModalResultOf(TMsgDlgBtn kind);
/** Returns the control name of a button kind ("Yes", "No", "OK", ...). */
QString ButtonNameOf(TMsgDlgBtn kind);

/** Where the text of a message comes from; decides which links inside it may be followed. */
enum class TTextOrigin : uint8_t {
    Program, ///< built into the program: menu links ("^MC^") are honoured
    Outside, ///< read from a file or the network: only http(s) addresses may be opened
};

/** Everything a message box shows; the handler writes the check box's final state to `Checked`. */
struct TMessageRequest {
    QString Message;                              ///< the word-wrapped text
    TMsgDlgType Type = TMsgDlgType::mtInformation;
    TMsgDlgButtons Buttons = mbOKOnly;
    QString Caption;                              ///< replaces the type's caption when not empty
    int IconIndex = -1;                           ///< -1 the system icon, else one of the program's icons
    std::optional<TMsgDlgBtn> DefaultButton;      ///< the button Return presses; none: OK, else Yes, else Retry
    // The variant with an extra label, link and check box:
    QString ExtraText;    ///< label under the message; a leading "<+b>" makes it bold
    QString Link;         ///< link address; "^MC^" + name clicks a main-window menu item
    QString CheckBoxText; ///< check-box caption; "<-cb>" + text gives a plain label instead; empty: none
    bool Checked = false; ///< the check box's state, in and out
    TTextOrigin LinkOrigin = TTextOrigin::Outside; ///< origin of `Link`
};

/** Shows message boxes; kavro_ui installs the Qt dialog, tests a scripted one. */
class IMessageBoxHandler {
public:
    virtual ~IMessageBoxHandler() = default;
    /** Shows the box modally and returns the modal result of the pressed button (2 when closed). */
    virtual int Show(TMessageRequest &request) = 0;
    /** Plays the beep of a dialog type. */
    virtual void Beep(TMsgDlgType type) = 0;
};

/** Installs the handler that shows message boxes (not owned; none: boxes answer 2 unseen); returns the
 *  previous one. */
IMessageBoxHandler *SetMessageBoxHandler(IMessageBoxHandler *handler);
/** Returns the installed handler, or none. */
IMessageBoxHandler *MessageBoxHandler();
/** Installs what runs before each message box is shown (none: nothing) and returns the previous step.
 *  The start takes its splash, which stays on top of other windows, out of the way of every box this way. */
std::function<void()> SetBeforeMessageBox(std::function<void()> step);

/** A message box a command asks the window to show (a refusal, a report) or a question it asks
 *  through a TAskUser: its text, its kind and its buttons. */
struct TCommandMessage {
    QString Text;
    TMsgDlgType Type = TMsgDlgType::mtInformation;
    TMsgDlgButtons Buttons = mbOKOnly;
    QString Caption = QString(); ///< replaces the type's caption when not empty
    int IconIndex = -1;          ///< -1 the system icon of the type, else one of the program's icons
};

/** Puts a question a command needs answered before it goes on and returns the modal result of the
 *  pressed button (mrYes …). Windows pass ShowCommandMessage; tests script the answer. */
using TAskUser = std::function<int(const TCommandMessage &question)>;

/** Shows a message box a command returned, or asks its question; returns the modal result. */
int ShowCommandMessage(const TCommandMessage &message);
/** Shows the message box a command returned, when it returned one. */
void ShowCommandMessageIfAny(const std::optional<TCommandMessage> &message);
/** Shows the message boxes a command returned, one after the other in their order. */
void ShowCommandMessages(const std::vector<TCommandMessage> &messages);

/** Shows the standard message box and returns the modal result of the pressed button.
 *  @param helpContext not used
 *  @param reserved not used
 *  @param caption replaces the caption of the type when not empty
 *  @param iconIndex -1 for the system icon of the type */
int ShowMessageEx(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0,
                  int reserved = 0, const QString &caption = QString(), int iconIndex = -1);

/** Shows the standard message box with an extra label or link and a check box; the request's
 *  `Checked` holds the check box's final state afterwards. */
int ShowMessageExWithCheckBox(TMessageRequest &request);

/** Plays the beep of the type, then shows the box (a negative `help` asks for the window system's
 *  standard dialog, which is the same box here); returns the modal result. */
int MessageDlgBeep(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int help);

// ---- "do not show again" reminders ----------------------------------------------------------------

/** The reminder list: entries "key=yyyymmdd" of messages the user asked not to see again; kept in
 *  "dnd_msgs.dat" in the data folder. */
QStringList &ReminderList();
/** Returns true when the reminder list has an entry named by the key (letter case counting). */
bool HasReminder(const QString &key);
/** Appends the entry key=date (yyyymmdd) to the reminder list. */
void AddReminder(const QString &key, const QDate &date);
/** Reads "dnd_msgs.dat" from the data folder into the reminder list; a missing or unreadable file
 *  gives an empty list. */
void LoadReminderList();
/** Writes the reminder list to "dnd_msgs.dat" in the data folder (CR LF lines); returns false when
 *  the file cannot be written. */
bool SaveReminderList();
/** Returns the full name of "dnd_msgs.dat" in the data folder. */
QString ReminderFileName();

/** Installs the clock that gives today's date for new reminders (tests); empty: the system date. */
void SetReminderDateSource(std::function<QDate()> today);
/** Returns today's date for a new reminder, from the installed source. */
QDate ReminderToday();

/** Shows a message with an OK button and the check box "$DoNotShowAgain" unless the reminder list has
 *  `key`; when the box closes with OK and the check box ticked, the reminder (today's date) is added
 *  and the list saved.
 *  @return the modal result, or mrOk without showing anything when the reminder exists */
int ShowMessageOnce(const QString &key, const QString &message, TMsgDlgType type,
                    const QString &caption = QString());

// ---- links inside messages ------------------------------------------------------------------------

/** What a click on a message link does. */
struct TMessageLinkAction {
    enum Kind : uint8_t { None, ClickMenuItem, OpenUrl } Action = None;
    QString Target; ///< the menu item's component name, or the address to open
};

/** Decides what a link does: "^MC^" + name clicks the main-window menu item of that name only for
 *  texts of the program itself; texts from files or the network may open only http(s) addresses. */
TMessageLinkAction ResolveMessageLink(const QString &link, TTextOrigin origin);

/** Puts the message-box state back to its start (tests): empty reminder list, system date, no once-only
 *  reports, nothing run before a box. */
void ResetMessageBoxState();
