// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "engine/StatusText.h"

// The numeric text of the address libcurl is about to connect to; empty for other families.
std::string AddressText(const curl_sockaddr* address);

// A connection's libcurl hooks around its sockets, all called with the connection as data.
struct SocketHooks {
    curl_resolver_start_callback resolverStart;
    curl_opensocket_callback openSocket;
    curl_closesocket_callback closeSocket;
    curl_prereq_callback prerequest;
};
void SetSocketHooks(CURL* easy, void* owner, const SocketHooks& hooks);

// What a connection's libcurl socket hooks have seen, and the status reports they make. Each
// hook takes the owner's report function, report(status, info), which must not throw.
struct SocketStatus {
    bool resolving = false;    // a name look-up has started and no socket was opened since
    bool freshSocket = false;  // a socket was opened and no request has gone out on it yet

    // host() gives the name being looked up.
    template <class Report, class Host>
    void ResolverStarted(const Report& report, const Host& host) noexcept {
        try {
            resolving = true;
            report(kStatusResolvingName, host());
        } catch (...) {
        }
    }

    template <class Report>
    curl_socket_t OpenSocket(const Report& report, const curl_sockaddr* address) noexcept {
        try {
            if (resolving) {
                resolving = false;
                report(kStatusNameResolved, AddressText(address));
            }
            report(kStatusConnectingToServer, std::string());
        } catch (...) {
        }
        const curl_socket_t socket =
            ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
        if (socket != CURL_SOCKET_BAD) freshSocket = true;
        return socket;
    }

    template <class Report>
    static int CloseSocket(const Report& report, curl_socket_t socket) noexcept {
        report(kStatusClosingConnection, std::string());
        const int result = ::close(socket);
        report(kStatusConnectionClosed, std::string());
        return result;
    }

    template <class Report>
    void BeforeRequest(const Report& report) noexcept {
        if (freshSocket) {
            freshSocket = false;
            report(kStatusConnectedToServer, std::string());
        }
        report(kStatusSendingRequest, std::string());
    }
};
