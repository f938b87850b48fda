/*
 * Turns an indexed image into a complete single-frame GIF in memory. EncodeGif writes the header,
 * palette and image descriptor, then takes the whole compressed stream from Lzw and cuts it into
 * length-prefixed blocks. Lzw chooses the codes and their widths, and BitWriter packs them into
 * bytes.
 */
#include "GifWriter.h"

#include <unordered_map>

namespace {

class BitWriter {
public:
    void Put(unsigned code, int size)
    {
        // Codes fill bytes from the lowest bit up: a 9-bit 256 gives the byte 0 and leaves one set
        // bit, which becomes bit 0 of the next byte.
        accumulator |= std::uint64_t(code) << bits;
        bits += size;
        while (bits >= 8) {
            out.append(char(accumulator & 0xFF));
            accumulator >>= 8;
            bits -= 8;
        }
    }
    QByteArray Finish()
    {
        if (bits > 0)
            out.append(char(accumulator & 0xFF));
        return out;
    }

private:
    QByteArray out;
    std::uint64_t accumulator = 0;
    int bits = 0;
};

QByteArray Lzw(const QImage& image)
{
    constexpr int minimum = 8;
    constexpr unsigned clear = 1u << minimum, end = clear + 1;
    BitWriter writer;
    std::unordered_map<std::uint32_t, unsigned> table;
    int size = minimum + 1;
    unsigned next = end + 1;
    writer.Put(clear, size);
    long run = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const unsigned value = row[x];
            if (run < 0) {
                run = value;
                continue;
            }
            const std::uint32_t key = std::uint32_t(run) << 8 | value;
            if (const auto found = table.find(key); found != table.end()) {
                run = found->second;
                continue;
            }
            writer.Put(unsigned(run), size);
            if (next < 4096) {
                table.emplace(key, next++);
                // Giving out entry 512 takes next to 513, past 1 << 9, so the next code goes out
                // in 10 bits and can name it. Codes stop at 12 bits; once entry 4095 is taken, the
                // next miss clears the table.
                if (next > (1u << size) && size < 12)
                    ++size;
            } else {
                writer.Put(clear, size);
                table.clear();
                size = minimum + 1;
                next = end + 1;
            }
            run = value;
        }
    }
    writer.Put(unsigned(run), size);
    writer.Put(end, size);
    return writer.Finish();
}

void PutShort(QByteArray& out, int v)
{
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

} // namespace

QByteArray EncodeGif(const QImage& image)
{
    QByteArray out("GIF89a");
    PutShort(out, image.width());
    PutShort(out, image.height());
    out.append(char(0xF7)).append(char(0)).append(char(0));
    const QList<QRgb> colors = image.colorTable();
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < colors.size() ? colors[i] : 0;
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    out.append(',');
    PutShort(out, 0);
    PutShort(out, 0);
    PutShort(out, image.width());
    PutShort(out, image.height());
    out.append(char(0)).append(char(8));
    const QByteArray data = Lzw(image);
    // Each block's length must fit one byte: 600 bytes go out as 255, 255 and 90. The zero length
    // after the loop ends the data.
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size())).append(block);
    }
    out.append(char(0)).append(';');
    return out;
}
