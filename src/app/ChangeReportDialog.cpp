// SPDX-License-Identifier: MIT
#include "app/ChangeReportDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <mutex>

#include "engine/ElemList.h"
#include "engine/Globals.h"
#include "site/ChangeReport.h"

namespace {

constexpr int kPathRole = Qt::UserRole;

bool IsUpdate(const ChangeCounts& counts) {
    return counts.changed + counts.unchanged + counts.gone > 0;
}

}  // namespace

std::string ChangeReportDialog::UpdateLine(const ElemList& list) {
    std::lock_guard lock(ElementLock);
    const ChangeCounts counts = CountChanges(list);
    return IsUpdate(counts) ? ChangeLine(counts) : std::string();
}

ChangeReportDialog::ChangeReportDialog(const ElemList& list,
                                       std::function<void(const std::string&)> open,
                                       QWidget* parent)
    : QDialog(parent), m_pages(new QListWidget(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Update"));
    std::string line;
    {
        std::lock_guard lock(ElementLock);
        line = ChangeLine(CountChanges(list));
        for (const auto& element : list) {
            if (element->m_nChange != ElementChange::Changed &&
                element->m_nChange != ElementChange::Gone)
                continue;
            auto* item = new QListWidgetItem(
                QString::fromStdString(std::string(ChangeName(*element)) + "\t" + element->m_Url),
                m_pages);
            item->setData(kPathRole, QString::fromStdString(element->m_LocalPath));
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromStdString(line), this));
    layout->addWidget(m_pages);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(m_pages, &QListWidget::itemDoubleClicked, this,
            [open = std::move(open)](QListWidgetItem* item) {
                const std::string path = item->data(kPathRole).toString().toStdString();
                if (!path.empty()) open(path);
            });
    resize(640, 360);
}
