#pragma once
/** @file derived_texts.h Texts that repeat other, translated texts (a menu item showing a dialog's caption,
 *  a button hint repeating a menu caption), set from their sources after every language switch made with
 *  the main window present. A target or source window that does not exist is skipped. */
#include <functional>

#include <QString>

/** Routines of other windows that the refresh runs at their place in the order; each may be unset. */
struct TDerivedTextHooks {
    std::function<void()> UpdatePrintButtonHint; ///< the main window's print button hint
    std::function<void()> UpdateTrackColorHint;  ///< the main window's track-colour button hints
    std::function<void()> ShowRulerUnit;         ///< the ruler corner's unit and its hint
    std::function<void()> HintsToCaptions;       ///< the settings sections' hints into their captions
    std::function<void()> CaptionsToHints;       ///< the settings sections' captions back into their hints
    std::function<void()> FillGridSteps;         ///< the settings grid steps for the current length unit
    std::function<void()> FillToolNames;         ///< the toolbox's tool selector items
    std::function<void()> BuildFigureToolbar;    ///< the figure tool buttons, while they are shown
    std::function<void()> FillFontList;          ///< the label font boxes and the new labels' font
    std::function<void()> RefreshLayerCaptions;  ///< the layers window's rows the user did not name
    std::function<void()> RefreshModuleCaptions; ///< the extension module items captioned by a message key
};
/** Installs the routines of other windows; returns the previous ones. */
TDerivedTextHooks SetDerivedTextHooks(TDerivedTextHooks hooks);

/** Gives the settings window's section panels their captions (while interface texts may be listed). */
void SettingsHintsToCaptions();
/** Puts the settings window's section captions back into their hints. */
void SettingsCaptionsToHints();

/** Puts the framing blanks into group captions and copies the alignment window's 3D button captions;
 *  with a window's name, only those of that window. */
void TidyGroupCaptions(const QString &window = QString());

/** Sets every derived text from its source, in an order where later texts may read earlier ones: the
 *  engine lists, the translation wizard's texts, the message table, the group captions, the table of
 *  derived texts and the texts that depend on the train-running mode. */
void RefreshDerivedTexts();

/** Sets the derived texts of one window from their sources, as the refresh above would (the
 *  translation wizard's page texts, the window's group captions, the table's rows whose target is the
 *  window or in it), for a window built after the last language switch. */
void RefreshDerivedTextsOf(const QString &window);
/** Installs SwitchLanguage's main-window steps: the refresh above runs when "Form_Main" exists. */
void InstallLanguageSwitchSteps();
