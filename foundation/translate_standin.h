#pragma once
/** @file translate_standin.h LOCAL STAND-IN for the translation engine's Translate. Delete once the
 *  translation engine is on main; its header then takes this include's place. */
#include <QString>

/** Returns the text of a message key in the current language; never empty (stand-in: the built-in
 *  text of the keys this folder's routines use, else the key itself). */
QString Translate(const QString &key);
