// SPDX-License-Identifier: MIT
#pragma once

#include <QIcon>

// The program's icon, drawn in code: a green disc on a page.
QIcon AppIcon();
