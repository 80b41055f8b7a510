/** @file message_box.cpp Dispatch of message boxes to the installed handler, the reminder list and the
 *  link rule. */
#include "foundation/message_box.h"
#include "platform/file_reading.h"

#include <QFile>
#include <QUrl>

#include "foundation/once_reports.h"
#include "foundation/translation.h"
#include "platform/file_writing.h"
#include "platform/paths.h"

namespace MessageBoxImpl {

// ResetMessageBoxState leaves this pointer in place, so whoever installs a handler must put the
// previous one back before destroying it.
IMessageBoxHandler *Handler = nullptr;
std::function<void()> BeforeBox;
// Holds the raw lines of the reminder file. A line without "=" is kept too and counts as a bare
// key.
QStringList Reminders;
std::function<QDate()> Today;

// Reminder files hold a few short lines; anything bigger is not ours.
constexpr qint64 MaxReminderFileSize = 1024 * 1024;

} // namespace MessageBoxImpl

int ModalResultOf(TMsgDlgBtn kind)
{
    // Indexed by the enum value, so the order must follow TMsgDlgBtn and not the numbering of the
    // results: mbCancel is kind 3 and gives mrCancel, which is 2. The index is not checked.
    static const int results[MsgDlgBtnCount] = {mrYes, mrNo,  mrOk,      mrCancel,   mrAbort, mrRetry,
                                                mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};
    return results[static_cast<int>(kind)];
}

QString ButtonNameOf(TMsgDlgBtn kind)
{
    static const char *const names[MsgDlgBtnCount] = {"Yes",   "No",  "OK",      "Cancel",   "Abort", "Retry",
                                                      "Ignore", "All", "NoToAll", "YesToAll", "Help"};
    return QString::fromLatin1(names[static_cast<int>(kind)]);
}

IMessageBoxHandler *SetMessageBoxHandler(IMessageBoxHandler *handler)
{
    // After the swap the parameter holds the previous handler, which lets a caller restore it
    // later with a second call.
    std::swap(handler, MessageBoxImpl::Handler);
    return handler;
}

IMessageBoxHandler *MessageBoxHandler()
{
    return MessageBoxImpl::Handler;
}

std::function<void()> SetBeforeMessageBox(std::function<void()> step)
{
    std::swap(step, MessageBoxImpl::BeforeBox);
    return step;
}

int ShowMessageExWithCheckBox(TMessageRequest &request)
{
    // A copy runs: the step may take itself away.
    if (const std::function<void()> before = MessageBoxImpl::BeforeBox)
        before();
    if (!MessageBoxImpl::Handler) {
        // Nothing can show the box (a program run without windows): it counts as closed unseen.
        qWarning("Message box without a handler: %s", qPrintable(request.Message));
        // Callers get this answer even when the box offers no Cancel button, as with mbYesNo, so
        // code that asks a question must handle mrCancel as well.
        return mrCancel;
    }
    return MessageBoxImpl::Handler->Show(request);
}

int ShowMessageEx(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext,
                  int reserved, const QString &caption, int iconIndex)
{
    // The check-box and link fields keep their defaults, so the handler gets an empty CheckBoxText
    // and Link. The request is local, and only the modal result reaches the caller.
    TMessageRequest request;
    request.Message = message;
    request.Type = type;
    request.Buttons = buttons;
    request.Caption = caption;
    request.IconIndex = iconIndex;
    return ShowMessageExWithCheckBox(request);
}

int ShowCommandMessage(const TCommandMessage &message)
{
    return ShowMessageEx(message.Text, message.Type, message.Buttons, 0, 0, message.Caption, message.IconIndex);
}

void ShowCommandMessageIfAny(const std::optional<TCommandMessage> &message)
{
    if (message)
        ShowCommandMessage(*message);
}

void ShowCommandMessages(const std::vector<TCommandMessage> &messages)
{
    for (const TCommandMessage &message : messages)
        ShowCommandMessage(message);
}

int MessageDlgBeep(const QString &message, TMsgDlgType type, TMsgDlgButtons buttons, int help)
{
    // The beep comes before the step set by SetBeforeMessageBox, which runs only inside the
    // ShowMessageEx call below.
    if (MessageBoxImpl::Handler)
        MessageBoxImpl::Handler->Beep(type);
    // The window system's own dialog (negative help) is this same box here.
    return ShowMessageEx(message, type, buttons, help, 0, QString(), -1);
}

// ---- reminders --------------------------------------------------------------------------------------

QStringList &ReminderList()
{
    // This is the live list: changes through the reference affect HasReminder at once but reach
    // the file only with SaveReminderList.
    return MessageBoxImpl::Reminders;
}

bool HasReminder(const QString &key)
{
    for (const QString &entry : MessageBoxImpl::Reminders) {
        // The key ends at the first "=", so a key must not contain that character: "a=b" would be
        // stored as "a=b=" plus the date and compared as "a".
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if ((eq < 0 ? entry : entry.left(eq)) == key)
            return true;
    }
    return false;
}

void AddReminder(const QString &key, const QDate &date)
{
    // Nothing here looks for an existing entry. ShowMessageOnce avoids duplicates by calling
    // HasReminder first.
    MessageBoxImpl::Reminders.append(key + QLatin1Char('=') + date.toString(QStringLiteral("yyyyMMdd")));
}

QString ReminderFileName()
{
    const QString folder = DataFolder();
    // The name is joined on directly, so the folder text has to end with a separator already.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("dnd_msgs.dat");
}

void LoadReminderList()
{
    // Cleared before any early return, so a failed load leaves an empty list and not the entries
    // of an earlier one.
    MessageBoxImpl::Reminders.clear();
    const QString name = ReminderFileName();
    if (name.isEmpty())
        return;
    const TFileReadResult read = ReadRegularFile(name, MessageBoxImpl::MaxReminderFileSize);
    if (!read.Ok())
        return;
    const QString text = QString::fromUtf8(read.Bytes);
    // Splitting at LF and then dropping one CR accepts both line endings: "a=1\r\nb=2\n" gives
    // "a=1", "b=2" and an empty last piece, which is skipped.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            MessageBoxImpl::Reminders.append(line);
    }
}

bool SaveReminderList()
{
    const QString name = ReminderFileName();
    if (name.isEmpty())
        return false;
    QByteArray data;
    for (const QString &entry : MessageBoxImpl::Reminders)
        data += entry.toUtf8() + "\r\n";
    return WriteFileAtomically(name, data).Ok();
}

void SetReminderDateSource(std::function<QDate()> today)
{
    MessageBoxImpl::Today = std::move(today);
}

QDate ReminderToday()
{
    return MessageBoxImpl::Today ? MessageBoxImpl::Today() : QDate::currentDate();
}

int ShowMessageOnce(const QString &key, const QString &message, TMsgDlgType type, const QString &caption)
{
    // Comes before the request is built, so a silenced message runs neither the step before boxes
    // nor the handler.
    if (HasReminder(key))
        return mrOk;
    TMessageRequest request;
    request.Message = message;
    request.Type = type;
    request.Buttons = mbOKOnly;
    request.Caption = caption;
    request.CheckBoxText = Translate(QStringLiteral("$DoNotShowAgain"));
    request.Checked = false;
    const int result = ShowMessageExWithCheckBox(request);
    // Without a handler the result is mrCancel, so a message nobody saw is not silenced. A tick is
    // also ignored when the box is closed by other means than OK.
    if (result == mrOk && request.Checked) {
        AddReminder(key, ReminderToday());
        // A failed write only loses the choice for the next run; the message stays silenced now.
        SaveReminderList();
    }
    return result;
}

// ---- links ------------------------------------------------------------------------------------------

TMessageLinkAction ResolveMessageLink(const QString &link, TTextOrigin origin)
{
    TMessageLinkAction action;
    // Tested before the address is parsed, so a menu link that is refused ends with None and
    // cannot reach the address rule below.
    if (link.startsWith(QStringLiteral("^MC^"))) {
        // A menu link runs a command: only the program's own texts may carry one.
        if (origin == TTextOrigin::Program && link.size() > 4) {
            action.Action = TMessageLinkAction::ClickMenuItem;
            action.Target = link.mid(4);
        }
        return action;
    }
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // A host is required, so "http:" alone does not count as a web address.
    const bool web = url.isValid() && !url.host().isEmpty() &&
                     (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"));
    // With Program origin other schemes pass too: a "mailto:" link gives OpenUrl there but None
    // for Outside.
    if (web || (origin == TTextOrigin::Program && url.isValid() && !link.trimmed().isEmpty())) {
        action.Action = TMessageLinkAction::OpenUrl;
        action.Target = link.trimmed();
    }
    return action;
}

void ResetMessageBoxState()
{
    MessageBoxImpl::Reminders.clear();
    MessageBoxImpl::Today = nullptr;
    MessageBoxImpl::BeforeBox = nullptr;
    ResetOnceReports();
}
