// SPDX-License-Identifier: MIT
#pragma once

#include <QWebEngineUrlSchemeHandler>
#include <functional>

#include "ads/StoredCopy.h"

// Answers the page pane's requests of the copy scheme with the stored files of the copy, and
// nothing outside the download folder. User-interface thread.
class CopySchemeHandler : public QWebEngineUrlSchemeHandler {
  public:
    // copy gives the copy as it is at the time of each request.
    CopySchemeHandler(std::function<StoredCopy()> copy, QObject* parent);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

  private:
    std::function<StoredCopy()> m_copy;
};
