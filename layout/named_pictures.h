#pragma once
/** @file named_pictures.h The program's pictures held by name: accessory textures refer to them, plan
 *  and library files embed them as picture blocks. */
#include <QByteArray>
#include <QImage>
#include <QString>

/** One named picture: its stored (JPEG) data, written back unchanged, and the decoded image. */
struct TNamedPicture {
    QByteArray Data; ///< the picture file's bytes
    QImage Image;    ///< the decoded picture
};

/** Returns the picture of a name (the texture name up to its first "."), or none. */
const TNamedPicture *FindNamedPicture(const QString &name);
/** Decodes JPEG data and stores it under the name, replacing the picture of an existing entry.
 *  @return false, with nothing stored, when the data are no JPEG picture or exceed the size limit */
bool StoreNamedJpeg(const QString &name, const QByteArray &data);
/** Removes every named picture (tests). */
void ClearNamedPictures();
