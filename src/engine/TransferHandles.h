// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

// The handles of a connection that drives its own transfers: a multi handle caching at most one
// connection, so a redirect elsewhere replaces it rather than piling up sockets, and an easy
// handle that raises no signals. Throws InternetException when either cannot be made.
void CreateTransferHandles(CURLM*& multi, CURL*& easy);
