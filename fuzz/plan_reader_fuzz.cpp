// Fuzz target of the plan reader: the input is deciphered plan text, read in plan, library or paste
// mode (chosen by the last byte), the way a damaged or hostile file or clipboard text reaches it. What a
// plan read made is then handed to a plan document and relinked, as opening a file does.
// Seed corpus: tests/fixtures/layout (the round-trip fixtures).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "foundation/plan_preferences.h"
#include "layout/library_collections.h"
#include "layout/named_pictures.h"
#include "layout/plan_envelope.h"
#include "layout/plan_file_state.h"
#include "layout/plan_reader.h"
#include "layout/railway.h"
#include "track/rail_services.h"

namespace PlanReaderFuzz {
QTemporaryDir *DataDir = nullptr;
QCoreApplication *App = nullptr;
} // namespace PlanReaderFuzz

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    using namespace PlanReaderFuzz;
    App = new QCoreApplication(*argc, *argv);
    DataDir = new QTemporaryDir();
    setenv("KAVROPLAN_DATA_DIR", DataDir->path().toLocal8Bit().constData(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    ResetPlanPreferences();
    ResetRailServices();
    ResetPlanFileState();
    ClearNamedPictures();
    FreeLibraryFileCache();

    // The last byte picks the mode, so that plan files serve as seeds as they are.
    const uint8_t choice = data[size - 1];
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    TPlanReadOptions options;
    options.Mode = TPlanReadMode(choice % 3);
    options.Separator = (choice & 4) ? TDecimalSeparator::Comma : TDecimalSeparator::Dot;
    options.KeepLayers = (choice & 8) != 0;
    options.TrainRunningMode = (choice & 16) != 0;
    QStringList lines = PlanTextLines(text);
    // Plan mode reads only texts that begin with the header; give every input the chance.
    if (options.Mode == TPlanReadMode::Plan && (lines.isEmpty() || lines.first().trimmed() != PlanFileHeader))
        lines.prepend(PlanFileHeader);
    TPlanReadTarget target;
    ReadPlanLines(lines, options, target);
    if (options.Mode == TPlanReadMode::Plan) {
        TRailway plan;
        plan.AppendRails(std::move(target.Pieces));
        plan.SetHeightsFollowJoints(true);
        plan.ReconnectAll(true);
        plan.SetHeightsFollowJoints(false);
    }
    return 0;
}
