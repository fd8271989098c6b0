// SPDX-License-Identifier: MIT
#include "app/CRulesPage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <vector>

#include "app/CDataExchange.h"
#include "app/Resource.h"
#include "engine/RuleList.h"

namespace {

std::vector<std::string> RulesOf(const QListWidget* list) {
    std::vector<std::string> rules;
    for (int i = 0; i < list->count(); ++i) {
        // One line a rule: a line break pasted into one would end the settings line.
        QString text = list->item(i)->text().simplified();
        if (!text.isEmpty()) rules.push_back(text.toStdString());
    }
    return rules;
}

QListWidgetItem* EditableItem(const QString& text) {
    auto* item = new QListWidgetItem(text);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

}  // namespace

CRulesPage::CRulesPage() : CPropertyPage(QStringLiteral("Rules"), QSize(230, 220)) {
    auto* layout = new QVBoxLayout(this);
    m_followRobots = AddControl(
        res::IDC_FOLLOW_ROBOTS,
        new QCheckBox(QStringLiteral("Obey robots.txt and pages marked nofollow"), this));
    layout->addWidget(m_followRobots);
    auto* form = new QFormLayout;
    m_maxRetryWait = AddControl(res::IDC_MAX_RETRY_WAIT, new QLineEdit(this));
    m_maxPerServer = AddControl(res::IDC_MAX_PER_SERVER, new QLineEdit(this));
    m_maxKBPerSecond = AddControl(res::IDC_MAX_KB_PER_SECOND, new QLineEdit(this));
    m_maxSiteMB = AddControl(res::IDC_MAX_SITE_MB, new QLineEdit(this));
    m_maxMinutes = AddControl(res::IDC_MAX_MINUTES, new QLineEdit(this));
    form->addRow(QStringLiteral("Longest wait for a busy server (s)"), m_maxRetryWait);
    form->addRow(QStringLiteral("Workers on one server (0: any)"), m_maxPerServer);
    form->addRow(QStringLiteral("Receive rate, KB/s (0: any)"), m_maxKBPerSecond);
    form->addRow(QStringLiteral("Stop after MB (0: never)"), m_maxSiteMB);
    form->addRow(QStringLiteral("Stop after minutes (0: never)"), m_maxMinutes);
    layout->addLayout(form);

    layout->addWidget(
        new QLabel(QStringLiteral("Take (+) and leave (-) rules, the last match decides:"), this));
    auto* row = new QHBoxLayout;
    m_rules = AddControl(res::IDC_RULE_LIST, new QListWidget(this));
    row->addWidget(m_rules);
    auto* buttons = new QVBoxLayout;
    const struct {
        int id;
        const char* text;
    } kButtons[] = {{res::IDC_RULE_ADD, "Add"},
                    {res::IDC_RULE_REMOVE, "Remove"},
                    {res::IDC_RULE_UP, "Up"},
                    {res::IDC_RULE_DOWN, "Down"}};
    for (const auto& b : kButtons) {
        auto* button = AddControl(b.id, new QPushButton(QString::fromUtf8(b.text), this));
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, id = b.id] {
            if (id == res::IDC_RULE_ADD) {
                auto* item = EditableItem(QStringLiteral("+"));
                m_rules->addItem(item);
                m_rules->setCurrentItem(item);
                m_rules->editItem(item);
            } else if (id == res::IDC_RULE_REMOVE) {
                delete m_rules->takeItem(m_rules->currentRow());
            } else {
                Move(id == res::IDC_RULE_UP ? -1 : 1);
            }
            UpdateVerdict();
        });
    }
    buttons->addStretch();
    row->addLayout(buttons);
    layout->addLayout(row);
    connect(m_rules, &QListWidget::itemChanged, this, [this] { UpdateVerdict(); });

    auto* tryForm = new QFormLayout;
    m_try = AddControl(res::IDC_RULE_TRY, new QLineEdit(this));
    m_try->setPlaceholderText(QStringLiteral("http://host/path/file.html"));
    tryForm->addRow(QStringLiteral("Try an address"), m_try);
    layout->addLayout(tryForm);
    m_verdict = AddControl(res::IDC_RULE_VERDICT, new QLabel(this));
    m_verdict->setWordWrap(true);
    layout->addWidget(m_verdict);
    connect(m_try, &QLineEdit::textChanged, this, [this] { UpdateVerdict(); });
    connect(m_followRobots, &QCheckBox::toggled, this, [this] { UpdateVerdict(); });
}

void CRulesPage::Move(int by) {
    const int row = m_rules->currentRow();
    const int to = row + by;
    if (row < 0 || to < 0 || to >= m_rules->count()) return;
    QListWidgetItem* item = m_rules->takeItem(row);
    m_rules->insertItem(to, item);
    m_rules->setCurrentRow(to);
}

QString CRulesPage::Verdict(const QString& address) const {
    if (address.trimmed().isEmpty()) return {};
    // The trap guards are not on the sheet: the settings file's hold.
    if (!m_fileSettings) m_fileSettings = ReadDecisionSettings();
    DecisionSettings settings = *m_fileSettings;
    if (m_sheetValues) {
        const SetupValues values = m_sheetValues();
        settings.internetArea = values.InternetArea;
        settings.fileTypesArea = values.FileTypesArea;
        settings.referDepth = values.ReferDepth;
        settings.pageRequisites = values.PageRequisites;
    }
    settings.followRobots = m_followRobots->isChecked() ? 1 : 0;
    settings.rules = RuleList::JoinLine(RulesOf(m_rules));
    QStringList lines;
    for (const std::string& line :
         ExplainAddress(settings, m_startAddress, address.trimmed().toStdString()))
        lines.push_back(QString::fromStdString(line));
    return lines.join(u'\n');
}

void CRulesPage::UpdateVerdict() {
    m_verdict->setText(Verdict(m_try->text()));
}

void CRulesPage::OnSetActive() {
    m_fileSettings.reset();
    CPropertyPage::OnSetActive();
    UpdateVerdict();
}

void CRulesPage::DoDataExchange(CDataExchange& dx) {
    DDX_Check(dx, m_followRobots, m_bFollowRobots);
    DDX_Text(dx, m_maxRetryWait, m_nMaxRetryWaitSeconds);
    DDX_Text(dx, m_maxPerServer, m_nMaxPerServer);
    DDX_Text(dx, m_maxKBPerSecond, m_nMaxKBPerSecond);
    DDX_Text(dx, m_maxSiteMB, m_nMaxSiteMB);
    DDX_Text(dx, m_maxMinutes, m_nMaxMinutes);
    if (dx.Failed()) return;
    if (dx.m_bSaveAndValidate) {
        std::string problem;
        const std::vector<std::string> rules = RulesOf(m_rules);
        for (const std::string& rule : rules) {
            if (problem = RuleList::RuleProblem(rule); !problem.empty()) break;
        }
        if (!problem.empty()) {
            dx.Fail(m_rules, QString::fromStdString(problem));
            return;
        }
        m_strRules = RuleList::JoinLine(rules);
    } else {
        std::string problem;
        m_rules->clear();
        for (const std::string& rule : RuleList::SplitLine(m_strRules, problem))
            m_rules->addItem(EditableItem(QString::fromStdString(rule)));
    }
}
