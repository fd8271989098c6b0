// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <vector>

class CPropertyPage;
class QPushButton;
class QTabWidget;

// A modal dialog of tabbed pages with OK and Cancel. A page is checked when the user leaves
// it and, with every other page that was shown, when OK is pressed: a refused value keeps
// the sheet open on that page. Cancel changes nothing.
class CPropertySheet : public QDialog {
  public:
    explicit CPropertySheet(QWidget* parent = nullptr);

    // The sheet takes page into its tabs, in the order added; the first is shown first.
    void AddPage(CPropertyPage* page);
    int DoModal() { return exec(); }

    CPropertyPage* GetActivePage() const;
    void SetActivePage(int index);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    QTabWidget* TabControl() const { return m_tabs; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

    // OK: every page shown takes its controls' values, then OnOK; a refusal keeps it open.
    void accept() override;

  protected:
    // After every shown page has taken its values, before the sheet closes.
    virtual void OnOK() {}
    void showEvent(QShowEvent* event) override;

  private:
    void OnTabChanged(int index);
    // Shows the page at index without checking the page left.
    void ShowPageUnchecked(int index);

    QTabWidget* m_tabs;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    std::vector<CPropertyPage*> m_pages;
    int m_current = 0;
    bool m_switching = false;
};
