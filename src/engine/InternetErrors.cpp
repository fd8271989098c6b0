// SPDX-License-Identifier: MIT
#include "engine/InternetErrors.h"

InternetException::InternetException(int error, const std::string& detail)
    : m_dwError(error), m_text("internet error " + std::to_string(error)) {
    if (!detail.empty()) m_text += ": " + detail;
}

// CURLE_OK has no case of its own and would come back as 12004, so test for success before
// calling.
int InternetErrorFromCurl(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return kErrorInternetTimeout;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return kErrorInternetNameNotResolved;
        case CURLE_COULDNT_CONNECT:
            return kErrorInternetCannotConnect;
        case CURLE_URL_MALFORMAT:
            return kErrorInternetInvalidUrl;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return kErrorInternetUnrecognizedScheme;
        case CURLE_TOO_MANY_REDIRECTS:
            return kErrorHttpRedirectFailed;
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            return kErrorHttpInvalidServerResponse;
        // A connection lost while receiving counts as aborted, one lost while sending as reset.
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
            return kErrorInternetConnectionAborted;
        case CURLE_SEND_ERROR:
            return kErrorInternetConnectionReset;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_SHUTDOWN_FAILED:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_CLIENTCERT:
        case CURLE_USE_SSL_FAILED:
            return kErrorInternetSecurityChannel;
        // A certificate or key that fails its check is kept apart from the TLS set-up failures
        // above.
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return kErrorInternetSecCertErrors;
        case CURLE_BAD_CONTENT_ENCODING:
            return kErrorInternetDecodingFailed;
        case CURLE_ABORTED_BY_CALLBACK:
            return kErrorInternetOperationCancelled;
        case CURLE_LOGIN_DENIED:
        case CURLE_FTP_WEIRD_PASS_REPLY:
            return kErrorInternetIncorrectPassword;
        case CURLE_FTP_ACCEPT_TIMEOUT:
            return kErrorInternetTimeout;
        case CURLE_FTP_CANT_GET_HOST:
        case CURLE_FTP_PORT_FAILED:
        case CURLE_FTP_ACCEPT_FAILED:
            return kErrorInternetCannotConnect;  // the data connection could not be made
        case CURLE_REMOTE_ACCESS_DENIED:
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
        case CURLE_FTP_COULDNT_SET_TYPE:
        case CURLE_FTP_COULDNT_RETR_FILE:
        case CURLE_QUOTE_ERROR:
        case CURLE_FTP_COULDNT_USE_REST:
        case CURLE_FTP_PRET_FAILED:
        case CURLE_FTP_BAD_FILE_LIST:
            return kErrorInternetExtendedError;
        default:
            return kErrorInternetInternal;
    }
}

// Here success maps to 0, unlike in InternetErrorFromCurl, so the result can be tested directly.
int InternetErrorFromMulti(CURLMcode code) {
    return code == CURLM_OK ? 0 : kErrorInternetInternal;
}
