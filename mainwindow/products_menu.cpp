/*
 * Holds the products menu as a constant tree and turns a leaf's page name into a full address.
 * ProductsMenuRows supplies the captions and page names; a leaf's Page is the second argument
 * ProductPageAddress expects.
 */
#include "mainwindow/products_menu.h"

const std::vector<TProductsMenuRow> &ProductsMenuRows()
{
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid.
    static const std::vector<TProductsMenuRow> rows = {
        {QStringLiteral("Track plan books"), QString(),
         {
             {QStringLiteral("Plan book H0"), QStringLiteral("plan-book-h0"), {}},
             {QStringLiteral("Plan book TT"), QStringLiteral("plan-book-tt"), {}},
             {QStringLiteral("Plan book N"), QStringLiteral("plan-book-n"), {}},
             {QStringLiteral("Plan book Z"), QStringLiteral("plan-book-z"), {}},
         }},
        {QStringLiteral("Track packages"), QString(),
         {
             {QStringLiteral("Starter package H0"), QStringLiteral("track-package-h0-starter"), {}},
             {QStringLiteral("Extension package H0"), QStringLiteral("track-package-h0-extension"), {}},
             {QStringLiteral("Starter package N"), QStringLiteral("track-package-n-starter"), {}},
         }},
    };
    return rows;
}

QString ProductPageAddress(const QString &productSite, const QString &page)
{
    if (productSite.isEmpty())
        return QString();
    // Both "site" and "site/" give "site/plan-book-n" for the page "plan-book-n".
    return productSite.endsWith(QLatin1Char('/')) ? productSite + page : productSite + QLatin1Char('/') + page;
}
