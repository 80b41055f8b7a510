/*
 * Turns a typed file name and the listed type into either a format with a file name or a refusal
 * text, and separately maps a format to the image writer's name for it.
 */
#include "viewer3d/snapshot_format.h"

#include <QFileInfo>

#include "foundation/text_routines.h"

namespace SnapshotFormatImpl {

struct TKnownExtension {
    const char *Extension;
    TSnapshotFormat Format;
};

// Entries are lower case and have no dot because the lookup compares them exactly with the typed
// extension.
constexpr TKnownExtension KnownExtensions[] = {{"bmp", TSnapshotFormat::Bitmap},
                                               {"jpg", TSnapshotFormat::Jpeg},
                                               {"jpeg", TSnapshotFormat::Jpeg},
                                               {"png", TSnapshotFormat::Png}};

const char *OwnExtension(TSnapshotFormat format)
{
    switch (format) {
    case TSnapshotFormat::Jpeg: return ".jpg";
    case TSnapshotFormat::Png: return ".png";
    // Leaving the switch here lets a value outside the enumeration end as ".bmp" too.
    case TSnapshotFormat::Bitmap: break;
    }
    return ".bmp";
}

} // namespace SnapshotFormatImpl

TSnapshotChoice ChooseSnapshotFormat(const QString &typedName, TSnapshotFormat listed)
{
    using namespace SnapshotFormatImpl;
    const QString extension = TypedFileExtension(typedName);
    TSnapshotChoice choice;
    if (extension.isEmpty()) {
        choice.Format = listed;
        // With Jpeg listed, "plan" becomes "plan.jpg".
        choice.FileName = typedName + QLatin1String(OwnExtension(listed));
        return choice;
    }
    for (const TKnownExtension &known : KnownExtensions) {
        if (extension == QLatin1String(known.Extension)) {
            choice.Format = known.Format;
            // The typed extension overrules the listed format and stays as typed: "plan.jpeg" is
            // not renamed to ".jpg".
            choice.FileName = typedName;
            return choice;
        }
    }
    // Format keeps its Bitmap default and FileName stays empty here, so only Refusal tells a
    // caller that nothing was chosen.
    choice.Refusal = QStringLiteral("The snapshot cannot be saved as \"%1\": snapshots are written as bitmap files "
                                    "(.bmp), JPEG files (.jpg, .jpeg) or PNG pictures (.png).")
                         .arg(QFileInfo(typedName).fileName());
    return choice;
}

const char *SnapshotWriterFormat(TSnapshotFormat format)
{
    switch (format) {
    case TSnapshotFormat::Jpeg: return "JPG";
    case TSnapshotFormat::Png: return "PNG";
    case TSnapshotFormat::Bitmap: break;
    }
    return "BMP";
}
