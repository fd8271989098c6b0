// SPDX-License-Identifier: MIT
#pragma once

#include <QUrl>
#include <string>

// Stored files keep the text of their address unchanged, '%' escapes included: the file of
// http://host/operator%3D.html is host/operator%3D.html. A browser decodes a file address
// once, so the address it is given must escape every such byte again, and an address it
// reports must be read back the same way.

// The address to load for a target text: a local path ("/...") becomes a file address that
// names exactly that file; any other text is taken as an address.
QUrl UrlOfTarget(const std::string& target);

// The target text of an address the browser is about to load: for a file address, the path of
// the stored file it stands for; for anything else the address in its encoded form.
// basePath is the stored file shown when the navigation began: a reference in it was resolved
// against UrlOfTarget(basePath), so the part of the address below the deepest folder of
// basePath it shares is the reference's own text, and names a stored file as written.
std::string TargetOfUrl(const QUrl& url, const std::string& basePath);
