// SPDX-License-Identifier: MIT
#include "app/CMyComp.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/CDataExchange.h"
#include "app/Resource.h"
#include "site/Settings.h"

CMyComp::CMyComp() : CPropertyPage(QStringLiteral("Your comp."), QSize(251, 112)) {
    auto* grid = new QGridLayout(this);
    m_folder = AddControl(res::IDC_FOLDER, new QLineEdit(this));
    auto* browse = AddControl(res::IDC_BROWSE, new QPushButton(QStringLiteral("Browse..."), this));
    m_neededKB = AddControl(res::IDC_NEEDED_KB, new QLineEdit(this));
    m_neededKB->setEnabled(false);
    m_workers = AddControl(res::IDC_WORKERS, new QLineEdit(this));
    grid->addWidget(new QLabel(QStringLiteral("Folder for downloaded files"), this), 0, 0, 1, 3);
    grid->addWidget(m_folder, 1, 0, 1, 2);
    grid->addWidget(browse, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Space required to remain on disk"), this), 2, 0);
    grid->addWidget(m_neededKB, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Mb"), this), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("Number of download threads"), this), 3, 0);
    grid->addWidget(m_workers, 3, 1);
    grid->setRowStretch(4, 1);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void CMyComp::OnBrowse() {
    QFileDialog dialog(this, QStringLiteral("Folder for downloaded files"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QFileInfo current(m_folder->text());
    if (current.isDir()) dialog.setDirectory(current.absoluteFilePath());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString folder = dialog.selectedFiles().front();
    if (!folder.endsWith(u'/')) folder += u'/';
    m_folder->setText(folder);
}

void CMyComp::DoDataExchange(CDataExchange& dx) {
    DDX_Text(dx, m_folder, m_strFolder);
    DDV_MaxBytes(dx, m_folder, m_strFolder, kMaxSettingText);
    DDX_Text(dx, m_neededKB, m_nNeededKB);
    DDX_Text(dx, m_workers, m_nWorkers);
}
