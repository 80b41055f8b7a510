#pragma once
/** @file web_links.h The web addresses the program opens: every base address is a line of "kavroplan.conf"
 *  (empty by default: nothing is opened and the command says so), and the help and gallery pages add their
 *  query to the maker's site. */
#include <QString>

/** The keys of the addresses in "kavroplan.conf". */
inline const QString MakerSiteKey = QStringLiteral("MakerSiteUrl");   ///< help, gallery, the maker's home
inline const QString ShopSiteKey = QStringLiteral("ShopUrl");         ///< the firm's web shop
inline const QString ProductPageKey = QStringLiteral("ProductUrl");   ///< this program's page in the shop

/** True when the address may be handed to the shell: a valid http or https address with a host. */
bool IsWebPageAddress(const QString &address);
/** Returns the configured address of a key, empty when it is not set or not an http(s) address. */
QString ConfiguredAddress(const QString &key);

/** Returns the help page's address below the maker's site (with its trailing "/"): the page, the
 *  interface language (left out for English and in train mode), the program, the extension in train
 *  mode and the version with "-" between its numbers. Empty when the site is empty. */
QString HelpPageAddress(const QString &makerSite, bool trainMode, int languageIndex, const QString &version);
/** Returns the gallery page's address below the maker's site; empty when the site is empty. */
QString GalleryPageAddress(const QString &makerSite, int languageIndex);

/** Returns the text with the first "DRELM", in any letter case, replaced. */
QString ReplaceFirstMakerWord(const QString &text, const QString &by);

/** The text shown in place of a page whose address is not set up. */
QString AddressNotSetUpText();
