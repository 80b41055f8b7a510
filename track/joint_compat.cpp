#include "track/joint_compat.h"

#include <QDate>

#include "foundation/message_box.h"
#include "foundation/translation.h"
#include "foundation/settings_rec.h"
#include "platform/config.h"
#include "track/rail.h"

namespace JointCompatImpl {

bool OneOf(const QString &text, std::initializer_list<const char *> values)
{
    for (const char *v : values)
        if (text == QLatin1String(v))
            return true;
    return false;
}

bool EitherHas(const TRail &a, const TRail &b, const char *producer, const std::function<bool(const TRail &)> &test)
{
    return (a.Metrics.Producer == QLatin1String(producer) && test(a)) ||
           (b.Metrics.Producer == QLatin1String(producer) && test(b));
}

// Parts that cannot follow a piece of their own kind: (producer, name and part number).
struct TSelfIncompatible {
    const char *Producer;
    const char *Part;
};
constexpr TSelfIncompatible SelfIncompatibleParts[] = {
    {"Fleischmann", "6107"}, {"Tillig", "6160"}, {"Roco", "4415"}, {"Roco", "42213"}};

} // namespace JointCompatImpl

bool JointsCompatible(const TJunctionPoint &a, const TJunctionPoint &b)
{
    if (!a.Owner && !b.Owner)
        return false;
    if (!a.Owner || !b.Owner)
        return true;
    const TRailMetrics &ma = a.Owner->JointMetrics(a);
    const TRailMetrics &mb = b.Owner->JointMetrics(b);
    if (ma.Gauge != 0 || mb.Gauge != 0)
        return ma.Gauge == mb.Gauge;
    return ma.SleeperWidth == mb.SleeperWidth;
}

QString PairWarningFolder()
{
    QString folder = ConfigText(QStringLiteral("PairWarningSite"), QStringLiteral("https://kavroplan.example/"));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("pics/");
}

std::vector<TPairWarning> IncompatiblePairWarnings(const TRail &a, const TRail &b)
{
    using namespace JointCompatImpl;
    std::vector<TPairWarning> warnings;
    const QString folder = PairWarningFolder();

    if (a.Name == b.Name && a.PartNumber == b.PartNumber && a.Metrics.Producer == b.Metrics.Producer) {
        for (const TSelfIncompatible &part : SelfIncompatibleParts) {
            if (a.Metrics.Producer != QLatin1String(part.Producer) || a.Name != QLatin1String(part.Part) ||
                a.PartNumber != QLatin1String(part.Part))
                continue;
            const TRailMetrics &m = a.Metrics;
            TPairWarning w;
            w.Key = m.Producer + '-' + m.ScaleName + '-' + a.Name + '-' + a.PartNumber;
            w.Text = Translate(QStringLiteral("$wSameIncompatibleTracks"));
            w.Line = m.Producer + QStringLiteral(" [") + m.ScaleName + QStringLiteral("] ") + a.Name +
                     QStringLiteral(" (#") + a.PartNumber + ')';
            w.Link = folder + w.Key + QStringLiteral(".jpg");
            warnings.push_back(w);
            break;
        }
    }
    if (EitherHas(a, b, "Marklin", [](const TRail &p) { return OneOf(p.PartNumber, {"24771", "24772"}); })) {
        warnings.push_back({QStringLiteral("Marklin_24771_24772"),
                            Translate(QStringLiteral("$LibMsg_Marklin_24771_24772_Text")),
                            QStringLiteral("Marklin #24771 / #24772 + #24315"),
                            folder + QStringLiteral("Marklin_24771_24772.html")});
    }
    if (EitherHas(a, b, "Kato", [](const TRail &p) {
            return OneOf(p.PartNumber, {"2-850", "2-851", "2-852", "2-853", "2-190", "2-191", "2-211"});
        })) {
        warnings.push_back({QStringLiteral("Kato_HO_P550"),
                            TranslateFormat(QStringLiteral("$LibMsg_Turnouts_Sets_Text"), {QStringLiteral("Kato HO P550")}),
                            QStringLiteral("Kato HO P550 #2-850 / #2-851 / #2-852 / #2-853"),
                            folder + QStringLiteral("DRELM_KATO_HO_P550_sets.jpg")});
    }
    if (EitherHas(a, b, "Kato", [](const TRail &p) {
            return OneOf(p.PartNumber, {"2-860", "2-861"}) || OneOf(p.Name, {"S94Q", "S97P"});
        })) {
        warnings.push_back({QStringLiteral("Kato_HO_P867"),
                            TranslateFormat(QStringLiteral("$LibMsg_Turnouts_Sets_Text"), {QStringLiteral("Kato HO P867")}),
                            QStringLiteral("Kato HO P867 #2-860 / #2-861"),
                            folder + QStringLiteral("DRELM_KATO_HO_P867_sets.jpg")});
    }
    return warnings;
}

void CheckIncompatiblePair(QStringList &pairCheckList, const TRail &a, const TRail &b)
{
    if (pairCheckList.size() == 1 && pairCheckList.front() == PairCheckOff)
        return;
    for (const TPairWarning &w : IncompatiblePairWarnings(a, b)) {
        if (pairCheckList.contains(w.Key))
            continue;
        pairCheckList.append(w.Key);
        if (HasReminder(w.Key))
            continue;
        TMessageRequest request;
        request.Message = w.Text;
        request.Type = TMsgDlgType::mtWarning;
        request.Buttons = mbOKOnly;
        request.ExtraText = w.Line;
        request.Link = w.Link;
        request.CheckBoxText = Translate(QStringLiteral("$DoNotShowAgain"));
        request.LinkOrigin = TTextOrigin::Program;
        if (ShowMessageExWithCheckBox(request) == mrOk && request.Checked) {
            // The message box module keeps the date source of reminders private; the system date
            // is what it uses outside tests.
            AddReminder(w.Key, QDate::currentDate());
            SaveReminderList();
        }
    }
}

double TRail::HalfWidth() const
{
    if (Metrics.IsPath)
        return Metrics.RailWidth / 2.0;
    if (Settings.ShowBorders || Settings.ShowSleepers)
        return Metrics.SleeperWidth / 2.0;
    return Metrics.Gauge / 2;
}
