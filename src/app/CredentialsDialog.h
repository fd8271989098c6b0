// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <optional>
#include <string>

class QCheckBox;
class QLineEdit;

// Asks for the user name and password a server wants (it answered 401). The password field
// shows no characters; "Remember" keeps them in the desktop's secret store.
class CredentialsDialog : public QDialog {
  public:
    struct Answer {
        std::string user;
        std::string password;
        bool remember = false;
    };

    CredentialsDialog(const QString& server, bool refusedBefore, QWidget* parent);
    // Runs the dialog: the answer, or nothing when the user cancelled.
    static std::optional<Answer> Ask(const QString& server, bool refusedBefore, QWidget* parent);

  private:
    QLineEdit* m_user;
    QLineEdit* m_password;
    QCheckBox* m_remember;
};
