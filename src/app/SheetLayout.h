// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <functional>
#include <utility>
#include <vector>

class QBoxLayout;
class QRadioButton;
class QWidget;

// Building blocks the settings pages share.
namespace sheetlayout {

using Register = std::function<void(int id, QWidget* control)>;

// A group box captioned caption holding one radio button per {id, text}, added to layout;
// the buttons in order, each registered under its id.
std::vector<QRadioButton*> RadioGroup(QWidget* page, QBoxLayout* layout, const QString& caption,
                                      const std::vector<std::pair<int, QString>>& buttons,
                                      const Register& add);

}  // namespace sheetlayout
