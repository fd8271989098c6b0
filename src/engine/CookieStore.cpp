// SPDX-License-Identifier: MIT
#include "engine/CookieStore.h"

#include <cstdlib>
#include <ctime>
#include <new>

namespace {

constexpr const char* kHeading =
    "# Netscape HTTP Cookie File\n"
    "# Written by Trawlix: the cookies of a site copy. Keep this file private.\n\n";

std::string_view TrimLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    return line;
}

// libcurl drops an expired cookie only at its next change of the store; read out, it would
// still be there. Field 5 of a line is the expiry, 0 for a cookie of the session.
bool Expired(const char* line, std::time_t now) {
    int field = 0;
    for (const char* at = line; *at; ++at) {
        if (*at != '\t') continue;
        if (++field == 4) {
            const long long expiry = std::strtoll(at + 1, nullptr, 10);
            return expiry > 0 && expiry < now;
        }
    }
    return false;
}

// Calls each with every line of easy's store that has not expired, in the Netscape format.
template <class Each>
void ForEachLiveCookie(CURL* easy, Each each) {
    curl_slist* cookies = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &cookies) != CURLE_OK) return;
    const std::time_t now = std::time(nullptr);
    for (curl_slist* item = cookies; item; item = item->next)
        if (!Expired(item->data, now)) each(item->data);
    curl_slist_free_all(cookies);
}

}  // namespace

CookieStore::CookieStore() {
    m_share = curl_share_init();
    m_easy = curl_easy_init();
    if (!m_share || !m_easy) {
        curl_easy_cleanup(m_easy);
        curl_share_cleanup(m_share);
        throw std::bad_alloc();
    }
    curl_share_setopt(m_share, CURLSHOPT_LOCKFUNC, &CookieStore::Lock);
    curl_share_setopt(m_share, CURLSHOPT_UNLOCKFUNC, &CookieStore::Unlock);
    curl_share_setopt(m_share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(m_share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    Attach(m_easy);
}

CookieStore::~CookieStore() {
    // The share may only go once no handle uses it; the workers' handles are gone by now.
    curl_easy_cleanup(m_easy);
    curl_share_cleanup(m_share);
}

void CookieStore::Attach(CURL* easy) const {
    curl_easy_setopt(easy, CURLOPT_SHARE, m_share);
    // An empty file name turns the cookie engine on without reading any file.
    curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
}

std::size_t CookieStore::AddNetscape(std::string_view text) {
    std::lock_guard lock(m_easyMutex);
    std::size_t offered = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = TrimLineEnd(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // "#HttpOnly_" marks a cookie, not a comment.
        if (line.empty() || (line.front() == '#' && line.substr(0, 10) != "#HttpOnly_")) continue;
        const std::string copy(line);
        if (curl_easy_setopt(m_easy, CURLOPT_COOKIELIST, copy.c_str()) == CURLE_OK) ++offered;
    }
    return offered;
}

std::string CookieStore::ToNetscape() const {
    std::lock_guard lock(m_easyMutex);
    std::string text = kHeading;
    ForEachLiveCookie(m_easy, [&](const char* line) {
        text += line;
        text += '\n';
    });
    return text;
}

std::size_t CookieStore::Count() const {
    std::lock_guard lock(m_easyMutex);
    std::size_t count = 0;
    ForEachLiveCookie(m_easy, [&](const char*) { ++count; });
    return count;
}

void CookieStore::Lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    auto* store = static_cast<CookieStore*>(self);
    if (data >= 0 && data < CURL_LOCK_DATA_LAST) store->m_locks[data].lock();
}

void CookieStore::Unlock(CURL*, curl_lock_data data, void* self) {
    auto* store = static_cast<CookieStore*>(self);
    if (data >= 0 && data < CURL_LOCK_DATA_LAST) store->m_locks[data].unlock();
}
