/*
 * Checks configured web addresses and builds the help and gallery addresses from a site address.
 * ConfiguredAddress turns an unset or unusable setting into an empty string, and the page builders
 * pass that emptiness on, so callers need to test only for an empty result. The builders do not
 * validate the site they are given.
 */
#include "mainwindow/web_links.h"

#include <QUrl>

#include "foundation/translation.h"
#include "platform/config.h"

bool IsWebPageAddress(const QString &address)
{
    // Strict mode rejects malformed addresses that Qt's default tolerant mode would try to repair.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

QString ConfiguredAddress(const QString &key)
{
    const QString address = ConfigText(key, QString()).trimmed();
    return IsWebPageAddress(address) ? address : QString();
}

namespace WebLinksImpl {

QString WithSlash(const QString &site)
{
    return site.endsWith(QLatin1Char('/')) ? site : site + QLatin1Char('/');
}

} // namespace WebLinksImpl

QString HelpPageAddress(const QString &makerSite, bool trainMode, int languageIndex, const QString &version)
{
    if (makerSite.isEmpty())
        return QString();
    QString address = WebLinksImpl::WithSlash(makerSite);
    // Both forms already contain a "?" parameter, so everything appended later can start with "&".
    if (trainMode || languageIndex == 2)
        address += QStringLiteral("index.php?page=help");
    else
        address += QStringLiteral("index.php?l=") + LanguageCodeOf(languageIndex).toLower() +
                   QStringLiteral("&page=help");
    address += QStringLiteral("&app=kavro");
    if (trainMode)
        address += QStringLiteral("&ext=pyxo");
    // Works on a copy; "2.10.3" becomes "2-10-3".
    QString dashed = version;
    dashed.replace(QLatin1Char('.'), QLatin1Char('-'));
    return address + QStringLiteral("&ver=") + dashed;
}

QString GalleryPageAddress(const QString &makerSite, int languageIndex)
{
    if (makerSite.isEmpty())
        return QString();
    return WebLinksImpl::WithSlash(makerSite) + QStringLiteral("layouts/track_plans.php?l=") +
           LanguageCodeOf(languageIndex).toLower() + QStringLiteral("&tracks=Kavro");
}

QString ReplaceFirstMakerWord(const QString &text, const QString &by)
{
    const qsizetype at = text.indexOf(QStringLiteral("DRELM"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return text;
    QString result = text;
    // The 5 is the length of the word searched for above and must change with it.
    return result.replace(at, 5, by);
}

QString AddressNotSetUpText()
{
    return Translate(QStringLiteral("$iWebAddressNotSetUp"));
}
