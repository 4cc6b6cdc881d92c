// Uncompressed BMP files of a chosen depth (24 or 32 bits per pixel), bottom-up.
#pragma once

#include <QImage>
#include <QString>

bool WriteBmp(const QImage& image, int bitsPerPixel, const QString& path);
