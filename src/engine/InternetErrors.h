// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <exception>
#include <string>

// WinINet error numbers the engine hands back as results; every one lies above the base.
inline constexpr int kErrorInternetBase = 12000;
inline constexpr int kErrorInternetTimeout = 12002;
inline constexpr int kErrorInternetExtendedError = 12003;  // the server refused a command
inline constexpr int kErrorInternetInternal = 12004;
inline constexpr int kErrorInternetInvalidUrl = 12005;
inline constexpr int kErrorInternetUnrecognizedScheme = 12006;
inline constexpr int kErrorInternetNameNotResolved = 12007;
inline constexpr int kErrorInternetIncorrectPassword = 12014;  // FTP login refused
inline constexpr int kErrorInternetOperationCancelled = 12017;
inline constexpr int kErrorInternetIncorrectHandleState = 12019;
inline constexpr int kErrorInternetCannotConnect = 12029;
inline constexpr int kErrorInternetConnectionAborted = 12030;
inline constexpr int kErrorInternetConnectionReset = 12031;
inline constexpr int kErrorInternetSecCertErrors = 12055;
inline constexpr int kErrorHttpInvalidServerResponse = 12152;
inline constexpr int kErrorHttpRedirectFailed = 12156;
inline constexpr int kErrorInternetSecurityChannel = 12157;
inline constexpr int kErrorInternetDecodingFailed = 12175;

// A failure of the internet session layer, carrying its WinINet error number.
class InternetException : public std::exception {
  public:
    explicit InternetException(int error, const std::string& detail = {});
    const char* what() const noexcept override { return m_text.c_str(); }

    int m_dwError;

  private:
    std::string m_text;
};

// The one mapping from libcurl's failures to WinINet error numbers.
int InternetErrorFromCurl(CURLcode code);
int InternetErrorFromMulti(CURLMcode code);
