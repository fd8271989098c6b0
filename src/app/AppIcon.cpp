// SPDX-License-Identifier: MIT
#include "app/AppIcon.h"

#include <QString>

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/trawlix-%1.png").arg(size), QSize(size, size));
    return icon;
}
