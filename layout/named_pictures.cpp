#include "layout/named_pictures.h"

#include <map>

#include <QBuffer>
#include <QImageReader>

#include "track/accessory_materials.h"

namespace NamedPicturesImpl {
std::map<QString, TNamedPicture> Pictures;
// A picture from a file may not claim more memory than this when decoded (MiB).
constexpr int AllocationLimitMiB = 256;
} // namespace NamedPicturesImpl

const TNamedPicture *FindNamedPicture(const QString &name)
{
    const auto it = NamedPicturesImpl::Pictures.find(name);
    return it == NamedPicturesImpl::Pictures.end() ? nullptr : &it->second;
}

bool StoreNamedJpeg(const QString &name, const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setAllocationLimit(NamedPicturesImpl::AllocationLimitMiB);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return false;
    // The 3D texture step finds an accessory's picture by this name too.
    SetTexturePicture(name, image);
    NamedPicturesImpl::Pictures[name] = TNamedPicture{data, image};
    return true;
}

void ClearNamedPictures()
{
    NamedPicturesImpl::Pictures.clear();
    ClearTexturePictures();
}
