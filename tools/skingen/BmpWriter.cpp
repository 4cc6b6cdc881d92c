/*
 * Builds a whole BMP file in memory and writes it in one call. WriteBmp converts the picture to
 * ARGB32 so that rows can be read as QRgb, puts 54 bytes of headers in front through the
 * little-endian Put16 and Put32, then adds the rows from the bottom up. It returns false for a
 * depth other than 24 or 32, and when the file cannot be opened or takes fewer bytes than given.
 */
#include "BmpWriter.h"

#include <QFile>
#include <cstdint>
#include <vector>

namespace {
void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
} // namespace

bool WriteBmp(const QImage& src, int bpp, const QString& path) {
    if (bpp != 24 && bpp != 32)
        return false;
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    // Rounds a row up to 4 bytes: 43 pixels at 24 bits are 129 bytes, stored as 132.
    const uint32_t stride = ((static_cast<uint32_t>(w) * bpp / 8 + 3) / 4) * 4;
    const uint32_t pixels = stride * static_cast<uint32_t>(h);
    std::vector<uint8_t> b;
    b.reserve(54 + pixels);
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + pixels);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(w));
    Put32(b, static_cast<uint32_t>(h)); // positive: bottom-up
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(bpp));
    Put32(b, 0); // BI_RGB
    Put32(b, pixels);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        size_t start = b.size();
        for (int x = 0; x < w; ++x) {
            b.push_back(static_cast<uint8_t>(qBlue(row[x])));
            b.push_back(static_cast<uint8_t>(qGreen(row[x])));
            b.push_back(static_cast<uint8_t>(qRed(row[x])));
            if (bpp == 32)
                b.push_back(static_cast<uint8_t>(qAlpha(row[x])));
        }
        // Adds the bytes the stride counted beyond the pixels, three for that row of 43; at 32
        // bits there are none.
        while (b.size() - start < stride)
            b.push_back(0);
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(reinterpret_cast<const char*>(b.data()), static_cast<qint64>(b.size())) ==
           static_cast<qint64>(b.size());
}
