// SPDX-License-Identifier: MIT
#include "app/CShedule.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/CDataExchange.h"
#include "app/Resource.h"

CShedule::CShedule() : CPropertyPage(QStringLiteral("Schedulling"), QSize(186, 122)) {
    auto* layout = new QVBoxLayout(this);
    m_shutDown = AddControl(res::IDC_SHUT_DOWN,
                            new QCheckBox(QStringLiteral("Shut Down after download"), this));
    layout->addWidget(m_shutDown);

    auto* group = new QGroupBox(QStringLiteral("Static"), this);
    auto* grid = new QGridLayout(group);
    m_endByTime = AddControl(res::IDC_END_BY_TIME,
                             new QCheckBox(QStringLiteral("End Download by Time"), group));
    m_hour = AddControl(res::IDC_HOUR, new QLineEdit(group));
    m_minute = AddControl(res::IDC_MINUTE, new QLineEdit(group));
    grid->addWidget(m_endByTime, 0, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Time to end"), group), 1, 0);
    grid->addWidget(m_hour, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("hour"), group), 1, 2);
    grid->addWidget(m_minute, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("min"), group), 1, 4);
    for (QWidget* control : {static_cast<QWidget*>(m_endByTime), static_cast<QWidget*>(m_hour),
                             static_cast<QWidget*>(m_minute)})
        control->setEnabled(false);
    layout->addWidget(group);

    m_disconnect = AddControl(res::IDC_DISCONNECT,
                              new QCheckBox(QStringLiteral("Disconnect after download "), this));
    layout->addWidget(m_disconnect);
    layout->addStretch();
}

void CShedule::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, m_shutDown, m_bShutDown);
    DDX_Check(dx, m_endByTime, m_bEndByTime);
    DDX_Text(dx, m_hour, m_nHour);
    DDX_Text(dx, m_minute, m_nMinute);
    DDX_Check(dx, m_disconnect, m_bDisconnect);
}
