// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/AimDll.h"
#include "ads/TestModules.h"

namespace {

using testmodules::Controls;
using testmodules::Hold;
using testmodules::P;

void Repaint(void*) {}
void Network(void*) {}

void* const kWindow = reinterpret_cast<void*>(0x5150);
void* const kDc = reinterpret_cast<void*>(0xdc);

struct Forward {
    const char* what;
    std::function<bool(AimDll&)> call;
    std::string line;  // what the module records after its context block
};

std::vector<Forward> Forwards() {
    void* const param = reinterpret_cast<void*>(0x77);
    return {
        {"Paint", [](AimDll& w) { return w.Paint(kDc, 13, 2); }, "_Paint %c 0xdc 13 2"},
        {"OnClick", [](AimDll& w) { return w.OnClick(); }, "_OnClick %c"},
        {"SetCallback", [=](AimDll& w) { return w.SetCallback(&Repaint, param); },
         "_SetCallback %c " + P(reinterpret_cast<void*>(&Repaint)) + " 0x77"},
        {"SetNetworkCallback", [=](AimDll& w) { return w.SetNetworkCallback(&Network, param); },
         "_SetNetworkCallback %c " + P(reinterpret_cast<void*>(&Network)) + " 0x77"},
        {"SetProxy", [](AimDll& w) { return w.SetProxy("proxy.lan", 3128, "localhost"); },
         "_SetProxy %c proxy.lan 3128 localhost"},
        {"SetBandwidthThrottle", [](AimDll& w) { return w.SetBandwidthThrottle(-7); },
         "_SetBandwidthThrottle %c -7"},
        {"SetMinimumAdDisplayTime", [](AimDll& w) { return w.SetMinimumAdDisplayTime(30000); },
         "_SetMinimumAdDisplayTime %c 30000"},
        {"IsConnectOkay",
         [](AimDll& w) {
             bool okay = false;
             return w.IsConnectOkay(okay);
         },
         "_IsConnectOkay %c 0"},
        {"RetryConnect", [](AimDll& w) { return w.RetryConnect(); }, "_RetryConnect %c"},
        {"SetNetworkState on", [](AimDll& w) { return w.SetNetworkState(true); },
         "_SetNetworkState %c 1"},
        {"SetNetworkState off", [](AimDll& w) { return w.SetNetworkState(false); },
         "_SetNetworkState %c 0"},
        {"debugTriggerEvent", [](AimDll& w) { return w.debugTriggerEvent(-3); },
         "_debugTriggerEvent %c -3"},
    };
}

std::string WithContext(std::string line, const AimDll& wrapper) {
    line.replace(line.find("%c"), 2, P(wrapper.Context()));
    return line + "\n";
}

TEST(AimDll, BindsStartsAndForwardsEveryCallWithItsContextBlockFirst) {
    AimDll wrapper(testmodules::Folder("complete"), -264, kWindow, -32768, 4000000000u);
    ASSERT_TRUE(wrapper.isOkay());
    EXPECT_EQ(wrapper.Status(), 0);
    ASSERT_NE(wrapper.Context(), nullptr);
    EXPECT_EQ(wrapper.Context()->wrapper, &wrapper);
    EXPECT_EQ(wrapper.Context()->module, nullptr);
    const Controls module(wrapper.ModuleHandle());
    EXPECT_EQ(module.Log(), "_Startup " + P(wrapper.Context()) + " wrapper=" + P(&wrapper) + " " +
                                P(wrapper.ModuleHandle()) + " " + P(kWindow) +
                                " -264 -32768 4000000000\n");

    for (bool answer : {true, false}) {
        module.SetAnswer(answer);
        for (const Forward& f : Forwards()) {
            module.ClearLog();
            EXPECT_EQ(f.call(wrapper), answer) << f.what;
            EXPECT_EQ(module.Log(), WithContext(f.line, wrapper)) << f.what;
        }
    }
}

TEST(AimDll, IsConnectOkayReadsTheModulesIntegerApartFromItsAnswer) {
    AimDll wrapper(testmodules::Folder("complete"), 264, nullptr, 1, 2);
    ASSERT_TRUE(wrapper.isOkay());
    const Controls module(wrapper.ModuleHandle());
    struct Case {
        std::int32_t word;
        bool answer;
        bool okay;
    };
    const std::vector<Case> cases = {
        {0, true, false},  {1, true, true},
        {-1, false, true}, {0x10000, true, true},
        {0, false, false}, {static_cast<std::int32_t>(0x80000000u), true, true}};
    for (const Case& c : cases) {
        module.SetConnectWord(c.word);
        module.SetAnswer(c.answer);
        for (bool before : {true, false}) {
            bool okay = before;
            EXPECT_EQ(wrapper.IsConnectOkay(okay), c.answer) << c.word;
            EXPECT_EQ(okay, c.okay) << c.word << " starting from " << before;
        }
    }
}

TEST(AimDll, InertWrappersAnswerFalseAndNeverCallTheModule) {
    // A module that is missing, no shared library, outside an absolute folder, or lacking
    // one required entry point.
    std::vector<std::string> folders = {testmodules::Folder("none"), testmodules::Folder("broken"),
                                        "", "relative/folder"};
    const std::vector<std::string> required = {"Startup",
                                               "Paint",
                                               "Shutdown",
                                               "OnClick",
                                               "SetCallback",
                                               "SetBandwidthThrottle",
                                               "SetMinimumAdDisplayTime",
                                               "IsConnectOkay",
                                               "RetryConnect",
                                               "SetNetworkState",
                                               "debugTriggerEvent"};
    for (const std::string& name : required)
        folders.push_back(testmodules::Folder("without-" + name));

    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        const std::string path = folder + "/" + TRAWLIX_ADVERT_MODULE_FILE;
        const bool loadable = folder.find("without-") != std::string::npos;
        std::unique_ptr<Hold> hold;
        if (loadable) hold = std::make_unique<Hold>(path);
        {
            AimDll wrapper(folder, 264, kWindow, 1, 2);
            EXPECT_FALSE(wrapper.isOkay());
            EXPECT_EQ(wrapper.Status(), AimDll::kBindingFailed);
            EXPECT_EQ(wrapper.Context(), nullptr);
            EXPECT_EQ(wrapper.ModuleHandle(), nullptr);
            for (const Forward& f : Forwards()) EXPECT_FALSE(f.call(wrapper)) << f.what;
            for (bool before : {true, false}) {
                bool okay = before;
                EXPECT_FALSE(wrapper.IsConnectOkay(okay));
                EXPECT_EQ(okay, before);
            }
        }
        if (!loadable) continue;
        EXPECT_EQ(Controls(hold->Handle()).Log(), "");
        // The wrapper let go of the module as soon as an entry point was missing.
        hold->Release();
        EXPECT_FALSE(testmodules::Resident(path));
    }
}

TEST(AimDll, AModuleWithoutTheOptionalEntryPointsIsBoundAndOnlyThoseAnswerFalse) {
    for (const char* variant :
         {"without-optional", "without-SetProxy", "without-SetNetworkCallback"}) {
        SCOPED_TRACE(variant);
        const std::string missing = variant;
        AimDll wrapper(testmodules::Folder(variant), 264, nullptr, 1, 2);
        ASSERT_TRUE(wrapper.isOkay());
        EXPECT_EQ(wrapper.Status(), 0);
        const Controls module(wrapper.ModuleHandle());
        module.SetAnswer(true);
        for (const Forward& f : Forwards()) {
            const std::string what = f.what;
            const bool absent = (what == "SetProxy" && missing != "without-SetNetworkCallback") ||
                                (what == "SetNetworkCallback" && missing != "without-SetProxy");
            module.ClearLog();
            EXPECT_EQ(f.call(wrapper), !absent) << what;
            EXPECT_EQ(module.Log(), absent ? "" : WithContext(f.line, wrapper)) << what;
        }
    }
}

TEST(AimDll, DestructionShutsABoundModuleDownBeforeUnloadingIt) {
    const std::string path = testmodules::Path("complete");
    Hold hold(path);
    const Controls module(hold.Handle());
    std::string context;
    std::string self;
    {
        AimDll wrapper(testmodules::Folder("complete"), 264, nullptr, 1, 2);
        ASSERT_TRUE(wrapper.isOkay());
        context = P(wrapper.Context());
        self = P(&wrapper);
        module.ClearLog();
    }
    // Shut down with the block still holding the wrapper's address, then released.
    EXPECT_EQ(module.Log(), "_Shutdown " + context + " wrapper=" + self + "\n");
    hold.Release();
    EXPECT_FALSE(testmodules::Resident(path));
}

TEST(AimDll, AModuleThatDeclinesToStartIsInertAndUnloadedWithoutShutdown) {
    const std::string path = testmodules::Path("startup-fails");
    Hold hold(path);
    const Controls module(hold.Handle());
    {
        AimDll wrapper(testmodules::Folder("startup-fails"), 264, nullptr, 1, 2);
        EXPECT_FALSE(wrapper.isOkay());
        EXPECT_EQ(wrapper.Status(), 0);
        ASSERT_NE(wrapper.Context(), nullptr);
        EXPECT_EQ(wrapper.Context()->wrapper, &wrapper);
        module.ClearLog();
        for (const Forward& f : Forwards()) EXPECT_FALSE(f.call(wrapper)) << f.what;
        bool okay = true;
        EXPECT_FALSE(wrapper.IsConnectOkay(okay));
        EXPECT_TRUE(okay);
    }
    EXPECT_EQ(module.Log(), "");
    hold.Release();
    EXPECT_FALSE(testmodules::Resident(path));
}

}  // namespace
