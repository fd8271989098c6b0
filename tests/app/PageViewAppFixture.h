// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <QtGlobal>

#include "ads/LocalRedirect.h"
#include "ads/PageViewFactory.h"
#include "app/AppFixture.h"

namespace guitest {

// The whole program, its windows showing pages in the kind of page pane the test is given.
class PageViewAppFixture : public AppFixture, public ::testing::WithParamInterface<PageViewKind> {
  protected:
    void SetUp() override {
        qputenv(kPageViewVariable, GetParam() == PageViewKind::WebView ? "fallback" : "browser");
        AppFixture::SetUp();
    }
    void TearDown() override {
        AppFixture::TearDown();
        qunsetenv(kPageViewVariable);
    }
};

}  // namespace guitest
