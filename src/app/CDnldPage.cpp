// SPDX-License-Identifier: MIT
#include "app/CDnldPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/CDataExchange.h"
#include "app/Resource.h"
#include "app/SheetLayout.h"

CDnldPage::CDnldPage() : CPropertyPage(QStringLiteral("Downloading"), QSize(161, 188)) {
    auto* layout = new QVBoxLayout(this);
    m_types = sheetlayout::RadioGroup(
        this, layout, QStringLiteral("Types of files"),
        {{res::IDC_TYPES_TEXT, QStringLiteral("Only text files")},
         {res::IDC_TYPES_GRAPHICS, QStringLiteral("Only text && graphic files")},
         {res::IDC_TYPES_ALL, QStringLiteral("All files")}},
        [this](int id, QWidget* control) { AddControl(id, control); });
    m_area = sheetlayout::RadioGroup(this, layout, QStringLiteral("Download area"),
                                     {{res::IDC_AREA_BELOW, QStringLiteral("This url and below")},
                                      {res::IDC_AREA_SERVER, QStringLiteral("This server")},
                                      {res::IDC_AREA_ALL, QStringLiteral("All ref's...")}},
                                     [this](int id, QWidget* control) { AddControl(id, control); });
    auto* form = new QFormLayout;
    m_nesting = AddControl(res::IDC_NESTING, new QLineEdit(this));
    form->addRow(QStringLiteral("Depth of nesting of references"), m_nesting);
    layout->addLayout(form);
    m_followStyleSheets =
        AddControl(res::IDC_FOLLOW_STYLE_SHEETS,
                   new QCheckBox(QStringLiteral("Follow references in style sheets"), this));
    layout->addWidget(m_followStyleSheets);
    m_pageRequisites = AddControl(
        res::IDC_PAGE_REQUISITES,
        new QCheckBox(QStringLiteral("Fetch what pages need to display (images, styles, scripts)"),
                      this));
    layout->addWidget(m_pageRequisites);
    m_render = sheetlayout::RadioGroup(
        this, layout, QStringLiteral("Pages that scripts build"),
        {{res::IDC_RENDER_OFF, QStringLiteral("Copy pages as the server sends them")},
         {res::IDC_RENDER_FOLLOW, QStringLiteral("Run their scripts, follow what they load")},
         {res::IDC_RENDER_STORE, QStringLiteral("... and store them as rendered")}},
        [this](int id, QWidget* control) { AddControl(id, control); });
    layout->addStretch();
}

void CDnldPage::DoDataExchange(CDataExchange& dx) {
    DDX_Radio(dx, m_types, m_nTypes);
    DDX_Radio(dx, m_area, m_nArea);
    DDX_Text(dx, m_nesting, m_nNesting);
    DDX_Check(dx, m_followStyleSheets, m_bFollowStyleSheets);
    DDX_Check(dx, m_pageRequisites, m_bPageRequisites);
    DDX_Radio(dx, m_render, m_nRenderScripts);
}
