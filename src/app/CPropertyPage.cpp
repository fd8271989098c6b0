// SPDX-License-Identifier: MIT
#include "app/CPropertyPage.h"

#include <QFontMetrics>
#include <QLineEdit>

#include "app/CDataExchange.h"

namespace {

// Dialog units are a quarter of the font's average character width across and an eighth of
// its height down.
QSize DialogUnitsToPixels(const QWidget& widget, QSize units) {
    const QFontMetrics metrics(widget.font());
    return {units.width() * metrics.averageCharWidth() / 4, units.height() * metrics.height() / 8};
}

}  // namespace

CPropertyPage::CPropertyPage(const QString& caption, QSize dialogUnits) : m_caption(caption) {
    setMinimumSize(DialogUnitsToPixels(*this, dialogUnits));
}

QWidget* CPropertyPage::GetDlgItem(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

bool CPropertyPage::UpdateData(bool saveAndValidate) {
    CDataExchange dx(saveAndValidate);
    DoDataExchange(dx);
    m_refused = dx.FailedControl();
    return !dx.Failed();
}

void CPropertyPage::FocusRefusedControl() {
    if (m_refused == nullptr) return;
    m_refused->setFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(m_refused.data())) edit->selectAll();
}

void CPropertyPage::OnSetActive() {
    if (m_initialised) return;
    m_initialised = true;
    UpdateData(false);
}
