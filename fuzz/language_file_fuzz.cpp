// Fuzz target of the language files, through what choosing a language does: the installed base file
// and the chosen language's file are read (UTF-8, or the language's code page), the translation table
// is filled and the messages are taken from it, and translated patterns are formatted with the
// program's arguments (a pattern whose placeholders do not fit falls back to the built-in text).
//
// The first byte of an input picks which file the rest is (the seeds use 0):
//   bit 0  0 the German file beside a small base file; 1 the base file itself, with no German file
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "foundation/language_files.h"
#include "foundation/translation.h"

namespace LanguageFileFuzz {

const char BaseFile[] = "Form_Main.File1.Caption=&File\r\n$b_Yes=Yes\r\n$b_No=No\r\n"
                        "$Layers=Layers\r\n$LibMsg_Turnouts_Sets_Text=Turnouts %s need their rails.\r\n";

bool WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace LanguageFileFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace LanguageFileFuzz;
    static int argc = 1;
    static char name[] = "language_file_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = [] {
        static QTemporaryDir data;
        qputenv("KAVROPLAN_DATA_DIR", data.path().toUtf8());
        auto *application = new QCoreApplication(argc, argv);
        TranslationTables().FillLanguageList();
        return application;
    }();
    (void)app;
    if (size == 0)
        return 0;
    QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    const QString installed = folder.path() + QStringLiteral("/");
    const bool asBase = (data[0] & 1) != 0;
    if (!WriteFile(installed + QStringLiteral("langdata.default"), asBase ? body : QByteArray(BaseFile)))
        return 0;
    if (!asBase && !WriteFile(installed + QStringLiteral("langdata.DE"), body))
        return 0;
    SetLanguageProgramFolder(installed);
    SetLanguageSwitchSteps({[] { return true; }, nullptr, nullptr});
    SwitchLanguage(3);
    (void)Translate(QStringLiteral("$b_Yes"));
    (void)TranslateFormat(QStringLiteral("$LibMsg_Turnouts_Sets_Text"), {QStringLiteral("W15")});
    SetLanguageProgramFolder(QString());
    return 0;
}
