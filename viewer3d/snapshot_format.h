#pragma once
/** @file snapshot_format.h Which picture format a snapshot of the 3D view is written in: the one its file
 *  name asks for, or a refusal naming the formats there are. */
#include <QString>

/** The picture formats a snapshot is written in, in the order of the save dialog's type list. */
enum class TSnapshotFormat { Bitmap = 1, Jpeg = 2, Png = 3 };

/** The outcome of choosing a snapshot's format. */
struct TSnapshotChoice {
    TSnapshotFormat Format = TSnapshotFormat::Bitmap;
    QString FileName; ///< the file to write
    QString Refusal;  ///< why the name is refused; empty when the snapshot is written
};

/** Chooses the format by the extension of the typed name (any case): ".bmp", ".jpg"/".jpeg" or ".png".
 *  A name without an extension takes the listed format and its extension; any other extension is
 *  refused with the list of formats. */
TSnapshotChoice ChooseSnapshotFormat(const QString &typedName, TSnapshotFormat listed);

/** Returns the format name the image writer takes for the format ("BMP", "JPG", "PNG"). */
const char *SnapshotWriterFormat(TSnapshotFormat format);
