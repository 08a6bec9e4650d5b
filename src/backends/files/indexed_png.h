#pragma once
// The indexed PNG of models/files/indexed_png.h written to a file: one writer for
// every program that saves a picture, so that the same picture is the same
// bytes whoever saves it.
#include <optional>
#include <string>

#include "models/files/indexed_png.h"
#include "models/surface.h"

namespace gyro {

// Takes over the descriptor and closes it. Nothing when the file was
// written whole, else why not, in a few words ("No space left on device").
std::optional<std::string> write_indexed_png(int descriptor, const IndexedImage& image, const Palette& palette,
                                             int scale);
std::optional<std::string> write_indexed_png(int descriptor, const Surface& surface, int scale);

}  // namespace gyro
