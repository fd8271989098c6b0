// SPDX-License-Identifier: MIT
#include "app/CAboutDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

#include "app/AppIcon.h"

// Builds the modal About box: child widgets owned by the dialog, laid out in a grid of three
// columns, with OK connected to accept, which closes it.
CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Trawlix"));
    setModal(true);
    auto* icon = new QLabel(this);
    icon->setPixmap(AppIcon().pixmap(32, 32));
    auto* version = new QLabel(QStringLiteral("Trawlix Version 1.1"), this);
    auto* maker = new QLabel(QStringLiteral("Velmora & c"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    // The icon and the button span both rows, so the two text lines stand between them.
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(version, 0, 1);
    grid->addWidget(maker, 1, 1);
    grid->addWidget(buttons, 0, 2, 2, 1, Qt::AlignTop);
}
