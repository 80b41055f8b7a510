#pragma once
/** @file exit_messages.h The rules of the message shown when the program closes, without any window: which
 *  line of the fetched list is shown, the half-day rule that arms the exit dialog ("bsflst.dat"), and the
 *  addresses and limits of the fetch. */
#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

/** The program's version number for choosing a message (version 2.0.2). */
inline constexpr int ExitMessageProgramVersion = 2002;
/** Time-out of each fetch at close (the list, then the picture), in milliseconds. */
inline constexpr int ExitMessageTimeoutMs = 4000;
/** The largest list accepted, in bytes. */
inline constexpr int ExitMessageListMaxBytes = 64 * 1024;
/** The largest picture file accepted, in bytes. */
inline constexpr int ExitMessagePictureMaxBytes = 2 * 1024 * 1024;
/** The largest picture accepted once decoded, in megabytes of pixel memory. */
inline constexpr int ExitMessagePictureMaxMegabytes = 16;

/** The line chosen to be shown. */
struct TExitMessage {
    QString Id;          ///< "MsgAtEnd_" + the line's digest
    QString Caption;     ///< field 5 as written (languages not yet chosen); empty: a borderless window
    QString PictureUrl;  ///< field 6
    QString LinkUrl;     ///< field 7
    QString BackColor;   ///< field 8; empty when absent
    QString LabelColor;  ///< field 9; empty when absent
};

/** Returns the first line of the list that may be shown: not empty or "#", whole (its digest after the last
 *  "|" is the MD5 of the rest), not remembered, for this version, its module condition met and exclusion
 *  not, with http(s) picture and link addresses.
 *  @param moduleInstalled whether extension module n is installed
 *  @param remembered whether the reminder list holds an identifier */
std::optional<TExitMessage> SelectExitMessage(const QStringList &lines, int programVersion,
                                              const std::function<bool(int)> &moduleInstalled,
                                              const std::function<bool(const QString &)> &remembered);

/** Applies the half-day rule with the file's time t and now (both in days): with no t (missing, unreadable,
 *  0) now is written and the answer is false; more than half a day after t, now is written and the answer
 *  is true; otherwise false and the file is left alone. A file that cannot be written gives true. */
bool CheckShowInterval(const QString &fileName, double nowDays);

/** Returns "bsflst.dat" in the data folder. */
QString ExitDialogDateFileName();
/** Returns the address of the exit-message list from "kavroplan.conf" (empty: no exit messages). */
QString ExitMessagesAddress();
