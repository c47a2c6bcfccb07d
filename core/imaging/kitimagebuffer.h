#pragma once
// Pixel buffers for large pictures. Internal to the imaging layer.

#include <QImage>

// A new picture of the given size and format (pixels not cleared). A large one takes its memory in huge
// pages where the system offers them: a 12-megapixel picture otherwise costs some 12 000 page faults
// the first time its pixels are written. While a KitKeepPictureBuffers lives, the memory of a large
// picture freed before is taken when it fits. A null image when the memory is not there.
QImage KitNewImage(QSize size, QImage::Format format);
