/*
 * Fills the turntable menu, moves one library item to the end of its menu and shows the prompter's
 * dialogs. A listed turntable goes straight to the inserter, while the two custom items first pass
 * through AskTurntablePositions with the prompter. The handlers hold references to both objects,
 * which must therefore outlive the menu's items.
 */
#include "foundation/ui/library_menus.h"

#include <QAction>
#include <QFont>
#include <QInputDialog>
#include <QMenu>

#include "foundation/message_box.h"
#include "foundation/translation.h"

void BuildTurntableMenu(QMenu &menu, const TIntArray &offeredCounts, int partIndex,
                        TTurntableInserter &inserter, TTurntablePrompter &prompter)
{
    menu.clear();
    for (const TTurntableMenuEntry &entry : TurntableMenuEntries(offeredCounts, partIndex)) {
        QAction *item = menu.addAction(entry.Caption);
        item->setProperty("Tag", entry.PartIndex);
        item->setProperty("HelpContext", entry.PositionCount);
        if (entry.Default) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
            menu.setDefaultAction(item);
        }
        // Copied because `entry` is gone when the handler runs.
        const int part = entry.PartIndex;
        const int count = entry.PositionCount;
        QObject::connect(item, &QAction::triggered, item, [&inserter, part, count] { inserter.InsertTurntable(part, count); });
    }
    menu.addSeparator();
    const std::vector<QString> captions = TurntableCustomCaptions();
    QMenu *custom = menu.addMenu(captions[0]);
    for (const int mode : {TurntableModePositions, TurntableModeAngle}) {
        // The mode doubles as the index of its caption; caption 0 is the submenu's title.
        QAction *item = custom->addAction(captions[size_t(mode)]);
        item->setProperty("Tag", mode);
        QObject::connect(item, &QAction::triggered, item, [&inserter, &prompter, mode, partIndex] {
            AskTurntablePositions(mode, partIndex, prompter, inserter);
        });
    }
}

void MoveObjectLibsItemLast(QMenu &menu)
{
    QAction *found = nullptr;
    for (QAction *item : menu.actions())
        if (item->text().startsWith(QLatin1String("* ("))) {
            found = item;
            break;
        }
    if (!found)
        return;
    QString text = found->text();
    // Only the asterisk is replaced, so the rest stays: "* (3)" becomes the translated text
    // followed by " (3)".
    text.replace(0, 1, Translate(QStringLiteral("$ObjectLibs")));
    found->setText(text);
    // Removing an action does not delete it, so the same item can be added again below the
    // separator.
    menu.removeAction(found);
    menu.addSeparator();
    menu.addAction(found);
}

std::optional<QString> TDialogTurntablePrompter::InputQuery(const QString &caption, const QString &prompt)
{
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, QString(), &ok);
    // The flag tells a cancelled dialog, which gives no value, from an empty entry confirmed with
    // OK, which gives an empty string.
    if (!ok)
        return std::nullopt;
    return text;
}

void TDialogTurntablePrompter::ShowError(const QString &message)
{
    ShowMessageEx(message, TMsgDlgType::mtError, mbOKOnly);
}
