// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "site/PageView.h"

// A page view that records what it was asked to show.
class RecordingPageView : public PageView {
  public:
    void NavigateTo(const std::string& target, bool localMode) override {
        m_target = target;
        m_localMode = localMode;
        ++m_count;
    }

    const std::string& LastTarget() const { return m_target; }
    bool LastLocalMode() const { return m_localMode; }
    int NavigateCount() const { return m_count; }

  private:
    std::string m_target;
    bool m_localMode = false;
    int m_count = 0;
};
