// SPDX-License-Identifier: MIT
#pragma once

#include <string>

class QWidget;
class SiteDocument;

// What the desktop does when a server of a running download answers 401: the credentials the
// secret store keeps for that server are used if there are any and the download does not
// have them yet; otherwise the user is asked (CredentialsDialog), and "Remember" keeps the
// answer in the store. Either way the elements refused for want of them are tried again. A
// server is asked about once at a time; a cancelled question is not asked again for the
// document.
// User-interface thread only.
void OnPasswordWanted(QWidget* parent, SiteDocument& doc, const std::string& host, int port);
