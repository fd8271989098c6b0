// SPDX-License-Identifier: MIT
// The program's own advertising module: a banner of the program itself. It starts no network
// traffic; its one thread, which turns the tips, ends in _Shutdown. The first start-up value
// is the number of seconds each tip is shown (the advert bar passes 264); _debugTriggerEvent
// with 1 turns to the next tip at once. Clicks do nothing.
#include "ads/AdvertModule.h"

#include <QPainter>
#include <chrono>

#include "ads/module/Banner.h"

namespace {

Banner* Of(TrawlixAdvertContext* context) {
    return static_cast<Banner*>(context->module);
}

}  // namespace

extern "C" {

bool _Startup(TrawlixAdvertContext* context, void*, void*, int32_t value1, int16_t, uint32_t) {
    context->module = new Banner(std::chrono::seconds(value1));
    return true;
}

bool _Paint(TrawlixAdvertContext* context, void* dc, int left, int top) {
    if (dc == nullptr) return false;
    Of(context)->Paint(*static_cast<QPainter*>(dc), left, top);
    return true;
}

bool _OnClick(TrawlixAdvertContext*) {
    return false;
}

bool _SetCallback(TrawlixAdvertContext* context, TrawlixAdvertCallback callback, void* param) {
    Of(context)->SetCallback(callback, param);
    return true;
}

bool _SetBandwidthThrottle(TrawlixAdvertContext*, int32_t) {
    return true;  // nothing is fetched
}

bool _SetMinimumAdDisplayTime(TrawlixAdvertContext*, int32_t) {
    return true;
}

bool _IsConnectOkay(TrawlixAdvertContext*, int32_t* okay) {
    *okay = 1;  // nothing to connect to, so nothing can fail
    return true;
}

bool _RetryConnect(TrawlixAdvertContext*) {
    return true;
}

bool _SetNetworkState(TrawlixAdvertContext*, int32_t) {
    return true;
}

bool _Shutdown(TrawlixAdvertContext* context) {
    delete Of(context);
    context->module = nullptr;
    return true;
}

bool _debugTriggerEvent(TrawlixAdvertContext* context, int event) {
    if (event != 1) return false;
    Of(context)->NextTip();
    return true;
}

}  // extern "C"
