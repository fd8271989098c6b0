// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "support/TestHttpServer.h"

namespace testsupport {

// A small site in the shape of generated documentation: images named only inside style
// sheets, the chain main.css -> theme.css -> base.css of @import rules, style inside the
// start page, an absolute link to its own server, a stored name with "%3D" in it, a directory
// reference and a link to a page that does not exist. The page's elements show what loaded:
// <h1> takes its colour from theme.css, <p class=y> from base.css, and the script marks the
// root element with data-script="ran".
void ServeStyleSite(TestHttpServer& server);

// A 2 by 2 PNG and a 1 by 1 GIF.
extern const std::string kTinyPng;
extern const std::string kTinyGif;

}  // namespace testsupport
