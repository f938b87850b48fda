// Texture files of every kind a user may leave where the texture belongs, good and bad: what
// each is, how to lay it down at a path, and what a decoder makes of it. The tests that load
// a texture build their rows from this one table.
#pragma once

#include "reference/TestImages.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace texturefile {

enum class Kind {
    Bytes,      // a file of these bytes
    Missing,    // no file
    Directory,  // a folder of that name
    Dangling,   // a link to no file
    LinkLoop,   // a link to a link back to it
    Unreadable, // a file of these bytes without read permission
};

struct Case {
    const char* name = nullptr;
    Kind kind = Kind::Bytes;
    QByteArray bytes;
    // The width of the picture decoded from the file; none where nothing decodes.
    std::optional<int> width;
};

namespace detail {

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

inline QByteArray BigEndian(quint32 v)
{
    return Bytes({int(v >> 24), int(v >> 16), int(v >> 8), int(v)});
}

// PNG's check of a chunk, by its definition (ISO 3309): Qt offers no CRC-32.
inline quint32 Crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

inline QByteArray PngChunk(const QByteArray& kind, const QByteArray& body)
{
    return BigEndian(quint32(body.size())) + kind + body + BigEndian(Crc32(kind + body));
}

// A complete, valid black-and-white PNG of 20000 x 20000 pixels: small on disk, 1.6 GB
// once decoded to 32-bit pixels.
inline QByteArray HugePng()
{
    const int side = 20000, rowBytes = 1 + side / 8;
    QByteArray header = BigEndian(side) + BigEndian(side);
    header += Bytes({1, 0, 0, 0, 0});
    const QByteArray zlib = qCompress(QByteArray(qsizetype(rowBytes) * side, '\0'), 9).mid(4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", zlib) + PngChunk("IEND", {});
}

// A GIF whose logical screen is width x height, holding one 1 x 1 image.
inline QByteArray GifScreen(int width, int height)
{
    QByteArray gif("GIF89a");
    gif += Bytes({width, width >> 8, height, height >> 8, 0x80, 0, 0});
    gif += QByteArray(6, '\0');
    gif += QByteArray(",\0\0\0\0\1\0\1\0\0\2\2\x44\x01\0;", 17);
    return gif;
}

// The test picture of that size, as Qt's writer of `format` writes it.
inline QByteArray Written(int width, int height, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Checker(width, height).save(&buffer, format);
    return bytes;
}

// Bytes of no format: a multiplicative hash of each position.
inline QByteArray Noise(int size)
{
    QByteArray noise(size, '\0');
    for (int i = 0; i < size; ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    return noise;
}

// The first `share` of the bytes, as a file caught while it is copied into place holds.
inline QByteArray Cut(const QByteArray& bytes, double share)
{
    return bytes.left(qsizetype(bytes.size() * share));
}

// Where a link of the loop at `path` points.
inline QString LoopPartner(const QString& path)
{
    return path + ".loop";
}

} // namespace detail

// Every case, from the bytes of the real texture (a GIF 56 texels wide).
inline QList<Case> Cases(const QByteArray& texture)
{
    using namespace detail;
    const QByteArray jpeg = Written(60, 40, "JPEG"), bmp = Written(9, 4, "BMP");
    return {
        {"the texture", Kind::Bytes, texture, 56},
        // A GIF lacking only its last byte, its trailer: its picture is whole.
        {"GIF without its trailer", Kind::Bytes, texture.left(texture.size() - 1), 56},
        {"PNG named .gif", Kind::Bytes, Written(7, 5, "PNG"), 7},
        {"BMP named .gif", Kind::Bytes, bmp, 9},
        {"JPEG named .gif", Kind::Bytes, jpeg, 60},
        {"tiny GIF on a 5000 x 5000 screen", Kind::Bytes, GifScreen(5000, 5000), 5000},
        // Cut short as while it is copied into place: its decoder would draw what is missing.
        {"half a GIF", Kind::Bytes, Cut(texture, 0.5), {}},
        {"JPEG cut short", Kind::Bytes, Cut(jpeg, 0.7), {}},
        {"BMP cut short", Kind::Bytes, Cut(bmp, 0.9), {}},
        {"GIF declaring 65535 x 65535", Kind::Bytes, GifScreen(65535, 65535), {}},
        {"valid PNG of 20000 x 20000", Kind::Bytes, HugePng(), {}},
        {"empty", Kind::Bytes, {}, {}},
        {"noise", Kind::Bytes, Noise(65536), {}},
        {"missing", Kind::Missing, {}, {}},
        {"dangling link", Kind::Dangling, {}, {}},
        {"link loop", Kind::LinkLoop, {}, {}},
        {"directory", Kind::Directory, {}, {}},
        {"unreadable", Kind::Unreadable, texture, {}},
    };
}

// Lays the case down at `path`, where nothing is; whether it could.
inline bool LayDown(const Case& c, const QString& path)
{
    switch (c.kind) {
    case Kind::Missing: return !QFileInfo::exists(path);
    case Kind::Directory: return QDir().mkdir(path);
    case Kind::Dangling: return QFile::link(path + ".nowhere", path);
    case Kind::LinkLoop: return QFile::link(detail::LoopPartner(path), path) && QFile::link(path, detail::LoopPartner(path));
    case Kind::Bytes:
    case Kind::Unreadable: {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(c.bytes) != c.bytes.size())
            return false;
        return c.kind == Kind::Bytes || out.setPermissions(QFileDevice::WriteOwner);
    }
    }
    return false;
}

// Takes away whatever a case laid down at `path`.
inline void Remove(const QString& path)
{
    QDir().rmdir(path);
    QFile::remove(path);
    QFile::remove(detail::LoopPartner(path));
}

} // namespace texturefile

Q_DECLARE_METATYPE(texturefile::Case)
