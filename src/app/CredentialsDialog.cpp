// SPDX-License-Identifier: MIT
#include "app/CredentialsDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/SecretStore.h"

CredentialsDialog::CredentialsDialog(const QString& server, bool refusedBefore, QWidget* parent)
    : QDialog(parent),
      m_user(new QLineEdit(this)),
      m_password(new QLineEdit(this)),
      m_remember(new QCheckBox(QStringLiteral("Remember"), this)) {
    setWindowTitle(QStringLiteral("Log In"));
    m_user->setObjectName(QStringLiteral("user"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_remember->setObjectName(QStringLiteral("remember"));
    m_remember->setEnabled(secret_store::Available());
    m_remember->setToolTip(QStringLiteral("Keep them in the desktop's secret store"));
    auto* text =
        new QLabel((refusedBefore ? QStringLiteral("%1 refused the user name and password. ")
                                  : QStringLiteral("%1 asks for a user name and password. "))
                           .arg(server.toHtmlEscaped()) +
                       QStringLiteral("They are sent to this server only."),
                   this);
    text->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("User name:"), m_user);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QString(), m_remember);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

std::optional<CredentialsDialog::Answer> CredentialsDialog::Ask(const QString& server,
                                                                bool refusedBefore,
                                                                QWidget* parent) {
    CredentialsDialog dialog(server, refusedBefore, parent);
    if (dialog.exec() != QDialog::Accepted || dialog.m_user->text().isEmpty()) return std::nullopt;
    Answer answer{dialog.m_user->text().toStdString(), dialog.m_password->text().toStdString(),
                  dialog.m_remember->isChecked()};
    // The field's copy is the last one the dialog holds.
    dialog.m_password->clear();
    return answer;
}
