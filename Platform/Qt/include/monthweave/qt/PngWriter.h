// Writing a QImage as PNG, byte for byte the file QImage::save writes, without Qt's
// image-writer machinery (which loads every image-format plug-in to look for a PNG writer) and
// with the row filters chosen and applied in vectors rather than byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

class QImage;
class QString;

namespace mw {

// The PNG filter type libpng's default heuristic gives Row (Bytes bytes, Bpp bytes a pixel)
// under Prev, the unfiltered row above it (all zeros for the first row): the filter whose
// output has the smallest sum of magnitudes (each byte read as signed), the earliest on a tie.
// 0 none, 1 sub, 2 up, 3 average, 4 Paeth.
int ChoosePngFilter(const uint8_t* Row, const uint8_t* Prev, size_t Bytes, int Bpp);

// Writes Image to FileName as QImage::save(FileName, "PNG", Quality) does, with the same bytes.
// Opaque 32-bit images (Format_RGB32) of more than 16 KiB of row data, without text, colour
// space or offset, are encoded here; any other image goes through QImage::save. False if the
// file cannot be written.
bool SavePng(const QImage& Image, const QString& FileName, int Quality);

}  // namespace mw
