// SPDX-License-Identifier: MIT
#include "engine/StatusText.h"

#include <initializer_list>

std::string StatusText(int status, std::string_view info, std::string_view address,
                       std::string_view object) {
    auto join = [](std::initializer_list<std::string_view> parts) {
        std::string text;
        for (std::string_view part : parts) text += part;
        return text;
    };
    switch (status) {
        case kStatusResolvingName:
            return join({"resolving name for ", info, " (", object, ")"});
        case kStatusNameResolved:
            return join({"resolved name for ", info, " (", object, ")!"});
        case kStatusConnectingToServer:
            return join({"Connecting to server (", address, ")..."});
        case kStatusConnectedToServer:
            return join({"Connected to server (", address, ")!"});
        case kStatusSendingRequest:
            return join({"Sending request for ", object, "..."});
        case kStatusRequestSent:
            return join({"Request sent for ", object});
        case kStatusReceivingResponse:
        case kStatusServerAnswering:
            return "Receiving response...";
        case kStatusResponseReceived:
            return "Response received!";
        case kStatusClosingConnection:
        case kStatusHandleClosing:
            return "Closing Connection...";
        case kStatusConnectionClosed:
            return "Connection close!";
        case kStatusHandleCreated:
            return "Connection created!";
        case kStatusRequestComplete:
            return "request complete";
        case kStatusRedirect:
            return "Redirected to URL";
        case kStatusStateChange:
            return "Busy ";
        case kStatusWaitingOnServer:
            return join({"Waiting on a slow server (", info, ")..."});
        default:
            return "Unknown status: " + std::to_string(status);
    }
}
