// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

// The program's icon at the sizes the desktop asks for, the same pictures that are installed
// in the icon theme.
QIcon AppIcon();
