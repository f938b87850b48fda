#include "Image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The last file content decoded and what came of it. A drag paints once per pointer move
// and reads the file each time; decoding only when the bytes differ from the last ones
// gives the same picture at a fraction of the cost. One thread paints, so no lock.
struct Decoded {
    QByteArray bytes;
    QImage image;
    Status status = GenericError;
    bool valid = false;
};

Decoded& LastDecoded()
{
    static Decoded decoded;
    return decoded;
}

Status StatusOfOpenError(int error)
{
    return error == EACCES || error == EPERM ? AccessDenied : FileNotFound;
}

// Reads the whole of a regular file into `bytes`, reusing its storage. The file is opened
// without blocking, so that a pipe in its place cannot hang the paint, and checked once
// open, so that what is read is what was checked.
Status ReadFile(const QString& name, QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return StatusOfOpenError(errno);
    struct stat info;
    Status status = Ok;
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    if (::fstat(fd, &info) != 0)
        status = GenericError;
    else if (!S_ISREG(info.st_mode))
        status = InvalidParameter;
    else if (info.st_size > limit)
        status = OutOfMemory;
    qsizetype length = 0;
    if (status == Ok) {
        bytes.resize(qsizetype(info.st_size));
        // The file may have changed size since fstat: read what there is now, up to that.
        while (length < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + length, size_t(bytes.size() - length));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                status = n < 0 ? GenericError : Ok;
                break;
            }
            length += n;
        }
        bytes.truncate(length);
    }
    ::close(fd);
    return status;
}

Status Decode(const QByteArray& bytes, QImage& image)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.read(&image))
        return reader.error() == QImageReader::InvalidDataError
                || reader.error() == QImageReader::UnsupportedFormatError
            ? UnknownImageFormat
            : OutOfMemory;
    // Converted once here, so that no paint converts it again.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image.isNull() ? OutOfMemory : Ok;
}

} // namespace

TGPImage::TGPImage(std::u16string_view filename, bool)
{
    if (!Usable())
        return;
    static QByteArray bytes;
    const QString name = QString::fromUtf16(filename.data(), qsizetype(filename.size()));
    if (SetStatus(ReadFile(name, bytes)) != Ok)
        return;
    Decoded& last = LastDecoded();
    if (!last.valid || last.bytes != bytes) {
        last.valid = false;
        last.status = Decode(bytes, last.image);
        if (last.status != Ok)
            last.image = QImage();
        last.bytes = bytes;
        last.valid = true;
    }
    if (SetStatus(last.status) == Ok)
        pixels = last.image;
}

unsigned TGPImage::GetWidth() const
{
    return unsigned(pixels.width());
}

unsigned TGPImage::GetHeight() const
{
    return unsigned(pixels.height());
}
