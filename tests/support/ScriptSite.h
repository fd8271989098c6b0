// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "support/TestHttpServer.h"

namespace testsupport {

// A site whose scripts build most of it, beside ordinary pages:
//   index.html, plain.html, logo.gif  ordinary pages and an image the markup names
//   menu.html + menu.js + nav.json    a menu built from nav.json, the only way to the twenty
//                                     pages pages/p01.html ... pages/p20.html
//   gallery.html                      eight images img/g1.gif ... img/g8.gif, each loaded by an
//                                     IntersectionObserver when scrolled into view
//   spa/index.html + spa/app.js       a single-page site: its script builds the menu of five
//                                     pushState routes spa/r1 ... spa/r5 (the server answers
//                                     each with the same shell, as such servers do) whose
//                                     content comes from fetch() of spa/data/rN.json
// outside, when not empty, is a server that no request may reach: index.html's script asks it
// for an image and an address.
void ServeScriptSite(TestHttpServer& server, const std::string& outside = {});

// The files a whole copy of the site holds, relative to the host folder; withScripts false:
// only those the markup names.
std::vector<std::string> ScriptSiteFiles(bool withScripts);

// The text a route's rendered document shows: "Content of route 3".
std::string ScriptRouteText(int route);

}  // namespace testsupport
