// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "engine/TrapGuard.h"

namespace {

std::string Deep(int levels, const std::string& prefix = "d") {
    std::string path = "/";
    for (int i = 1; i <= levels; ++i) path += prefix + std::to_string(i) + "/";
    return path;
}

TEST(TrapGuard, RefusesDeepAndRepeatingPaths) {
    struct Case {
        std::string path;
        int maxSegments;
        int maxRepeats;
        bool trap;
    };
    const Case cases[] = {
        {"/", 32, 3, false},
        {"", 32, 3, false},
        {"/index.html", 32, 3, false},
        // Segments are counted up to the query; a closing '/' adds none.
        {Deep(32), 32, 3, false},
        {Deep(33), 32, 3, true},
        {Deep(31) + "page.html", 32, 3, false},
        {Deep(32) + "page.html", 32, 3, true},
        {"/a/b/?x=" + Deep(40), 32, 3, false},
        {"/a/b/#" + Deep(40), 32, 3, false},
        {"d1/d2/d3/", 2, 3, true},
        // One segment, or a run of them, may follow itself three times, not four.
        {"/d/d/d/", 32, 3, false},
        {"/d/d/d/d/", 32, 3, true},
        {"/x/d/d/d/d/y.html", 32, 3, true},
        {"/d/d/d/x/d/d/d/", 32, 3, false},
        {"/d/d/d/d", 32, 3, true},
        {"/a/b/a/b/a/b/", 32, 3, false},
        {"/a/b/a/b/a/b/a/", 32, 3, false},
        {"/a/b/a/b/a/b/a/b/", 32, 3, true},
        {"/r/a/b/c/a/b/c/a/b/c/a/b/c/", 32, 3, true},
        {"/r/a/b/c/a/b/c/a/b/c/a/b/", 32, 3, false},
        {"/a//////b", 32, 3, true},
        {"/page/page.html", 32, 3, false},
        {"/d/d/", 32, 1, true},
        {"/d/", 32, 1, false},
        // 0 lifts a test.
        {Deep(200), 0, 3, false},
        {"/d/d/d/d/d/d/", 32, 0, false},
        {Deep(200) + "d/d/d/d/", 0, 3, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsTrapPath(c.path, c.maxSegments, c.maxRepeats), c.trap)
            << c.path << " segments " << c.maxSegments << " repeats " << c.maxRepeats;
    }
}

}  // namespace
