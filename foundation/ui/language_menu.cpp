/** @file language_menu.cpp The language menu and the start-up language step. */
#include "foundation/ui/language_menu.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFont>
#include <QMenu>

#include "foundation/language_files.h"
#include "foundation/message_box.h"
#include "foundation/startup_state.h"
#include "foundation/translation.h"
#include "foundation/ui/language_flags.h"

namespace LanguageMenuImpl {

// Empty until SetLanguageMenuRefresher installs a routine, so it is tested before the call.
std::function<void()> Refresher;

// Restores the cursor on every way out of the switch.
class TWaitCursor {
public:
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore; a copy of
    // this object would restore twice.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor &) = delete;
    TWaitCursor &operator=(const TWaitCursor &) = delete;
};

void MarkForAnyLanguage(QMenu &menu)
{
    // The check of the ending keeps repeated switches from adding the suffix again.
    if (CurrentLanguage != 2 && !menu.title().endsWith(LanguageMenuSuffix))
        menu.setTitle(menu.title() + LanguageMenuSuffix);
}

} // namespace LanguageMenuImpl

void BuildLanguageMenu(QMenu &menu, int32_t selected)
{
    menu.menuAction()->setVisible(false);
    // The previous build's group goes with its items.
    QActionGroup *old = menu.actions().isEmpty() ? nullptr : menu.actions().constFirst()->actionGroup();
    // Clearing deletes the menu's own items, so the group had to be read from the first one
    // before. The group itself is a child of the menu and would otherwise stay behind after each
    // rebuild.
    menu.clear();
    delete old;
    const QList<int32_t> indexes = LanguageMenuIndexes();
    QActionGroup *group = nullptr;
    if (!indexes.isEmpty()) {
        group = new QActionGroup(&menu);
        group->setExclusive(true);
    }
    for (int32_t index : indexes) {
        QAction *item = menu.addAction(LanguageMenuCaption(index));
        item->setIcon(LanguageFlagIcon(index));
        item->setData(index);
        item->setCheckable(true);
        item->setActionGroup(group);
        if (index == selected) {
            item->setChecked(true);
            QFont font = item->font();
            font.setBold(true); // drawn as the default item
            item->setFont(font);
        }
        // Queued: the switch rebuilds the menu, which deletes the item whose signal is running.
        QMenu *owner = &menu;
        // With the menu as context object, Qt drops a call still waiting when the menu is
        // destroyed, so `owner` cannot dangle.
        QObject::connect(
            item, &QAction::triggered, owner, [owner, index] { LanguageMenuClick(*owner, index); },
            Qt::QueuedConnection);
    }
    menu.menuAction()->setVisible(indexes.size() > 1);
}

std::function<void()> SetLanguageMenuRefresher(std::function<void()> refresher)
{
    // After the swap the parameter holds the previous routine, ready to be returned.
    std::swap(refresher, LanguageMenuImpl::Refresher);
    return refresher;
}

void LanguageMenuClick(QMenu &menu, int32_t index)
{
    CurrentLanguage = index;
    if (!SwitchLanguage(CurrentLanguage)) {
        MessageDlgBeep(QStringLiteral("Error in interface translation runtime.\nCannot load ") + LanguageCode(index) +
                           QStringLiteral(" language resource file."),
                       TMsgDlgType::mtWarning, mbOKOnly, -1);
        // A failed switch ends here, with the menu not rebuilt and the choice not stored.
        return;
    }
    // Set only after the failure branch, so the warning appears without the wait cursor; it then
    // lasts until the choice is written.
    const LanguageMenuImpl::TWaitCursor wait;
    LanguageMenuImpl::MarkForAnyLanguage(menu);
    BuildLanguageMenu(menu, CurrentLanguage);
    // Runs after the rebuild, so the routine finds the menu already in the new language.
    if (LanguageMenuImpl::Refresher)
        LanguageMenuImpl::Refresher();
    WriteLanguageIndex();
}

bool StartupLanguageStep(QMenu *languageMenu)
{
    const TStartupLanguageResult result = RunStartupLanguageSwitch();
    if (result.Switched) {
        if (languageMenu)
            BuildLanguageMenu(*languageMenu, CurrentLanguage);
        StartupCheckpoint = 3600;
    } else {
        MessageDlgBeep(result.ErrorText, TMsgDlgType::mtError, mbOKOnly, -1);
        if (languageMenu) {
            languageMenu->menuAction()->setVisible(false);
            languageMenu->clear();
        }
    }
    // Done on both outcomes: clearing removes the items but leaves the menu's title.
    if (languageMenu)
        LanguageMenuImpl::MarkForAnyLanguage(*languageMenu);
    return result.Switched;
}
