// SPDX-License-Identifier: MIT
#include "engine/SocketStatus.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

// Connects a libcurl handle to the hooks that watch its sockets, with one owner pointer as the
// data of all four, and writes socket addresses as numeric text.
std::string AddressText(const curl_sockaddr* address) {
    // Zeroed, so a family other than the two below gives an empty string.
    char text[INET6_ADDRSTRLEN] = {};
    if (address->family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&address->addr);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    } else if (address->family == AF_INET6) {
        const auto* in6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
        inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text);
    }
    return text;
}

void SetSocketHooks(CURL* easy, void* owner, const SocketHooks& hooks) {
    curl_easy_setopt(easy, CURLOPT_RESOLVER_START_FUNCTION, hooks.resolverStart);
    // libcurl keeps only the pointer, so owner must outlive the last hook call, the closing of a
    // cached connection included.
    curl_easy_setopt(easy, CURLOPT_RESOLVER_START_DATA, owner);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, hooks.openSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, owner);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, hooks.closeSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, owner);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, hooks.prerequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, owner);
}
