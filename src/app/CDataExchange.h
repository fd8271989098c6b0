// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QString>
#include <cstddef>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QWidget;

// One exchange between a page's members and its controls: into the controls when the page is
// first shown, out of them (with validation) when the page is left or the sheet confirmed.
// After the first refusal the remaining exchanges of the same pass do nothing.
class CDataExchange {
  public:
    explicit CDataExchange(bool saveAndValidate) : m_bSaveAndValidate(saveAndValidate) {}

    const bool m_bSaveAndValidate;

    bool Failed() const { return m_failed; }
    // The control whose text was refused.
    QWidget* FailedControl() const { return m_failedControl; }
    // Shows message in a message box and marks control as the one to correct; the page gives
    // it the focus.
    void Fail(QWidget* control, const QString& message);

    static constexpr const char* kPositiveIntegerMessage = "Please enter a positive integer.";
    static constexpr const char* kIntegerMessage = "Please enter an integer.";
    // %1 the most bytes the text may have, %2 the bytes it has.
    static constexpr const char* kMaxBytesMessage =
        "Please enter no more than %1 bytes; this text has %2.";

  private:
    bool m_failed = false;
    QPointer<QWidget> m_failedControl;
};

// An edit bound to an unsigned number: decimal digits with blanks around them.
void DDX_Text(CDataExchange& dx, QLineEdit* edit, unsigned int& value);
// An edit bound to a signed number: an optional sign, then decimal digits.
void DDX_Text(CDataExchange& dx, QLineEdit* edit, int& value);
void DDX_Text(CDataExchange& dx, QLineEdit* edit, std::string& value);
// Refuses a value read from edit that is longer than maxBytes (in UTF-8), so that a text the
// settings cannot hold is corrected where it was entered instead of being cut on its way.
void DDV_MaxBytes(CDataExchange& dx, QLineEdit* edit, const std::string& value,
                  std::size_t maxBytes);
// Check states 0 unchecked, 1 checked, 2 indeterminate; other values show as 0.
void DDX_Check(CDataExchange& dx, QCheckBox* box, int& value);
// The index of the checked button of the group; none checked for a value outside it, and -1
// read back when none is checked.
void DDX_Radio(CDataExchange& dx, const std::vector<QRadioButton*>& group, int& value);
