// SPDX-License-Identifier: MIT
#include "bars/CToolBarEx.h"

#include <QAction>
#include <QToolButton>

namespace {
// Ties toolbar actions to command ids through a dynamic property: AddButton stores the id,
// CommandToIndex searches for it, and the other lookups build on that search. SetSizes remembers
// the button size so that AddButton can give it to buttons added later.
const char* const kIdProperty = "commandId";
}

CToolBarEx::CToolBarEx(const QString& title, QWidget* parent) : QToolBar(title, parent) {
    setMovable(true);
    setFloatable(true);
    setAllowedAreas(Qt::AllToolBarAreas);
}

QAction* CToolBarEx::AddButton(QAction* action, int id) {
    action->setProperty(kIdProperty, id);
    addAction(action);
    if (m_sizeButton.isValid()) widgetForAction(action)->setFixedSize(m_sizeButton);
    return action;
}

int CToolBarEx::CommandToIndex(int id) const {
    const auto list = actions();
    // An action without the property reads as 0, so a search for id 0 finds the first untagged
    // action, such as a separator.
    for (int i = 0; i < list.size(); ++i)
        if (list[i]->property(kIdProperty).toInt() == id) return i;
    return -1;
}

QAction* CToolBarEx::ActionOf(int id) const {
    const int index = CommandToIndex(id);
    return index < 0 ? nullptr : actions().at(index);
}

void CToolBarEx::SetButtonText(int id, const QString& text) {
    // The label belongs to the action, so other toolbars showing the same action get the new text
    // too.
    if (QAction* action = ActionOf(id)) action->setIconText(text);
}

QWidget* CToolBarEx::ButtonWidget(int id) const {
    QAction* action = ActionOf(id);
    return action == nullptr ? nullptr : widgetForAction(action);
}

void CToolBarEx::SetSizes(const QSize& sizeButton, const QSize& sizeImage) {
    m_sizeButton = sizeButton;
    setIconSize(sizeImage);
    for (QAction* action : actions()) {
        // Widgets in the bar, the address edit among them, keep their own size.
        if (qobject_cast<QToolButton*>(widgetForAction(action)) != nullptr)
            widgetForAction(action)->setFixedSize(sizeButton);
    }
}
