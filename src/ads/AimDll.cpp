// SPDX-License-Identifier: MIT
#include "ads/AimDll.h"

#include <dlfcn.h>

namespace {

template <typename Function>
void Bind(void* module, const char* name, Function& into) {
    // dlsym with a null handle would search the program and everything it loaded.
    into = module != nullptr ? reinterpret_cast<Function>(dlsym(module, name)) : nullptr;
}

}  // namespace

AimDll::AimDll(const std::string& folder, std::int32_t lParam, void* hWnd, std::int16_t nParam,
               std::uint32_t dwParam) {
    m_nStatus = 0;
    // Only a full path keeps dlopen from searching the library path and the current directory.
    if (folder.starts_with('/')) {
        std::string path = folder;
        if (!path.ends_with('/')) path += '/';
        path += TRAWLIX_ADVERT_MODULE_FILE;
        m_hModule = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    Bind(m_hModule, "_Startup", m_pStartup);
    Bind(m_hModule, "_Paint", m_pPaint);
    Bind(m_hModule, "_OnClick", m_pOnClick);
    Bind(m_hModule, "_SetCallback", m_pSetCallback);
    Bind(m_hModule, "_SetBandwidthThrottle", m_pSetBandwidthThrottle);
    Bind(m_hModule, "_SetMinimumAdDisplayTime", m_pSetMinimumAdDisplayTime);
    Bind(m_hModule, "_IsConnectOkay", m_pIsConnectOkay);
    Bind(m_hModule, "_RetryConnect", m_pRetryConnect);
    Bind(m_hModule, "_SetNetworkState", m_pSetNetworkState);
    Bind(m_hModule, "_Shutdown", m_pShutdown);
    Bind(m_hModule, "_debugTriggerEvent", m_pDebugTriggerEvent);
    Bind(m_hModule, "_SetNetworkCallback", m_pSetNetworkCallback);
    Bind(m_hModule, "_SetProxy", m_pSetProxy);

    const bool required[] = {
        m_pStartup != nullptr,
        m_pPaint != nullptr,
        m_pShutdown != nullptr,
        m_pOnClick != nullptr,
        m_pSetCallback != nullptr,
        m_pSetBandwidthThrottle != nullptr,
        m_pSetMinimumAdDisplayTime != nullptr,
        m_pIsConnectOkay != nullptr,
        m_pRetryConnect != nullptr,
        m_pSetNetworkState != nullptr,
        m_pDebugTriggerEvent != nullptr,
    };
    for (bool found : required) {
        if (found) continue;
        if (m_hModule != nullptr) dlclose(m_hModule);
        m_hModule = nullptr;
        m_bOkay = false;
        m_nStatus = kBindingFailed;
        return;
    }
    m_pContext = new TrawlixAdvertContext{};
    m_pContext->wrapper = this;
    m_bOkay = m_pStartup(m_pContext, m_hModule, hWnd, lParam, nParam, dwParam);
}

AimDll::~AimDll() {
    if (m_bOkay) {
        m_pShutdown(m_pContext);
        dlclose(m_hModule);
        delete m_pContext;
    } else if (m_hModule != nullptr) {
        // Bound, but _Startup declined: no _Shutdown, yet the module and the block go too.
        dlclose(m_hModule);
        delete m_pContext;
    }
}

bool AimDll::Paint(void* hdc, int left, int top) {
    return m_bOkay && m_pPaint(m_pContext, hdc, left, top);
}

bool AimDll::OnClick() {
    return m_bOkay && m_pOnClick(m_pContext);
}

bool AimDll::SetCallback(TrawlixAdvertCallback callback, void* param) {
    return m_bOkay && m_pSetCallback(m_pContext, callback, param);
}

bool AimDll::SetNetworkCallback(TrawlixAdvertCallback callback, void* param) {
    return m_bOkay && m_pSetNetworkCallback != nullptr &&
           m_pSetNetworkCallback(m_pContext, callback, param);
}

bool AimDll::SetProxy(const char* server, std::int32_t port, const char* bypass) {
    return m_bOkay && m_pSetProxy != nullptr && m_pSetProxy(m_pContext, server, port, bypass);
}

bool AimDll::SetBandwidthThrottle(std::int32_t value) {
    return m_bOkay && m_pSetBandwidthThrottle(m_pContext, value);
}

bool AimDll::SetMinimumAdDisplayTime(std::int32_t value) {
    return m_bOkay && m_pSetMinimumAdDisplayTime(m_pContext, value);
}

bool AimDll::IsConnectOkay(bool& okay) {
    if (!m_bOkay) return false;
    std::int32_t connected = 0;
    const bool answer = m_pIsConnectOkay(m_pContext, &connected);
    okay = connected != 0;
    return answer;
}

bool AimDll::RetryConnect() {
    return m_bOkay && m_pRetryConnect(m_pContext);
}

bool AimDll::SetNetworkState(bool online) {
    return m_bOkay && m_pSetNetworkState(m_pContext, online ? 1 : 0);
}

bool AimDll::debugTriggerEvent(int event) {
    return m_bOkay && m_pDebugTriggerEvent(m_pContext, event);
}
