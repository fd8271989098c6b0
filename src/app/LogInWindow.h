// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>

class CVandorDoc;
class PagePane;
class QPushButton;
class SessionHandOver;

// DownLoad > Log In...: shows an address in the full browser's page pane in open mode, where
// the user logs in as in any browser; "Use This Session" then hands the browser's cookies for
// that site to the document's cookie store, and the next Site Download goes on with them.
// A window of its own beside the site window, which owns it.
class LogInWindow : public QDialog {
  public:
    // Why the command cannot be used with this page pane ("" when it can): the simple view has
    // no browser whose session could be handed over.
    static QString Unavailable(const PagePane* page);
    // Opens the window and navigates page to address; nullptr when Unavailable says why not.
    static LogInWindow* Open(PagePane* page, CVandorDoc& doc, const QString& address,
                             QWidget* owner);

    // The cookies handed over by the last "Use This Session".
    int HandedOver() const { return m_handedOver; }
    QPushButton* UseButton() const { return m_use; }

  private:
    LogInWindow(PagePane* page, CVandorDoc& doc, QString address, QWidget* owner);
    void UseThisSession();

    CVandorDoc& m_doc;
    QString m_address;
    SessionHandOver* m_handOver = nullptr;
    QPushButton* m_use = nullptr;
    int m_handedOver = 0;
};
