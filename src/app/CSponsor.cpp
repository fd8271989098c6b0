// SPDX-License-Identifier: MIT
#include "app/CSponsor.h"

#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/CDataExchange.h"
#include "app/Resource.h"

CSponsor::CSponsor() : CPropertyPage(QStringLiteral("Sponsor"), QSize(189, 122)) {
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Type of \"sponsorship\""), this);
    auto* inner = new QVBoxLayout(group);
    auto* text =
        new QLabel(QStringLiteral("You decide how much advertising you want to see..."), group);
    text->setWordWrap(true);
    inner->addWidget(text);
    const std::pair<int, const char*> choices[] = {
        {res::IDC_SPONSOR_NONE, "Show no page of advertising banners when I run the program."},
        {res::IDC_SPONSOR_PAGE,
         "Load a page of advertising banners each time I run the program. (Orvik gets more "
         "money)"},
    };
    for (const auto& [id, label] : choices) {
        auto* button = AddControl(id, new QRadioButton(QString::fromUtf8(label), group));
        inner->addWidget(button);
        m_sponsor.push_back(button);
    }
    layout->addWidget(group);
    layout->addStretch();
}

void CSponsor::DoDataExchange(CDataExchange& dx) {
    DDX_Radio(dx, m_sponsor, m_nSponsor);
}
