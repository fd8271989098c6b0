// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <map>

class CDataExchange;

// One page of a property sheet: its controls by id, and the exchange of its members with
// them. The members go into the controls when the page is first shown; a page never shown
// keeps the values it was given.
class CPropertyPage : public QWidget {
  public:
    // caption is the tab label; size is the page's size in dialog units.
    CPropertyPage(const QString& caption, QSize dialogUnits);

    const QString& Caption() const { return m_caption; }
    QWidget* GetDlgItem(int id) const;

    // Members into the controls (false) or the controls into the members (true). False when
    // a control refused its text: the message was shown and the control has the focus.
    bool UpdateData(bool saveAndValidate);
    // The page is shown, after the page left has taken its values: its controls get the
    // members the first time.
    virtual void OnSetActive();
    bool IsInitialised() const { return m_initialised; }
    // The control refused by the last UpdateData(true), or nullptr; gets the focus again.
    void FocusRefusedControl();

  protected:
    virtual void DoDataExchange(CDataExchange& dx) = 0;

    template <typename Control>
    Control* AddControl(int id, Control* control) {
        m_controls[id] = control;
        return control;
    }

  private:
    QString m_caption;
    std::map<int, QWidget*> m_controls;
    bool m_initialised = false;
    QPointer<QWidget> m_refused;
};
