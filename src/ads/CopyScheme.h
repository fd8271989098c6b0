// SPDX-License-Identifier: MIT
#pragma once

// Makes the copy scheme known to the page pane's browser: secure (so a stored page gets what
// browsers give only to secure pages), with CORS and so fetch, XHR and web fonts, and with
// servers and ports in its addresses. Must run before the QApplication is made; does nothing
// in a build without the full browser.
void RegisterCopyScheme();
