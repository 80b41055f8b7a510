#pragma once
/** @file scripted_settings.h The settings window run by a window test: shown, acted on by the test's
 *  script, and cancelled when the script left it open, as a user who closes it would. */
#include <functional>

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "foundation/ui/settings_window.h"
#include "mainwindow/ui/settings_wiring.h"

/** Returns a runner for SetSettingsModalRunner that shows the window, calls `script` (read at each
 *  showing, so a test may set it before each command; empty: nothing) and cancels a window still open. */
inline TSettingsModalRunner ScriptedSettingsRunner(const std::function<void(TForm_Settings &)> &script)
{
    return [&script](TForm_Settings &form) {
        form.show();
        if (script)
            script(form);
        if (form.isVisible())
            form.B_Cancel->click();
        return form.result();
    };
}

/** Clicks the section's line in the window's list, as a user choosing that page; false when the list
 *  does not offer it. */
inline bool ClickSettingsSection(TForm_Settings &form, const QString &section)
{
    const int row = int(form.ListedSections().indexOf(section));
    if (row < 0)
        return false;
    QListWidget *list = form.ListBox;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
    QApplication::processEvents();
    return form.ShownSection() == section;
}
