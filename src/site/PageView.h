// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// A view that shows pages: the document's ShowPage calls every one of them. Called on the
// user-interface thread only.
class PageView {
  public:
    virtual ~PageView() = default;
    virtual void NavigateTo(const std::string& target, bool localMode) = 0;
};
