// SPDX-License-Identifier: MIT
#include "engine/TransferHandles.h"

#include "engine/InternetErrors.h"

// Makes both handles or neither: on failure the one that exists is freed and both references are
// null before the throw.
void CreateTransferHandles(CURLM*& multi, CURL*& easy) {
    multi = curl_multi_init();
    easy = curl_easy_init();
    if (!multi || !easy) {
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        multi = nullptr;
        easy = nullptr;
        throw InternetException(kErrorInternetInternal, "cannot create a transfer handle");
    }
    curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 1L);
    // Keeps libcurl from using signals for its timeouts, which a multi-threaded program needs.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
}
