// Fuzz target of the extension module reader, through what loading and opening a module do: the bytes are
// split into lines, the head is dropped, the frame and the keys of the Extensions menu are checked, and
// every key and block that opening a module reads is looked up, with the "key=value" and "caption|hint"
// splits of the block lines. Inputs larger than the reader's limit are refused as the reader refuses them.
#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QCoreApplication>

#include "foundation/numbers.h"
#include "simulation/module_file.h"

namespace ModuleReaderFuzz {

// The values opening a module takes from a block line: its key, and the two halves of its value.
size_t Split(const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return 0;
    const QString value = line.mid(equals + 1);
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    return size_t(line.left(equals).size() + value.left(bar < 0 ? value.size() : bar).size() +
                  (bar < 0 ? 0 : value.mid(bar + 1).size()));
}

} // namespace ModuleReaderFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace ModuleReaderFuzz;
    static int argc = 1;
    static char name[] = "module_reader_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    if (size > size_t(ModuleFileMaxBytes))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const TModuleText text(SplitModuleLines(bytes));
    const std::optional<TModuleHeader> header = CheckModule(text);
    if (header && header->Kind != ModuleKindTrainRunning && header->Kind != ModuleKindAddOn)
        __builtin_trap();
    size_t sum = 0;
    for (const char *key : {"ModID", "ModName", "ModMenuName", "ModMinReqVer", "ModRunsWith"})
        sum += size_t(text.Value(QString::fromLatin1(key)).size());
    if (text.HasKey(QStringLiteral("ModMinReqVer")))
        sum += TryStrToFloat(text.Value(QStringLiteral("ModMinReqVer"))).has_value();
    for (const char *block : {"ModuleSettings", "PreservedMenuItems", "RemovedMenuItems", "RenamedMenuItems",
                              "RenamedActions", "ControlsVisibility"})
        if (const std::optional<QStringList> lines = text.Block(QString::fromLatin1(block)))
            for (const QString &line : *lines)
                sum += Split(line);
    return sum == size_t(-1) ? 1 : 0;
}
