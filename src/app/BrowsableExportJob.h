// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <atomic>
#include <thread>

#include "site/BrowsableExport.h"

class QProgressDialog;
class QWidget;
class CVandorDoc;

// File > Export Browsable Copy...: asks for the folder and starts an export of the document.
void OnExportBrowsableCopy(QWidget* parent, const CVandorDoc& doc);
// The folder chooser of the export, opened at start: folders only, and a new one can be made
// in it (an export usually goes to a folder of its own). "" when cancelled.
QString ChooseExportFolder(QWidget* parent, const QString& start);

// One export on a thread of its own, with a progress dialog that can stop it. The user
// interface stays responsive: the export works on a copy of the element list and tells its
// progress by queued calls. When it ends, the job shows its summary (unless told not to),
// emits finished and deletes itself.
class BrowsableExportJob : public QObject, private ExportProgress {
    Q_OBJECT

  public:
    BrowsableExportJob(QWidget* parent, ExportSource source, QString folder,
                       bool showSummary = true);
    // Stops a running export and waits for its thread.
    ~BrowsableExportJob() override;

    void Start();
    QProgressDialog* Dialog() const { return m_dialog; }

  signals:
    void finished(const ExportSummary& summary);

  private:
    void ExportStep(std::size_t done, std::size_t total) override;
    bool ExportCancelled() override { return m_cancel.load(); }
    void Finish(const ExportSummary& summary);

    ExportSource m_source;
    QString m_folder;
    bool m_showSummary;
    QPointer<QWidget> m_parent;
    QProgressDialog* m_dialog;
    std::atomic<bool> m_cancel{false};
    std::atomic<std::size_t> m_shown{0};  // the last count posted to the dialog
    std::thread m_thread;
};
