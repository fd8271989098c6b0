// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Internet status numbers the session layer reports.
inline constexpr int kStatusResolvingName = 10;
inline constexpr int kStatusNameResolved = 11;
inline constexpr int kStatusConnectingToServer = 20;
inline constexpr int kStatusConnectedToServer = 21;
inline constexpr int kStatusSendingRequest = 30;
inline constexpr int kStatusRequestSent = 31;
inline constexpr int kStatusReceivingResponse = 40;
inline constexpr int kStatusResponseReceived = 41;
inline constexpr int kStatusClosingConnection = 50;
inline constexpr int kStatusConnectionClosed = 51;
inline constexpr int kStatusHandleCreated = 60;
inline constexpr int kStatusHandleClosing = 70;
inline constexpr int kStatusRequestComplete = 100;
inline constexpr int kStatusRedirect = 110;
inline constexpr int kStatusStateChange = 200;
// Reports of this layer's own, with server and path as info: a transfer has been bringing
// less than its slowest rate for a few seconds, and bytes flow again after that.
inline constexpr int kStatusWaitingOnServer = 1000;
inline constexpr int kStatusServerAnswering = 1001;

// The text shown for a status report. info is the report's own text (the name being
// resolved, the address found); address is server and object path of the current request,
// object the path of the request that opened the connection.
std::string StatusText(int status, std::string_view info, std::string_view address,
                       std::string_view object);
