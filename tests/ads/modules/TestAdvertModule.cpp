// SPDX-License-Identifier: MIT
// An advertising module for the tests. It records every call with its arguments and answers
// what the test asks; built in several variants, each without the entry point its
// WITHOUT_<name> definition names, or with a _Startup that declines (STARTUP_FAILS).
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "ads/AdvertModule.h"

namespace {

std::mutex g_lock;
std::string g_log;
std::string g_copy;
bool g_answer = true;
int32_t g_connectWord = 0;
TrawlixAdvertCallback g_callback = nullptr;
void* g_param = nullptr;

void Record(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::lock_guard lock(g_lock);
    g_log += line;
    g_log += '\n';
}

bool Answer() {
    std::lock_guard lock(g_lock);
    return g_answer;
}

void* AsPointer(TrawlixAdvertCallback callback) {
    return reinterpret_cast<void*>(callback);
}

}  // namespace

extern "C" {

// What the tests reach through the module's handle.
TRAWLIX_ADVERT_EXPORT const char* TestModuleLog() {
    std::lock_guard lock(g_lock);
    g_copy = g_log;
    return g_copy.c_str();
}

TRAWLIX_ADVERT_EXPORT void TestModuleClearLog() {
    std::lock_guard lock(g_lock);
    g_log.clear();
}

TRAWLIX_ADVERT_EXPORT void TestModuleSetAnswer(bool answer) {
    std::lock_guard lock(g_lock);
    g_answer = answer;
}

TRAWLIX_ADVERT_EXPORT void TestModuleSetConnectWord(int32_t word) {
    std::lock_guard lock(g_lock);
    g_connectWord = word;
}

TRAWLIX_ADVERT_EXPORT TrawlixAdvertCallback TestModuleCallback() {
    std::lock_guard lock(g_lock);
    return g_callback;
}

// Calls the registered repaint callback times times from a thread of the module's own.
TRAWLIX_ADVERT_EXPORT void TestModuleCallBackFromThread(int times) {
    TrawlixAdvertCallback callback = TestModuleCallback();
    void* param = nullptr;
    {
        std::lock_guard lock(g_lock);
        param = g_param;
    }
    if (callback == nullptr) return;
    std::thread caller([=] {
        for (int i = 0; i < times; ++i) callback(param);
    });
    caller.join();
}

#ifndef WITHOUT_Startup
bool _Startup(TrawlixAdvertContext* context, void* module, void* window, int32_t value1,
              int16_t value2, uint32_t value3) {
    Record("_Startup %p wrapper=%p %p %p %d %d %u", static_cast<void*>(context), context->wrapper,
           module, window, value1, value2, value3);
#ifdef STARTUP_FAILS
    return false;
#else
    return true;
#endif
}
#endif

#ifndef WITHOUT_Paint
bool _Paint(TrawlixAdvertContext* context, void* dc, int left, int top) {
    Record("_Paint %p %p %d %d", static_cast<void*>(context), dc, left, top);
    return Answer();
}
#endif

#ifndef WITHOUT_OnClick
bool _OnClick(TrawlixAdvertContext* context) {
    Record("_OnClick %p", static_cast<void*>(context));
    return Answer();
}
#endif

#ifndef WITHOUT_SetCallback
bool _SetCallback(TrawlixAdvertContext* context, TrawlixAdvertCallback callback, void* param) {
    Record("_SetCallback %p %p %p", static_cast<void*>(context), AsPointer(callback), param);
    {
        std::lock_guard lock(g_lock);
        g_callback = callback;
        g_param = param;
    }
    return Answer();
}
#endif

#ifndef WITHOUT_SetBandwidthThrottle
bool _SetBandwidthThrottle(TrawlixAdvertContext* context, int32_t value) {
    Record("_SetBandwidthThrottle %p %d", static_cast<void*>(context), value);
    return Answer();
}
#endif

#ifndef WITHOUT_SetMinimumAdDisplayTime
bool _SetMinimumAdDisplayTime(TrawlixAdvertContext* context, int32_t value) {
    Record("_SetMinimumAdDisplayTime %p %d", static_cast<void*>(context), value);
    return Answer();
}
#endif

#ifndef WITHOUT_IsConnectOkay
bool _IsConnectOkay(TrawlixAdvertContext* context, int32_t* okay) {
    Record("_IsConnectOkay %p %d", static_cast<void*>(context), *okay);
    std::lock_guard lock(g_lock);
    *okay = g_connectWord;
    return g_answer;
}
#endif

#ifndef WITHOUT_RetryConnect
bool _RetryConnect(TrawlixAdvertContext* context) {
    Record("_RetryConnect %p", static_cast<void*>(context));
    return Answer();
}
#endif

#ifndef WITHOUT_SetNetworkState
bool _SetNetworkState(TrawlixAdvertContext* context, int32_t online) {
    Record("_SetNetworkState %p %d", static_cast<void*>(context), online);
    return Answer();
}
#endif

#ifndef WITHOUT_Shutdown
bool _Shutdown(TrawlixAdvertContext* context) {
    Record("_Shutdown %p wrapper=%p", static_cast<void*>(context), context->wrapper);
    std::lock_guard lock(g_lock);
    g_callback = nullptr;
    return true;
}
#endif

#ifndef WITHOUT_debugTriggerEvent
bool _debugTriggerEvent(TrawlixAdvertContext* context, int event) {
    Record("_debugTriggerEvent %p %d", static_cast<void*>(context), event);
    return Answer();
}
#endif

#ifndef WITHOUT_SetNetworkCallback
bool _SetNetworkCallback(TrawlixAdvertContext* context, TrawlixAdvertCallback callback,
                         void* param) {
    Record("_SetNetworkCallback %p %p %p", static_cast<void*>(context), AsPointer(callback), param);
    return Answer();
}
#endif

#ifndef WITHOUT_SetProxy
bool _SetProxy(TrawlixAdvertContext* context, const char* server, int32_t port,
               const char* bypass) {
    Record("_SetProxy %p %s %d %s", static_cast<void*>(context), server, port, bypass);
    return Answer();
}
#endif

}  // extern "C"
