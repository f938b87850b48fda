#include "Image.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

Status Load(const QString& name, QImage& image)
{
    const QFileInfo info(name);
    if (!info.exists())
        return FileNotFound;
    // A directory, a pipe or a device is no image file; reading a pipe could block forever.
    if (!info.isFile())
        return InvalidParameter;
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (info.size() > limit)
        return OutOfMemory;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return AccessDenied;
    QByteArray bytes = file.read(limit);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.read(&image))
        return reader.error() == QImageReader::InvalidDataError
                || reader.error() == QImageReader::UnsupportedFormatError
            ? UnknownImageFormat
            : OutOfMemory;
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image.isNull() ? OutOfMemory : Ok;
}

} // namespace

TGPImage::TGPImage(std::u16string_view filename, bool)
{
    if (!Usable())
        return;
    const QString name = QString::fromUtf16(filename.data(), qsizetype(filename.size()));
    if (SetStatus(Load(name, pixels)) != Ok)
        pixels = QImage();
}

unsigned TGPImage::GetWidth() const
{
    return unsigned(pixels.width());
}

unsigned TGPImage::GetHeight() const
{
    return unsigned(pixels.height());
}
