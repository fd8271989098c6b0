// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QPixmap>

// The four 16 x 16 pictures of the site tree, drawn here rather than shipped as a bitmap.
namespace TreeImages {

enum Index {
    kOpenFolder = 0,    // selected image of a folder
    kClosedFolder = 1,  // image of a folder
    kStoredPage = 2,    // leaf whose element has been stored
    kNotStored = 3,     // leaf whose element has not been stored
    kCount = 4
};

inline constexpr int kSize = 16;

// One picture; transparent where the bitmap had its cyan mask colour.
QImage Image(int index);
QPixmap Pixmap(int index);
// All four side by side (64 x 16), as the image strip of the tree.
QImage Strip();

}  // namespace TreeImages
