// SPDX-License-Identifier: MIT
#include "app/BrowsableExportJob.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include "app/CopyInBrowser.h"
#include "site/CVandorDoc.h"

namespace {

const QString kTitle = QStringLiteral("Export Browsable Copy");

}  // namespace

QString ChooseExportFolder(QWidget* parent, const QString& start) {
    // Qt's own dialog: a platform's chooser may offer no way to make a folder.
    QFileDialog dialog(parent, kTitle, start);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

void OnExportBrowsableCopy(QWidget* parent, const CVandorDoc& doc) {
    const QString folder = ChooseExportFolder(parent, QDir::homePath());
    if (folder.isEmpty()) return;
    auto* job = new BrowsableExportJob(
        parent, SnapshotForExport(doc.m_ElemList, doc.m_StartAddress, doc.m_DownloadFolder),
        folder);
    job->Start();
}

BrowsableExportJob::BrowsableExportJob(QWidget* parent, ExportSource source, QString folder,
                                       bool showSummary)
    : QObject(parent),
      m_source(std::move(source)),
      m_folder(std::move(folder)),
      m_showSummary(showSummary),
      m_parent(parent),
      m_dialog(new QProgressDialog(QStringLiteral("Exporting to %1 ...").arg(m_folder),
                                   QStringLiteral("Cancel"), 0,
                                   static_cast<int>(m_source.entries.size()), parent)) {
    m_dialog->setWindowTitle(kTitle);
    m_dialog->setMinimumDuration(500);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setValue(0);
    connect(m_dialog, &QProgressDialog::canceled, this, [this] { m_cancel = true; });
}

BrowsableExportJob::~BrowsableExportJob() {
    m_cancel = true;
    if (m_thread.joinable()) m_thread.join();
    delete m_dialog;
}

void BrowsableExportJob::Start() {
    m_thread = std::thread([this] {
        const ExportSummary summary = ExportBrowsableCopy(m_source, m_folder.toStdString(), this);
        QMetaObject::invokeMethod(
            this, [this, summary] { Finish(summary); }, Qt::QueuedConnection);
    });
}

// Called on the export's thread: at most a few hundred updates reach the dialog, however many
// files there are.
void BrowsableExportJob::ExportStep(std::size_t done, std::size_t total) {
    const std::size_t step = std::max<std::size_t>(1, total / 200);
    if (done != total && done - m_shown.load() < step) return;
    m_shown = done;
    QMetaObject::invokeMethod(
        this,
        [this, done, total] {
            m_dialog->setMaximum(static_cast<int>(total));
            m_dialog->setValue(static_cast<int>(done));
        },
        Qt::QueuedConnection);
}

void BrowsableExportJob::Finish(const ExportSummary& summary) {
    if (m_thread.joinable()) m_thread.join();
    m_dialog->hide();
    if (m_showSummary && !summary.cancelled) {
        const bool failed = !summary.error.empty();
        auto* box = new QMessageBox(
            failed ? QMessageBox::Warning : QMessageBox::Information, kTitle,
            failed ? QStringLiteral("The copy could not be exported: %1")
                         .arg(QString::fromStdString(summary.error))
                   : QStringLiteral("%1 into %2.")
                         .arg(QString::fromStdString(ExportSummaryText(summary)), m_folder),
            QMessageBox::Ok, m_parent);
        if (!failed) {
            QPushButton* open =
                box->addButton(QStringLiteral("Open in Browser"), QMessageBox::ActionRole);
            QObject* owner = m_parent != nullptr ? static_cast<QObject*>(m_parent.data())
                                                 : static_cast<QObject*>(qApp);
            connect(open, &QPushButton::clicked, owner,
                    [folder = m_folder, owner] { OpenCopyInBrowser(folder, owner); });
        }
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
    emit finished(summary);
    deleteLater();
}
