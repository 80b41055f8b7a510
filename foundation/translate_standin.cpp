/*
 * Answers message-key lookups from one fixed table of Bulgarian texts held in memory, so the
 * result depends on the key alone and not on `CurrentLanguage` or a language file.
 */
#include "foundation/translate_standin.h"

#include <QHash>

// The built-in texts of the message keys the system, library and turntable routines use.
QString Translate(const QString &key)
{
    // Built once, on the first call, and only read afterwards. Keys match with letter case
    // counting, so "$scale" does not find "$Scale". The "%s" in the "$eInvalidValue" text is
    // returned as it stands; filling it in is left to the caller.
    static const QHash<QString, QString> builtIn = {
        {QStringLiteral("$eCannotShowSite"), QStringLiteral("Уеб сайтът на програмата не може да бъде изведен.")},
        {QStringLiteral("$CannotComputeScale"), QStringLiteral("в повече от един мащаб")},
        {QStringLiteral("$CustomTurntableAngle"), QStringLiteral("Ъгъл")},
        {QStringLiteral("$CustomTurntablePositions"), QStringLiteral("Позиции")},
        {QStringLiteral("$CustomUnit"), QStringLiteral("По избор")},
        {QStringLiteral("$NoSelectedTracksToCompute"), QStringLiteral("Няма нито една избрана релса.")},
        {QStringLiteral("$ObjectLibs"), QStringLiteral("Обекти")},
        {QStringLiteral("$Positions"), QStringLiteral("позиции")},
        {QStringLiteral("$RealScale"), QStringLiteral("реален мащаб")},
        {QStringLiteral("$Scale"), QStringLiteral("мащаб")},
        {QStringLiteral("$SelectedTrackLength"), QStringLiteral("Дължина на избрания участък:")},
        {QStringLiteral("$Turntable"), QStringLiteral("Обръщател")},
        {QStringLiteral("$eCustomTurntableAngleTooSmall"), QStringLiteral("Твърде малък ъгъл.")},
        {QStringLiteral("$eCustomTurntableTooManyPositions"), QStringLiteral("Твърде много позиции.")},
        {QStringLiteral("$eInvalidTurntableAngle"), QStringLiteral("Некоректно зададен ъгъл.")},
        {QStringLiteral("$eInvalidTurntablePositions"), QStringLiteral("Невалиден брой позиции.")},
        {QStringLiteral("$eInvalidValue"), QStringLiteral("Невалидна стойност: %s")},
    };
    // The second argument is what `value` returns for a key not in the table: "$Other" comes back
    // as "$Other", so an unknown key shows up by name instead of as a blank.
    return builtIn.value(key, key);
}
