// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

// The cookies of one download, shared by the connections of all its workers through a libcurl
// share handle. libcurl's cookie engine keeps the rules of RFC 6265 (domain, path, expiry,
// Secure, HttpOnly); this class only owns the store, feeds it and reads it out. Every member
// may be called on any thread: the share's lock callbacks serialise libcurl's own access, and
// the handle used for reading and feeding has a mutex of its own.
class CookieStore {
  public:
    // Throws std::bad_alloc when libcurl cannot make the handles.
    CookieStore();
    ~CookieStore();
    CookieStore(const CookieStore&) = delete;
    CookieStore& operator=(const CookieStore&) = delete;

    // Makes easy send and keep this store's cookies. The store must outlive easy.
    void Attach(CURL* easy) const;

    // Adds the cookies of a text in the Netscape cookie-file format (tab-separated fields,
    // "#HttpOnly_" before the domain of an HttpOnly cookie, other lines starting with '#'
    // ignored); "Set-Cookie:" lines are taken as well. Returns the number of lines offered.
    std::size_t AddNetscape(std::string_view text);
    // Every cookie of the store in the Netscape format, one a line, with a heading comment.
    std::string ToNetscape() const;
    std::size_t Count() const;

  private:
    static void Lock(CURL* handle, curl_lock_data data, curl_lock_access access, void* self);
    static void Unlock(CURL* handle, curl_lock_data data, void* self);

    CURLSH* m_share = nullptr;
    CURL* m_easy = nullptr;  // attached to the share; used for feeding and reading only
    mutable std::mutex m_easyMutex;
    std::mutex m_locks[CURL_LOCK_DATA_LAST];
};
