/** @file settings_texts.cpp Reading the settings window's texts for the outputs that quote them. */
#include "mainwindow/ui/settings_texts.h"

#include <optional>

#include <QComboBox>

#include "foundation/text_routines.h"
#include "foundation/ui/window_texts.h"

QString SettingsWindowText(const QString &path, const QString &property, const QString &english)
{
    // The window is built when the path names it, and the language's lines reach it then: its text is the
    // one the user reads there, in every language.
    std::optional<QString> text = ShownComponentText(path, property);
    if (!text || text->isEmpty())
        if (QObject *component = FindComponentByPath(path))
            text = TextProperty(component, property);
    return text && !text->isEmpty() ? WithoutFirstAmpersand(*text) : english;
}

QStringList PartsListContentsEntries()
{
    const QString path = QStringLiteral("Form_Settings.CB_PartsListContents");
    QStringList entries;
    for (int i = 0; i < 4; ++i)
        if (const std::optional<QString> entry = ShownComponentText(path, QStringLiteral("Items.%1").arg(i));
            entry && !entry->isEmpty())
            entries << *entry;
    if (entries.size() < 4) {
        entries.clear();
        if (const auto *box = qobject_cast<const QComboBox *>(FindComponentByPath(path)))
            for (int i = 0; i < box->count(); ++i)
                entries << box->itemText(i);
    }
    if (entries.size() >= 4)
        return entries;
    return {QStringLiteral("Chosen from the menu each time"), QStringLiteral("All parts of the plan"),
            QStringLiteral("Parts in the visible layers"), QStringLiteral("Only parts in the active layer")};
}
