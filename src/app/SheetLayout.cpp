// SPDX-License-Identifier: MIT
#include "app/SheetLayout.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QRadioButton>

namespace sheetlayout {

std::vector<QRadioButton*> RadioGroup(QWidget* page, QBoxLayout* layout, const QString& caption,
                                      const std::vector<std::pair<int, QString>>& buttons,
                                      const Register& add) {
    auto* group = new QGroupBox(caption, page);
    auto* inner = new QVBoxLayout(group);
    std::vector<QRadioButton*> result;
    // Buttons of one group box share a parent, which makes them exclusive among themselves.
    for (const auto& [id, text] : buttons) {
        auto* button = new QRadioButton(text, group);
        inner->addWidget(button);
        add(id, button);
        result.push_back(button);
    }
    layout->addWidget(group);
    return result;
}

}  // namespace sheetlayout
