#pragma once
// The still picture saved in the current directory as an indexed PNG.
#include <memory>

#include "services/backends.h"

namespace gyro {

std::unique_ptr<PictureFiles> make_picture_files();

}  // namespace gyro
