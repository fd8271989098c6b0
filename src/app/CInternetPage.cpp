// SPDX-License-Identifier: MIT
#include "app/CInternetPage.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/CDataExchange.h"
#include "app/Resource.h"
#include "app/SheetLayout.h"
#include "engine/RequestHeaders.h"
#include "site/Settings.h"

CInternetPage::CInternetPage() : CPropertyPage(QStringLiteral("Internet"), QSize(198, 250)) {
    auto* layout = new QVBoxLayout(this);
    m_useProxy = AddControl(res::IDC_USE_PROXY, new QCheckBox(QStringLiteral("Uses proxy"), this));
    m_useProxy->setEnabled(false);
    layout->addWidget(m_useProxy);
    auto* form = new QFormLayout;
    m_timeOut = AddControl(res::IDC_TIME_OUT, new QLineEdit(this));
    m_delay = AddControl(res::IDC_DELAY, new QLineEdit(this));
    m_retries = AddControl(res::IDC_RETRIES, new QLineEdit(this));
    form->addRow(QStringLiteral("Connection time out"), m_timeOut);
    form->addRow(QStringLiteral("Time out before retrying connection"), m_delay);
    form->addRow(QStringLiteral("Number of attempts to connect"), m_retries);
    layout->addLayout(form);

    layout->addWidget(new QLabel(QStringLiteral("Cookie file (Netscape format)"), this));
    auto* cookieRow = new QHBoxLayout;
    m_cookieFile = AddControl(res::IDC_COOKIE_FILE, new QLineEdit(this));
    auto* browse =
        AddControl(res::IDC_COOKIE_BROWSE, new QPushButton(QStringLiteral("Browse..."), this));
    cookieRow->addWidget(m_cookieFile);
    cookieRow->addWidget(browse);
    layout->addLayout(cookieRow);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowseCookieFile(); });
    layout->addWidget(
        new QLabel(QStringLiteral("Header lines added to every request (Name: value)"), this));
    m_headers = AddControl(res::IDC_EXTRA_HEADERS, new QPlainTextEdit(this));
    m_headers->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_headers->setTabChangesFocus(true);
    layout->addWidget(m_headers);

    m_charset =
        sheetlayout::RadioGroup(this, layout, QStringLiteral("Code Page"),
                                {{res::IDC_CHARSET_DEFAULT, QStringLiteral("default")},
                                 {res::IDC_CHARSET_1251, QStringLiteral("Windows -1251")},
                                 {res::IDC_CHARSET_KOI8, QStringLiteral("KOI-8R")}},
                                [this](int id, QWidget* control) { AddControl(id, control); });
    layout->addStretch();
}

void CInternetPage::OnBrowseCookieFile() {
    QFileDialog dialog(this, QStringLiteral("Cookie file"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(
        {QStringLiteral("Cookie files (*.txt)"), QStringLiteral("All files (*)")});
    const QFileInfo current(m_cookieFile->text());
    if (current.isFile()) {
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.absoluteFilePath());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    m_cookieFile->setText(dialog.selectedFiles().front());
}

void CInternetPage::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, m_useProxy, m_bUseProxy);
    DDX_Text(dx, m_timeOut, m_nTimeOut);
    DDX_Text(dx, m_delay, m_nDelay);
    DDX_Text(dx, m_retries, m_nRetries);
    DDX_Radio(dx, m_charset, m_nCharset);
    DDX_Text(dx, m_cookieFile, m_strCookieFile);
    DDV_MaxBytes(dx, m_cookieFile, m_strCookieFile, kMaxSettingText);
    if (dx.Failed()) return;
    if (!dx.m_bSaveAndValidate) {
        QStringList lines;
        for (const std::string& line : SplitHeaderSetting(m_strHeaders))
            lines << QString::fromStdString(line);
        m_headers->setPlainText(lines.join(u'\n'));
        return;
    }
    // Refused here as a download would refuse it, where the user can mend it.
    std::vector<std::string> lines;
    for (QTextBlock block = m_headers->document()->begin(); block.isValid(); block = block.next()) {
        const std::string line = block.text().trimmed().toStdString();
        if (line.empty()) continue;
        if (const std::string problem = ExtraHeaderProblem(line); !problem.empty()) {
            QTextCursor refused(block);
            refused.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            m_headers->setTextCursor(refused);
            dx.Fail(m_headers, QString::fromStdString(problem));
            return;
        }
        lines.push_back(line);
    }
    m_strHeaders = JoinHeaderSetting(lines);
}
