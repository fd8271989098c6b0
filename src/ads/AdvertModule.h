/* SPDX-License-Identifier: MIT */
/*
 * The interface between Trawlix and an advertising module: the one header a module author
 * compiles against. It is plain C.
 *
 * A module is a shared library named "advert.so" in the program's own library folder
 * (beside the executable in a build tree, <prefix>/lib/trawlix/ once installed). The program
 * loads it from there only, never from the current directory or a search path, looks up the
 * entry points below by their exact names and binds the module only when all eleven required
 * ones are present; _SetNetworkCallback and _SetProxy are optional. Export them with C
 * linkage and default visibility (TRAWLIX_ADVERT_EXPORT).
 *
 * Every entry point takes the context block first and answers a one-byte bool. The program
 * calls them on its user-interface thread only; a module may run threads of its own, but it
 * must stop every one of them before _Shutdown returns, because the program unloads the
 * module right after.
 */
#ifndef TRAWLIX_ADVERT_MODULE_H
#define TRAWLIX_ADVERT_MODULE_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TRAWLIX_ADVERT_MODULE_FILE "advert.so"
#define TRAWLIX_ADVERT_EXPORT __attribute__((visibility("default")))

/*
 * One context block per bound module, made by the program before _Startup and freed after
 * _Shutdown (or, when _Startup answered false, when the program lets go of the module). Its
 * address identifies the program's side in every call.
 *   wrapper  the address of the program's wrapper object, written once before _Startup;
 *            the module must not change it.
 *   module   zero at _Startup and never touched by the program again: the module may keep
 *            its own state here, so that several bindings of one module stay apart.
 */
typedef struct TrawlixAdvertContext {
    void* wrapper;
    void* module;
} TrawlixAdvertContext;

/* A function of the program that the module calls with the parameter given when it was
 * registered. The repaint callback may be called on any thread the module runs, from the
 * return of _SetCallback until _Shutdown returns. */
typedef void (*TrawlixAdvertCallback)(void* param);

/*
 * _Startup(context, module, window, value1, value2, value3)
 *   module   the module's own handle as dlopen returned it.
 *   window   the program's window handle; the advert bar passes NULL.
 *   value1..3  start-up values whose meaning is the module's (the advert bar passes 264, 1
 *            and 2).
 *   Answer true when the module is ready to show adverts. A module that answers false must
 *   leave nothing running: it receives no _Shutdown and is unloaded when the program lets
 *   go of it.
 *
 * _Paint(context, dc, left, top)
 *   dc       the device context: a QPainter* (Qt 6) that is active on the advert bar, in the
 *            bar's pixel coordinates with the origin at its top-left corner, clipped to the
 *            part being repainted. Draw the current advert with its top-left corner at
 *            (left, top) and leave the painter's state as you found it (save and restore).
 *            The area at (left, top) is the bar's advert width by the bar's height less top.
 *
 * _OnClick(context)            a click on the advert bar.
 * _SetCallback(context, f, p)  register f, called with p whenever the advert must be
 *                              drawn again.
 * _Shutdown(context)           stop everything; the module is unloaded after it returns.
 *
 * The program binds and forwards the other entry points but does not call them itself;
 * their meaning beyond their names and types is the module's. bool flags passed to the
 * module travel as 32-bit integers; _IsConnectOkay writes its answer into the 32-bit integer
 * it is given (the program sets it to 0 before the call and reads any non-zero value as
 * true).
 */
typedef bool (*TrawlixAdvertStartup)(TrawlixAdvertContext* context, void* module, void* window,
                                     int32_t value1, int16_t value2, uint32_t value3);
typedef bool (*TrawlixAdvertPaint)(TrawlixAdvertContext* context, void* dc, int left, int top);
typedef bool (*TrawlixAdvertOnClick)(TrawlixAdvertContext* context);
typedef bool (*TrawlixAdvertSetCallback)(TrawlixAdvertContext* context,
                                         TrawlixAdvertCallback callback, void* param);
typedef bool (*TrawlixAdvertSetValue)(TrawlixAdvertContext* context, int32_t value);
typedef bool (*TrawlixAdvertIsConnectOkay)(TrawlixAdvertContext* context, int32_t* okay);
typedef bool (*TrawlixAdvertAction)(TrawlixAdvertContext* context);
typedef bool (*TrawlixAdvertDebugTriggerEvent)(TrawlixAdvertContext* context, int event);
typedef bool (*TrawlixAdvertSetProxy)(TrawlixAdvertContext* context, const char* server,
                                      int32_t port, const char* bypass);

/* The entry points, with the names the program looks up. */
TRAWLIX_ADVERT_EXPORT bool _Startup(TrawlixAdvertContext* context, void* module, void* window,
                                    int32_t value1, int16_t value2, uint32_t value3);
TRAWLIX_ADVERT_EXPORT bool _Paint(TrawlixAdvertContext* context, void* dc, int left, int top);
TRAWLIX_ADVERT_EXPORT bool _OnClick(TrawlixAdvertContext* context);
TRAWLIX_ADVERT_EXPORT bool _SetCallback(TrawlixAdvertContext* context,
                                        TrawlixAdvertCallback callback, void* param);
TRAWLIX_ADVERT_EXPORT bool _SetBandwidthThrottle(TrawlixAdvertContext* context, int32_t value);
TRAWLIX_ADVERT_EXPORT bool _SetMinimumAdDisplayTime(TrawlixAdvertContext* context, int32_t value);
TRAWLIX_ADVERT_EXPORT bool _IsConnectOkay(TrawlixAdvertContext* context, int32_t* okay);
TRAWLIX_ADVERT_EXPORT bool _RetryConnect(TrawlixAdvertContext* context);
TRAWLIX_ADVERT_EXPORT bool _SetNetworkState(TrawlixAdvertContext* context, int32_t online);
TRAWLIX_ADVERT_EXPORT bool _Shutdown(TrawlixAdvertContext* context);
TRAWLIX_ADVERT_EXPORT bool _debugTriggerEvent(TrawlixAdvertContext* context, int event);
/* Optional. */
TRAWLIX_ADVERT_EXPORT bool _SetNetworkCallback(TrawlixAdvertContext* context,
                                               TrawlixAdvertCallback callback, void* param);
TRAWLIX_ADVERT_EXPORT bool _SetProxy(TrawlixAdvertContext* context, const char* server,
                                     int32_t port, const char* bypass);

#ifdef __cplusplus
}
#endif

#endif /* TRAWLIX_ADVERT_MODULE_H */
