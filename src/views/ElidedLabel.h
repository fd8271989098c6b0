// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

// A one-line label that, when its text is too long, shows the text's end (for an address, the
// file name) behind an ellipsis instead of cutting it off at the right. text() stays whole.
class ElidedLabel : public QLabel {
  public:
    using QLabel::QLabel;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
