/*
 * Composes the text of a library's information balloon and shows the notices that belong to a
 * library or to a converted plan. A notice is skipped while the reminder list holds an entry for
 * it, and a ticked box adds that entry and saves the list. Library reminders carry a date and
 * lapse once the library file is newer, whereas the plan reminder has none. Text taken from
 * library files passes through ShownFileText before it is displayed.
 */
#include "layout/library_notices.h"

#include <QLocale>

#include "foundation/figure_order.h"
#include "foundation/numbers.h"
#include "foundation/plan_preferences.h"
#include "foundation/settings_rec.h"
#include "foundation/system_routines.h"
#include "foundation/text_routines.h"
#include "foundation/translation.h"
#include "foundation/window_routines.h"
#include "layout/library_model.h"
#include "layout/part_palette.h"
#include "platform/config.h"

namespace LibraryNoticesImpl {

QString Tr(const char *key)
{
    return Translate(QString::fromLatin1(key));
}

// "key: value" with the key's text.
QString Labelled(const char *key, const QString &value)
{
    return Tr(key) + QStringLiteral(": ") + value;
}

QString GaugeText(double mm)
{
    // Converts millimetres to the display unit; LibraryInfoText appends the unit's name once,
    // after the last gauge.
    return FloatToStrG(double(RoundToDigits(3, mm / double(UnitFactor))));
}

// The scale line's value: name, and "(1:n)" when a ratio is known; "(all scales)" for "*".
QString ScaleText(const TLibrary &library)
{
    if (library.ScaleName == QLatin1String("*"))
        return QLatin1Char('(') + Tr("$AllScales") + QLatin1Char(')');
    // Name "H0" with ratio 87 gives "H0 (1:87)", the name alone "H0", the ratio alone "1:87". With
    // neither the result is empty, and LibraryInfoText then omits the scale line.
    QString s = ShownFileText(library.ScaleName);
    const bool named = !library.ScaleName.isEmpty();
    if (named && library.Scale > 0)
        s += QStringLiteral(" (");
    if (library.Scale > 0)
        s += QStringLiteral("1:") + FloatToStrG(library.Scale);
    if (named && library.Scale > 0)
        s += QLatin1Char(')');
    return s;
}

// Finds the reminder entry "key=…" and gives its value; -1 when there is none.
qsizetype FindReminder(const QString &key, QString &value)
{
    // The "=" belongs to the prefix, so key "Track" does not match an entry "Track2=…".
    const QString prefix = key + QLatin1Char('=');
    const QStringList &list = ReminderList();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).startsWith(prefix)) {
            value = list.at(i).mid(prefix.size());
            return i;
        }
    return -1;
}

// A reminder older than the library file (by day), or one whose date does not read, is dropped, so
// that a newer file shows its notices again.
bool ReminderHolds(const TLibrary &library)
{
    QString value;
    const qsizetype at = FindReminder(library.Name, value);
    if (at < 0)
        return false;
    const double stored = ParseCompactDate(value);
    // Counts days from 30 December 1899, the zero day of the stored value, so 1 January 1900 is 2.
    // The time of day is ignored.
    const double fileDay = double(QDate(1899, 12, 30).daysTo(library.FileDate.date()));
    // A negative value stands for a date that could not be read. A reminder stored on the file's
    // own day still holds, because only a smaller number is dropped.
    if (stored < 0 || stored < fileDay) {
        // Only the list in memory changes here; the file follows at the next SaveReminderList.
        ReminderList().removeAt(at);
        return false;
    }
    return true;
}

// A library's own notice comes from its file (and a library can come in a package): it is shown cleaned
// and at most this long.
constexpr qsizetype MaxNoticeLength = 4000;

void ShowNotice(const TLibrary &library, const QString &title, const QString &text, TMsgDlgType type)
{
    // Reminders are kept under the library's name, not per notice, so a box ticked on one notice
    // can also silence the library's other one.
    if (ReminderHolds(library))
        return;
    bool checked = false;
    const int answer = MessageDlgWithCheckBox(title, text, QString(), QString(), Tr("$DoNotShowAgain"), type,
                                              mbOKOnly, checked, -1);
    // A tick counts only together with OK; a dialog closed in another way stores nothing.
    if (answer == mrOk && checked) {
        AddReminder(library.Name, ReminderToday());
        SaveReminderList();
    }
}

} // namespace LibraryNoticesImpl

QString AppendLine(const QString &text, const QString &line)
{
    // A line break is added only between two non-empty texts, so callers can chain optional lines.
    // Text that already ends in a break gains a blank line: "a\n" and "b" give "a\n\nb".
    if (text.isEmpty())
        return line;
    if (line.isEmpty())
        return text;
    return text + QLatin1Char('\n') + line;
}

QString LibraryInfoText(const TLibraryModel &model, int32_t index)
{
    using namespace LibraryNoticesImpl;
    // The part counts further down come from model.LibraryParts, so they describe this index only
    // when it is the current library.
    const TLibrary *library = model.LibraryAt(index);
    if (!library)
        return QString();
    // Every field from the library's file is shown cleaned: it cannot add a line of its own choosing.
    const QString first = ShownFileText(SelectLanguageText(library->Description), MaxNoticeLength);

    QString second;
    if (library->ScaleName != QLatin1String("?")) {
        const QString s = ScaleText(*library);
        if (!s.isEmpty())
            second = AppendLine(second, Labelled("$TrackScale", s));
    } else {
        second = AppendLine(second, Labelled("$TrackScale", QStringLiteral("?")));
    }
    // Road libraries have no gauge line. A second gauge is joined with a slash, so 16.5 and 9 read
    // "16.5/9" when the unit is millimetres.
    if (library->Gauge > 0 && !library->IsPath) {
        QString gauge = GaugeText(library->Gauge);
        if (library->SecGauge > 0)
            gauge += QLatin1Char('/') + GaugeText(library->SecGauge);
        second = AppendLine(second, Labelled("$TrackGauge", gauge + QLatin1Char(' ') + DisplayUnitName()));
    }
    // "*" states that there is no producer and is shown as such, while an empty field leaves the
    // line out.
    if (library->Producer == QLatin1String("*"))
        second = AppendLine(second, Labelled("$TrackProducer", QLatin1Char('(') + Tr("$NoProducer") + QLatin1Char(')')));
    else if (!library->Producer.isEmpty())
        second = AppendLine(second, Labelled("$TrackProducer", ShownFileText(library->Producer + QLatin1Char(' ') + library->Brand)));

    QString text = first;
    if (!text.isEmpty() && !second.isEmpty())
        text += QStringLiteral("\n\n");
    text += second;
    // Together with the break AppendLine adds, this puts a blank line before the file name. With
    // no description or track data, the file name comes first without one.
    if (!text.isEmpty())
        text += QLatin1Char('\n');

    text = AppendLine(text, Labelled("$LibFile", ShownFileText(LibraryFileName(*library), MaxShownPathLength)));
    if (!library->Author.isEmpty())
        text = AppendLine(text, Labelled("$LibAuthor", ShownFileText(library->Author, MaxNoticeLength)));
    if (!library->Contributors.isEmpty())
        text = AppendLine(text, Labelled("$LibContributors", ShownFileText(library->Contributors, MaxNoticeLength)));
    text = AppendLine(text, Labelled("$LibLastUpdated",
                                     QLocale::system().toString(library->FileDate.date(), QLocale::ShortFormat)));

    if (library->LibType == QChar(TLibraryType::Accessories)) {
        // The groups are counted in the first part alone. If the library's parts could not be
        // read, the list is empty and the count is 0.
        const int32_t groups = model.LibraryParts.empty() ? 0 : model.LibraryParts.front()->AccessoryGroupCount();
        text = AppendLine(text + QLatin1Char('\n'), Labelled("$ObjectCount", QString::number(groups)));
    } else if (library->LibType == QChar(TLibraryType::Vehicles)) {
        // Taken from the table entry, so it does not depend on the parts having been read.
        text = AppendLine(text + QLatin1Char('\n'), Labelled("$RTS_VehicleCount", QString::number(library->VehicleCount)));
    } else if (library->ScaleName != QLatin1String("?")) {
        text += QLatin1Char('\n');
        int32_t track = 0;
        int32_t objects = 0;
        // Each part raises exactly one counter: three parts of which one has TaO give 2 and 1. A
        // count of zero gets no line below.
        for (const std::unique_ptr<TRail> &part : model.LibraryParts)
            ++((part->PropFlags & TRailProp::TaO) ? objects : track);
        if (track > 0)
            text = AppendLine(text, Labelled(library->IsPath ? "$RoadSectionCount" : "$TrackCount", QString::number(track)));
        if (objects > 0)
            text = AppendLine(text, Labelled("$ObjectCount", QString::number(objects)));
    }
    return text;
}

void ShowLibraryNotices(const TLibraryModel &model)
{
    using namespace LibraryNoticesImpl;
    // Current() is also null while the figures are shown, so callers should expect the error
    // message in that state too.
    const TLibrary *library = model.Current();
    if (!library) {
        ShowMessageEx(QStringLiteral("One or more track libraries are missing, corrupted or not supported by this "
                                     "version.\n\nPlease re-install OLPH as it cannot run properly without its track "
                                     "libraries."),
                      TMsgDlgType::mtError, mbOKOnly);
        return;
    }
    if (library->Producer == QLatin1String("Fast Tracks"))
        ShowNotice(*library, FormatDelphi(Tr("$LibMsg_FastTracks_Title"), {ShownFileText(library->Name)}, QStringLiteral("%s")),
                   Tr("$LibMsg_FastTracks_Text"), TMsgDlgType::mtInformation);
    // Independent of the producer notice above, so one call can show two dialogs in turn.
    if (!library->MsgText.isEmpty())
        ShowNotice(*library, ShownFileText(LibraryDisplayName(*library)),
                   ShownFileText(SelectLanguageText(library->MsgText), MaxNoticeLength),
                   library->MsgType == QLatin1Char('W') ? TMsgDlgType::mtWarning : TMsgDlgType::mtInformation);
}

QString MakerWebAddress(const QString &pathAndQuery)
{
    QString base = ConfigText(QString::fromLatin1(MakerWebSiteConfigKey), QString());
    // An empty result tells the caller that no site is configured, and the plan notice then passes
    // no link caption either.
    if (base.isEmpty())
        return QString();
    // Exactly one slash is supplied when the configured base lacks it, so the argument must not
    // begin with one.
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base + pathAndQuery;
}

void RunDeferredLibraryNotices(const TLibraryModel &model, bool afterPlanOpen, TLibraryNoticeHost &host)
{
    using namespace LibraryNoticesImpl;
    if (afterPlanOpen) {
        if (FiguresReordered) {
            host.EnsureBridgesOnTop();
            // The reminder suppresses only the dialog; the bridges are still raised and the plan
            // is still marked unsaved.
            if (!HasReminder(QStringLiteral("SupFUFNO"))) {
                // Worded for the plan: no library is involved in its conversion.
                QString text = Tr("$v2_PlanFormatUpgraded_1");
                text += QStringLiteral("\n\n") + Tr("$v2_FileFormatUpgraded_2");
                const QString address = MakerWebAddress(QStringLiteral("index.php?page=land&name=OLPH2&app=kavro#t3_6"));
                bool checked = false;
                MessageDlgWithCheckBox(Tr("$m_Important"), text,
                                       address.isEmpty() ? QString()
                                                         : QStringLiteral("The New OLPH 2 is Here - Improved 2D "
                                                                          "Z-ordering figures management"),
                                       address, Tr("$DoNotShowAgain"), TMsgDlgType::mtInformation, mbOKOnly, checked, -1);
                if (checked) {
                    // The value is no date: this entry is tested with HasReminder, not
                    // ReminderHolds, so it does not lapse.
                    ReminderList().append(QStringLiteral("SupFUFNO=1"));
                    SaveReminderList();
                }
            }
            // Done whether or not the dialog appeared, because the figure order now differs from
            // the file.
            host.MarkPlanUnsaved();
        }
    } else {
        ShowLibraryNotices(model);
    }
    // Runs on both paths, after the dialogs have been answered.
    host.StartUpdateCheck();
}

