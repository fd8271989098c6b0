// SPDX-License-Identifier: MIT
#include "ads/PaneBar.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

#include "ads/PagePane.h"

PaneBar::PaneBar(PagePane* pane, QWidget* parent)
    : QWidget(parent), m_back(new QToolButton(this)), m_forward(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(1);
    m_back->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    m_back->setToolTip(QStringLiteral("Back (Alt+Left)"));
    m_forward->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    m_forward->setToolTip(QStringLiteral("Forward (Alt+Right)"));
    for (QToolButton* button : {m_back, m_forward}) {
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
    layout->addStretch();
    connect(m_back, &QToolButton::clicked, this, [pane] { pane->GoBack(); });
    connect(m_forward, &QToolButton::clicked, this, [pane] { pane->GoForward(); });
    SetSteps(false, false);
}

void PaneBar::SetSteps(bool back, bool forward) {
    m_back->setEnabled(back);
    m_forward->setEnabled(forward);
}
