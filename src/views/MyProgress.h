// SPDX-License-Identifier: MIT
#pragma once

#include <QScrollArea>
#include <QString>
#include <array>
#include <string>

#include "engine/Globals.h"

class CProgressCtrl;
class QLabel;

// The lower pane of a site window's left column: one row per download worker, a bar for the
// worker's transfer and a label with what it fetches. Rows keep their height; a pane shorter
// than the sixteen rows scrolls. The handlers run on the user-interface thread; the workers'
// events reach them in batches (QueuedEvents).
class MyProgress : public QScrollArea {
  public:
    static constexpr int kRows = kMaxWorkers;
    // Bar ids in row order (rows are laid out top to bottom); labels are 1055 + row.
    static constexpr std::array<int, kRows> kBarIds = {1039, 1040, 1041, 1042, 1053, 1043,
                                                       1044, 1045, 1046, 1047, 1052, 1048,
                                                       1054, 1049, 1050, 1051};
    static constexpr int kFirstLabelId = 1055;

    explicit MyProgress(QWidget* parent = nullptr);

    // WM_THREAD_RANGE: range 0 to upper, position 0, step 1.
    void OnThreadRange(int worker, int upper);
    // WM_THREAD_RESET: the bar to pos (the workers send 0).
    void OnThreadReset(int worker, int pos = 0);
    // WM_THREAD_STEP: the bar advances by its step.
    void OnThreadStep(int worker);
    // count steps in a row, as many WM_THREAD_STEP.
    void OnThreadSteps(int worker, int count);
    // WM_THREAD_TEXT: the worker's label text.
    void OnThreadText(int worker, const std::string& text);
    // The worker waits on a slow server: its label shows kSlowServerNote after its text
    // until it moves again or gets its next text or reset.
    void OnThreadWaiting(int worker, bool waiting);

    // Between the two, the handlers change the rows' values and nothing is shown; EndUpdate
    // shows the rows as the handlers left them, each bar and label once.
    void BeginUpdate();
    void EndUpdate();

    // The bar of row worker, nullptr outside 0 to 15.
    CProgressCtrl* GetBar(int worker) const;
    QLabel* GetLabel(int worker) const;
    const QString& LabelText(int worker) const { return m_strLabel[worker]; }

  private:
    // Every label from m_strLabel, whichever row changed.
    void UpdateData();
    static bool IsRow(int worker) { return worker >= 0 && worker < kRows; }

    std::array<CProgressCtrl*, kRows> m_progress{};
    std::array<QLabel*, kRows> m_labels{};
    std::array<QString, kRows> m_strLabel;
    std::array<bool, kRows> m_waiting{};
    bool m_updating = false;
};
