#pragma once
/** @file products_menu.h The "Layouts" menu of the firm's products: a fixed table of plan books and
 *  track packages, each leaf opening a page below the configured product address. */
#include <vector>

#include <QString>

/** One item of the products menu: a submenu when it has children, else a leaf opening its page. */
struct TProductsMenuRow {
    QString Caption;
    QString Page;                           ///< page name below the product address; leaves only
    std::vector<TProductsMenuRow> Children; ///< the submenu's items; empty for a leaf
};

/** The caption of the products menu in the menu bar. */
inline const QString ProductsMenuCaption = QStringLiteral("Layouts");

/** The fixed table of the firm's products. */
const std::vector<TProductsMenuRow> &ProductsMenuRows();

/** Returns the address of a product page below the product address (a "/" between them); empty when the
 *  product address is empty. */
QString ProductPageAddress(const QString &productSite, const QString &page);
