// Decoding of BMP, PNG, GIF and ICO data through Qt's image readers into a TBitmap, for
// TPicture. Kept free of Qt types so that Graphics.cpp need not include Qt.
#pragma once

#include <cstddef>
#include <memory>

#include <monthweave/Graphics.h>

namespace mw {

// Decodes Data as Format ("bmp", "png", "gif" or "ico"; the first image of a GIF or ICO) into
// a pf32bit bitmap when the image has alpha, else a pfDevice one. Raises EInvalidGraphic
// "<Name>: <reason>" for data the reader rejects or pixels over MaxDecodedImageBytes.
std::unique_ptr<TBitmap> ReadImageWithQt(const void* Data, size_t Size, const char* Format,
                                         const String& Name);

}  // namespace mw
