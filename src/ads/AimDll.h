// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "ads/AdvertModule.h"

// Binds the advertising module at run time and forwards a fixed set of calls to it. The
// module is "advert.so" in one given folder, loaded with its full path so that nothing else
// is searched. When the file, or any of the eleven required entry points, is missing, the
// wrapper is inert: every member answers false at once and the module is never called.
// Created, called and destroyed on the user-interface thread; it holds no lock.
class AimDll {
  public:
    // The module's handle and the window handle go to _Startup with the three start-up
    // values, whose meaning is the module's. folder must be absolute; any other makes the
    // wrapper inert.
    AimDll(const std::string& folder, std::int32_t lParam, void* hWnd, std::int16_t nParam,
           std::uint32_t dwParam);
    // A bound module is shut down and unloaded, then its context block freed.
    ~AimDll();
    // A copy would share the module and the block, and both copies would shut the module
    // down, unload it and free the block.
    AimDll(const AimDll&) = delete;
    AimDll& operator=(const AimDll&) = delete;

    // dc is the QPainter* of the bar being painted (see AdvertModule.h).
    bool Paint(void* hdc, int left, int top);
    bool OnClick();
    bool SetCallback(TrawlixAdvertCallback callback, void* param);
    bool SetNetworkCallback(TrawlixAdvertCallback callback, void* param);
    bool SetProxy(const char* server, std::int32_t port, const char* bypass);
    bool SetBandwidthThrottle(std::int32_t value);
    bool SetMinimumAdDisplayTime(std::int32_t value);
    // okay becomes true exactly when the module wrote a non-zero integer; an inert wrapper
    // leaves it as it was. Answers the module's own answer.
    bool IsConnectOkay(bool& okay);
    bool RetryConnect();
    bool SetNetworkState(bool online);
    bool debugTriggerEvent(int event);
    bool isOkay() const { return m_bOkay; }

    // 0 after a binding, kBindingFailed when the module or a required entry point was missing.
    std::int32_t Status() const { return m_nStatus; }
    const TrawlixAdvertContext* Context() const { return m_pContext; }
    void* ModuleHandle() const { return m_hModule; }

    static constexpr std::int32_t kBindingFailed = static_cast<std::int32_t>(0x80000000u);

  private:
    std::int32_t m_nStatus = 0;
    TrawlixAdvertStartup m_pStartup = nullptr;
    TrawlixAdvertPaint m_pPaint = nullptr;
    TrawlixAdvertOnClick m_pOnClick = nullptr;
    TrawlixAdvertSetCallback m_pSetCallback = nullptr;
    TrawlixAdvertSetValue m_pSetBandwidthThrottle = nullptr;
    TrawlixAdvertSetValue m_pSetMinimumAdDisplayTime = nullptr;
    TrawlixAdvertIsConnectOkay m_pIsConnectOkay = nullptr;
    TrawlixAdvertAction m_pRetryConnect = nullptr;
    TrawlixAdvertSetValue m_pSetNetworkState = nullptr;
    TrawlixAdvertAction m_pShutdown = nullptr;
    TrawlixAdvertDebugTriggerEvent m_pDebugTriggerEvent = nullptr;
    TrawlixAdvertContext* m_pContext = nullptr;
    void* m_hModule = nullptr;
    bool m_bOkay = false;
    TrawlixAdvertSetCallback m_pSetNetworkCallback = nullptr;
    TrawlixAdvertSetProxy m_pSetProxy = nullptr;
};
