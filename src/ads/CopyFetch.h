// SPDX-License-Identifier: MIT
#pragma once

#include <QtGlobal>

class QWebEngineProfile;

// Before Qt 6.6 the browser's fetch() refuses every scheme but its own, while XHR, frames,
// images and fonts load from the copy scheme. For a browser of those versions this adds to
// profile a script that runs first in every page and frame of the copy and answers fetch() of
// a copy address by XHR; other addresses go to the browser's own fetch(), and so through the
// request filter. Does nothing where the scheme itself can be fetched.
void AddCopyFetch(QWebEngineProfile* profile);
