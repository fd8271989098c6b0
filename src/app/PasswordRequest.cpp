// SPDX-License-Identifier: MIT
#include "app/PasswordRequest.h"

#include <QMessageBox>
#include <QPointer>
#include <map>
#include <set>
#include <utility>

#include "app/CredentialsDialog.h"
#include "app/SecretStore.h"
#include "views/SiteDocument.h"

namespace {

using AskedServer = std::pair<const SiteDocument*, std::string>;

// Servers being asked about now, and those whose question was cancelled.
std::set<AskedServer>& Asking() {
    static std::set<AskedServer> asking;
    return asking;
}
std::set<AskedServer>& Declined() {
    static std::set<AskedServer> declined;
    return declined;
}

}  // namespace

void OnPasswordWanted(QWidget* parent, SiteDocument& doc, const std::string& host, int port) {
    const AskedServer key{&doc, host + ":" + std::to_string(port)};
    if (Asking().count(key) || Declined().count(key)) return;
    DownloadSession& download = doc.Doc().Download();
    const auto current = download.CredentialsFor(host, port);

    if (const auto kept = secret_store::Recall(host, port)) {
        if (!current || current->user != kept->user || current->password != kept->password) {
            download.SetCredentials(*kept);
            doc.Doc().RetryNeedingPassword();
            return;
        }
    }

    Asking().insert(key);
    // The document may close while the dialog waits.
    QPointer<QObject> alive(&doc.Events());
    const auto answer =
        CredentialsDialog::Ask(QString::fromStdString(key.second), current.has_value(), parent);
    Asking().erase(key);
    if (!alive) return;
    if (!answer) {
        Declined().insert(key);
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
