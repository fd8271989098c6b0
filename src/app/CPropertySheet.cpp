// SPDX-License-Identifier: MIT
#include "app/CPropertySheet.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/CPropertyPage.h"

CPropertySheet::CPropertySheet(QWidget* parent) : QDialog(parent), m_tabs(new QTabWidget(this)) {
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPropertySheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPropertySheet::reject);
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) { OnTabChanged(index); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    setSizeGripEnabled(false);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    m_pages.push_back(page);
    m_switching = true;
    m_tabs->addTab(page, page->Caption());
    m_switching = false;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    return m_pages.empty() ? nullptr : m_pages[m_current];
}

void CPropertySheet::SetActivePage(int index) {
    m_tabs->setCurrentIndex(index);
}

void CPropertySheet::showEvent(QShowEvent* event) {
    if (CPropertyPage* page = GetActivePage()) page->OnSetActive();
    QDialog::showEvent(event);
}

void CPropertySheet::OnTabChanged(int index) {
    if (m_switching || index < 0) return;
    CPropertyPage* leaving = GetActivePage();
    if (leaving != nullptr && leaving->IsInitialised() && !leaving->UpdateData(true)) {
        // The value refused must be corrected before another page is shown.
        ShowPageUnchecked(m_current);
        leaving->FocusRefusedControl();
        return;
    }
    ShowPageUnchecked(index);
}

void CPropertySheet::ShowPageUnchecked(int index) {
    m_switching = true;
    m_current = index;
    m_tabs->setCurrentIndex(index);
    m_switching = false;
    m_pages[index]->OnSetActive();
}

void CPropertySheet::accept() {
    std::vector<int> order;
    order.push_back(m_current);
    for (int i = 0; i < GetPageCount(); ++i)
        if (i != m_current) order.push_back(i);
    for (int i : order) {
        CPropertyPage* page = m_pages[i];
        if (!page->IsInitialised()) continue;
        if (!page->UpdateData(true)) {
            if (i != m_current) ShowPageUnchecked(i);
            page->FocusRefusedControl();
            return;
        }
    }
    OnOK();
    QDialog::accept();
}
