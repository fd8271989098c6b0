// SPDX-License-Identifier: MIT
#include "app/CInternetPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/CDataExchange.h"
#include "app/Resource.h"
#include "app/SheetLayout.h"

CInternetPage::CInternetPage() : CPropertyPage(QStringLiteral("Internet"), QSize(198, 170)) {
    auto* layout = new QVBoxLayout(this);
    m_useProxy = AddControl(res::IDC_USE_PROXY, new QCheckBox(QStringLiteral("Uses proxy"), this));
    m_useProxy->setEnabled(false);
    layout->addWidget(m_useProxy);
    auto* form = new QFormLayout;
    m_timeOut = AddControl(res::IDC_TIME_OUT, new QLineEdit(this));
    m_delay = AddControl(res::IDC_DELAY, new QLineEdit(this));
    m_retries = AddControl(res::IDC_RETRIES, new QLineEdit(this));
    form->addRow(QStringLiteral("Connection time out"), m_timeOut);
    form->addRow(QStringLiteral("Time out before retrying connection"), m_delay);
    form->addRow(QStringLiteral("Number of attempts to connect"), m_retries);
    layout->addLayout(form);
    m_charset =
        sheetlayout::RadioGroup(this, layout, QStringLiteral("Code Page"),
                                {{res::IDC_CHARSET_DEFAULT, QStringLiteral("default")},
                                 {res::IDC_CHARSET_1251, QStringLiteral("Windows -1251")},
                                 {res::IDC_CHARSET_KOI8, QStringLiteral("KOI-8R")}},
                                [this](int id, QWidget* control) { AddControl(id, control); });
    layout->addStretch();
}

void CInternetPage::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, m_useProxy, m_bUseProxy);
    DDX_Text(dx, m_timeOut, m_nTimeOut);
    DDX_Text(dx, m_delay, m_nDelay);
    DDX_Text(dx, m_retries, m_nRetries);
    DDX_Radio(dx, m_charset, m_nCharset);
}
