// SPDX-License-Identifier: MIT
#include "views/MyProgress.h"

#include <QGridLayout>
#include <QLabel>

#include "engine/DownloadEvents.h"
#include "views/CProgressCtrl.h"
#include "views/ElidedLabel.h"

namespace {
// Builds a grid of one bar and one label per download worker and keeps it current. Each handler
// takes a worker index from 0 to kRows - 1, changes that row's bar or its string in m_strLabel,
// and then has UpdateData write the strings into the labels. An index outside that range changes
// no row but still refreshes the labels.
constexpr int kBarWidth = 110;
constexpr int kRowHeight = 16;
}  // namespace

MyProgress::MyProgress(QWidget* parent) : QScrollArea(parent) {
    QFont small = font();
    small.setPointSize(7);
    setFont(small);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);

    auto* rows = new QWidget;
    rows->setAutoFillBackground(true);
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(7, 7, 7, 7);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    for (int r = 0; r < kRows; ++r) {
        auto* bar = new CProgressCtrl(rows);
        bar->setObjectName(QString::number(kBarIds[r]));
        bar->setFixedSize(kBarWidth, kRowHeight);
        auto* label = new ElidedLabel(QStringLiteral("Download Thread #%1").arg(r + 1), rows);
        label->setObjectName(QString::number(kFirstLabelId + r));
        label->setFrameShape(QFrame::Box);
        label->setFixedHeight(kRowHeight);
        label->setMinimumWidth(20);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        grid->addWidget(bar, r, 0);
        grid->addWidget(label, r, 1);
        m_progress[r] = bar;
        m_labels[r] = label;
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(kRows, 1);
    setWidget(rows);
    // The first exchange replaces the template texts by the (empty) strings.
    UpdateData();
}

void MyProgress::OnThreadRange(int worker, int upper) {
    if (IsRow(worker)) {
        m_progress[worker]->SetRange32(0, upper);
        m_progress[worker]->SetPos(0);
        m_progress[worker]->SetStep(1);
    }
    UpdateData();
}

void MyProgress::OnThreadReset(int worker, int pos) {
    if (IsRow(worker)) {
        m_progress[worker]->SetPos(pos);
        m_waiting[worker] = false;
    }
    UpdateData();
}

void MyProgress::OnThreadStep(int worker) {
    OnThreadSteps(worker, 1);
}

void MyProgress::OnThreadSteps(int worker, int count) {
    if (IsRow(worker))
        for (int i = 0; i < count; ++i) m_progress[worker]->StepIt();
    UpdateData();
}

void MyProgress::BeginUpdate() {
    m_updating = true;
    for (CProgressCtrl* bar : m_progress) bar->Hold(true);
}

void MyProgress::EndUpdate() {
    m_updating = false;
    for (CProgressCtrl* bar : m_progress) bar->Hold(false);
    UpdateData();
}

void MyProgress::OnThreadText(int worker, const std::string& text) {
    if (IsRow(worker)) {
        m_strLabel[worker] = QString::fromStdString(text);
        m_waiting[worker] = false;
    }
    UpdateData();
}

void MyProgress::OnThreadWaiting(int worker, bool waiting) {
    if (IsRow(worker)) m_waiting[worker] = waiting;
    UpdateData();
}

CProgressCtrl* MyProgress::GetBar(int worker) const {
    return IsRow(worker) ? m_progress[worker] : nullptr;
}

QLabel* MyProgress::GetLabel(int worker) const {
    return IsRow(worker) ? m_labels[worker] : nullptr;
}

void MyProgress::UpdateData() {
    if (m_updating) return;
    static const QString note =
        QString::fromUtf8(kSlowServerNote.data(), static_cast<qsizetype>(kSlowServerNote.size()));
    for (int r = 0; r < kRows; ++r) {
        const QString text = m_waiting[r] ? m_strLabel[r] + note : m_strLabel[r];
        if (m_labels[r]->text() != text) m_labels[r]->setText(text);
    }
}
