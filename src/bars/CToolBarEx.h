// SPDX-License-Identifier: MIT
#pragma once

#include <QToolBar>

class QAction;

// The toolbar class of every bar of the main window. For now a plain toolbar whose buttons
// are the main window's command actions; each button can be told apart by its command id.
class CToolBarEx : public QToolBar {
  public:
    explicit CToolBarEx(const QString& title, QWidget* parent = nullptr);

    // Adds a button for action and marks it with its command id.
    QAction* AddButton(QAction* action, int id);
    // The button's index counted from 0, or -1.
    int CommandToIndex(int id) const;
    QAction* ActionOf(int id) const;
    // The label shown under the button's picture.
    void SetButtonText(int id, const QString& text);
    QWidget* ButtonWidget(int id) const;
    // Every button of the bar, present and later, gets sizeButton; the pictures sizeImage.
    void SetSizes(const QSize& sizeButton, const QSize& sizeImage);

  private:
    QSize m_sizeButton;  // invalid until SetSizes: the style's own size
};
