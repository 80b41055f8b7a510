#pragma once
/** @file language_windows.h The windows of the translation engine itself: the translator editor and the
 *  translation wizard, created together so that the wizard finds its editor. */
#include <memory>

class TForm_Translator;
class TForm_TransWizard;

/** The translator editor and the wizard that opens it. */
struct TLanguageWindows {
    std::unique_ptr<TForm_Translator> Translator;
    std::unique_ptr<TForm_TransWizard> Wizard;
    TLanguageWindows();
    ~TLanguageWindows();
    TLanguageWindows(const TLanguageWindows &) = delete;
    TLanguageWindows &operator=(const TLanguageWindows &) = delete;
};
