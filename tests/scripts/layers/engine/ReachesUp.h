// SPDX-License-Identifier: MIT
#pragma once

// The engine reaching up into the site: what the layer check must refuse.
#include "site/Above.h"
