/** @file language_windows.cpp Creating the translator editor and the translation wizard. */
#include "foundation/ui/language_windows.h"

#include "foundation/ui/trans_wizard.h"
#include "foundation/ui/translator_window.h"

TLanguageWindows::TLanguageWindows()
    : Translator(std::make_unique<TForm_Translator>()), Wizard(std::make_unique<TForm_TransWizard>(Translator.get()))
{
}

TLanguageWindows::~TLanguageWindows() = default;
