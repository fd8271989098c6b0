// SPDX-License-Identifier: MIT
#include "app/CDataExchange.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <charconv>
#include <optional>
#include <string_view>

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The whole text as one number of type T, blanks around it allowed; nothing for anything
// else, a value out of T's range included.
template <typename T>
std::optional<T> ParseNumber(const QString& text, bool allowSign) {
    const std::string bytes = text.toStdString();
    std::string_view digits = Trimmed(bytes);
    if (digits.starts_with('+') && allowSign) digits.remove_prefix(1);
    if (digits.empty() || (digits.front() == '-' && !allowSign) || digits.front() == '+')
        return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

template <typename T>
void ExchangeNumber(CDataExchange& dx, QLineEdit* edit, T& value, bool allowSign,
                    const char* message) {
    if (dx.Failed()) return;
    if (!dx.m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    if (const std::optional<T> parsed = ParseNumber<T>(edit->text(), allowSign))
        value = *parsed;
    else
        dx.Fail(edit, QString::fromUtf8(message));
}

}  // namespace

void CDataExchange::Fail(QWidget* control, const QString& message) {
    m_failed = true;
    m_failedControl = control;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Trawlix"), message, QMessageBox::Ok,
                    control->window());
    box.exec();
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, unsigned int& value) {
    ExchangeNumber(dx, edit, value, false, CDataExchange::kPositiveIntegerMessage);
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, int& value) {
    ExchangeNumber(dx, edit, value, true, CDataExchange::kIntegerMessage);
}

void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::string& value) {
    if (dx.Failed()) return;
    if (dx.m_bSaveAndValidate)
        value = edit->text().toStdString();
    else
        edit->setText(QString::fromStdString(value));
}

void DDV_MaxBytes(CDataExchange& dx, QLineEdit* edit, const std::string& value,
                  std::size_t maxBytes) {
    if (dx.Failed() || !dx.m_bSaveAndValidate || value.size() <= maxBytes) return;
    dx.Fail(edit, QString::fromUtf8(CDataExchange::kMaxBytesMessage)
                      .arg(static_cast<qulonglong>(maxBytes))
                      .arg(static_cast<qulonglong>(value.size())));
}

void DDX_Check(CDataExchange& dx, QCheckBox* box, int& value) {
    if (dx.Failed()) return;
    if (dx.m_bSaveAndValidate) {
        switch (box->checkState()) {
            case Qt::Unchecked:
                value = 0;
                break;
            case Qt::Checked:
                value = 1;
                break;
            case Qt::PartiallyChecked:
                value = 2;
                break;
        }
        return;
    }
    if (value < 0 || value > 2) value = 0;
    // Three states only for a box read as indeterminate, so that it can show that state.
    box->setTristate(value == 2);
    box->setCheckState(value == 2   ? Qt::PartiallyChecked
                       : value == 1 ? Qt::Checked
                                    : Qt::Unchecked);
}

void DDX_Radio(CDataExchange& dx, const std::vector<QRadioButton*>& group, int& value) {
    if (dx.Failed()) return;
    if (dx.m_bSaveAndValidate) {
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (group[i]->isChecked()) value = static_cast<int>(i);
        return;
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
        QRadioButton* button = group[i];
        // Exclusive buttons cannot all be cleared while they are exclusive.
        button->setAutoExclusive(false);
        button->setChecked(static_cast<int>(i) == value);
        button->setAutoExclusive(true);
    }
}
