// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <string>

#include "site/FrameServices.h"

// The page pane of a site window until the browser views exist: it names the page it was
// asked to show.
class PagePlaceholder : public QLabel, public PageView {
  public:
    explicit PagePlaceholder(QWidget* parent = nullptr);

    void NavigateTo(const std::string& target, bool localMode) override;

    const std::string& LastTarget() const { return m_target; }
    bool LastLocalMode() const { return m_localMode; }
    int NavigateCount() const { return m_count; }

  private:
    std::string m_target;
    bool m_localMode = false;
    int m_count = 0;
};
