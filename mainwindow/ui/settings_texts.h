#pragma once
/** @file settings_texts.h The settings window's texts as other outputs quote them (the parts list's column
 *  captions, the contents choice): what that window shows in the current language, built on first use. */
#include <QString>
#include <QStringList>

/** Returns a text property (Caption, Hint) of a component of the settings window ("Form_Settings.X") as it
 *  shows in the current language, without its accelerator mark; `english` when the window has no such text. */
QString SettingsWindowText(const QString &path, const QString &property, const QString &english);

/** Returns the entries of the settings window's contents choice of the parts list: "chosen from the menu",
 *  all parts, visible layers, active layer. */
QStringList PartsListContentsEntries();
