// SPDX-License-Identifier: MIT
#include "app/PasswordRequest.h"

#include <QMessageBox>
#include <QPointer>
#include <utility>

#include "app/CredentialsDialog.h"
#include "app/SecretStore.h"
#include "views/SiteDocument.h"

void OnPasswordWanted(QWidget* parent, SiteDocument& doc, const std::string& host, int port) {
    const std::string server = host + ":" + std::to_string(port);
    SiteDocument::PasswordQuestions& questions = doc.Questions();
    if (questions.asking.count(server) || questions.declined.count(server)) return;
    DownloadSession& download = doc.Doc().Download();
    const auto current = download.CredentialsFor(host, port);

    if (const auto kept = secret_store::Recall(host, port)) {
        if (!current || current->user != kept->user || current->password != kept->password) {
            download.SetCredentials(*kept);
            doc.Doc().RetryNeedingPassword();
            return;
        }
    }

    questions.asking.insert(server);
    // The document may close while the dialog waits.
    QPointer<QObject> alive(&doc.Events());
    const auto answer =
        CredentialsDialog::Ask(QString::fromStdString(server), current.has_value(), parent);
    if (!alive) return;
    questions.asking.erase(server);
    if (!answer) {
        questions.declined.insert(server);
        return;
    }
    ServerCredentials credentials{host, port, answer->user, answer->password};
    if (answer->remember) {
        if (const std::string problem = secret_store::Remember(credentials); !problem.empty()) {
            QMessageBox::warning(parent, QStringLiteral("Log In"),
                                 QStringLiteral("The password could not be kept: %1")
                                     .arg(QString::fromStdString(problem)));
        }
    }
    download.SetCredentials(std::move(credentials));
    doc.Doc().RetryNeedingPassword();
}
