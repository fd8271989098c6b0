// SPDX-License-Identifier: MIT
#pragma once

#include <QProgressBar>

// A progress bar with the behaviour the workers' messages rely on: the range is 0 to 100 and
// the step 10 until told otherwise, positions are held inside the range, and a step past the
// upper bound starts the bar over at the lower bound. An empty range (upper bound 0) shows an
// empty bar rather than Qt's busy indicator.
class CProgressCtrl : public QProgressBar {
  public:
    explicit CProgressCtrl(QWidget* parent = nullptr);

    void SetRange32(int lower, int upper);
    // Returns the previous position.
    int SetPos(int pos);
    int SetStep(int step);
    // Returns the previous position.
    int StepIt();

    // While held the bar keeps its values but shows none of their changes; releasing it shows
    // the latest once. A bar repaints itself at once on every change, too often for a flood.
    void Hold(bool held);

    int GetPos() const { return m_pos; }
    int GetLower() const { return m_lower; }
    int GetUpper() const { return m_upper; }
    int GetStep() const { return m_step; }

  private:
    void Show();

    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    int m_step = 10;
    bool m_held = false;
    bool m_changed = false;
};
