#include "ImageCache_p.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The file read last, and what its bytes decoded to.
struct DecodedFile {
    QByteArray bytes; // the file's content when it was read
    QImage image;     // what it decoded to; null unless status is Ok
    Status status = GenericError;
    bool valid = false; // whether the fields above hold a read
    struct stat file{}; // the file the bytes were read from
    timespec readAt{};  // when they were read
};

namespace {

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec
        && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Whether the file is, beyond doubt, the one whose bytes were read last: the same inode,
// size and times, and its last change (ctime, which every write and rename sets and no
// program can set back) a whole second before that read, so that the read cannot have
// seen a write still in progress. Anything else is read and compared byte for byte.
bool Unchanged(const DecodedFile& last, const struct stat& info)
{
    return last.valid && SameFile(last.file, info) && info.st_ctim.tv_sec + 1 < last.readAt.tv_sec;
}

Status StatusOfOpenError(int error)
{
    return error == EACCES || error == EPERM ? AccessDenied : FileNotFound;
}

// Opens a regular file, without blocking, so that a pipe in its place cannot hang the
// paint; what is checked is what is then read.
Status OpenFile(const QByteArray& path, int& fd, struct stat& info)
{
    fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return StatusOfOpenError(errno);
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024; // given in MiB
    if (::fstat(fd, &info) != 0)
        return GenericError;
    if (!S_ISREG(info.st_mode))
        return InvalidParameter;
    return info.st_size > limit ? OutOfMemory : Ok;
}

// Reads the whole file into `bytes`, reusing its storage.
Status ReadAll(int fd, qsizetype size, QByteArray& bytes)
{
    bytes.resize(size);
    qsizetype length = 0;
    // The file may have changed size since fstat: read what there is now, up to that.
    while (length < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + length, size_t(bytes.size() - length));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return GenericError;
        if (n == 0)
            break;
        length += n;
    }
    bytes.truncate(length);
    return Ok;
}

// Keeps the decoders' own words on a broken file off Qt's log ("Corrupt JPEG data", libpng's
// warnings) and off standard error, where libpng writes its errors itself ("libpng error:
// Read Error"): a file that does not decode is no image, and no message says so. One
// thread draws, and nothing else of the program writes while a file is decoded.
class QuietDecoders {
public:
    QuietDecoders()
        : previous(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) { }))
    {
        std::fflush(stderr);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        saved = null >= 0 ? ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
        if (saved >= 0)
            ::dup2(null, STDERR_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietDecoders()
    {
        if (saved >= 0) {
            std::fflush(stderr);
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
        }
        qInstallMessageHandler(previous);
    }
    QuietDecoders(const QuietDecoders&) = delete;
    QuietDecoders& operator=(const QuietDecoders&) = delete;

private:
    QtMessageHandler previous;
    int saved = -1;
};

Status Read(const QByteArray& bytes, QImage& image)
{
    const QuietDecoders quiet;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    if (reader.read(&image))
        return Ok;
    return reader.error() == QImageReader::InvalidDataError || reader.error() == QImageReader::UnsupportedFormatError
        ? UnknownImageFormat
        : OutOfMemory;
}

// Whether the picture is whole. Some decoders (GIF, JPEG, BMP, ICO, the PNM family, XBM)
// fill in what a file cut short lacks, as a file caught while it is copied into place is,
// and report nothing: but bytes past the end of a whole picture change nothing, and past the
// end of one cut short, its picture. They are hexadecimal numbers, for the text formats.
bool Whole(const QByteArray& bytes, const QImage& image)
{
    // Each cut of the texture, and of a small picture in each format Qt writes, that 64 numbers
    // tell, one tells too: the rest is a margin for a decoder that reads further first.
    constexpr int numbersPastTheEnd = 32;
    QImage padded;
    return Read(bytes + QByteArray("0x5a,").repeated(numbersPastTheEnd), padded) == Ok && padded == image;
}

Status Decode(const QByteArray& bytes, QImage& image)
{
    if (const Status status = Read(bytes, image); status != Ok)
        return status;
    if (!Whole(bytes, image))
        return UnknownImageFormat;
    // Converted once here, so that no paint converts it again.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image.isNull() ? OutOfMemory : Ok;
}

} // namespace

ImageCache::ImageCache()
    : last(std::make_unique<DecodedFile>())
{
}

ImageCache::~ImageCache() = default;

Status ImageCache::Load(const QString& name, QImage& image)
{
    QByteArray bytes;
    const QByteArray path = QFile::encodeName(name);
    struct stat info;
    // One system call when the file vouches for itself, which is every paint of a drag.
    if (::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode) && Unchanged(*last, info)) {
        if (last->status == Ok)
            image = last->image;
        return last->status;
    }
    int fd = -1;
    Status status = OpenFile(path, fd, info);
    if (status == Ok && !Unchanged(*last, info)) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        status = ReadAll(fd, qsizetype(info.st_size), bytes);
        if (status == Ok && (!last->valid || last->bytes != bytes)) {
            last->valid = false;
            last->status = Decode(bytes, last->image);
            ++decodes;
            if (last->status != Ok)
                last->image = QImage();
            last->bytes = bytes;
            last->valid = true;
        }
        if (status == Ok) {
            last->file = info;
            last->readAt = now;
        }
    }
    if (fd >= 0)
        ::close(fd);
    if (status == Ok)
        status = last->status;
    if (status == Ok)
        image = last->image;
    return status;
}
