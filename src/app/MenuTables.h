// SPDX-License-Identifier: MIT
#pragma once

#include <QKeySequence>
#include <QString>
#include <vector>

// The program's menus and accelerator table as data: what each menu holds, in order, and
// which keys name which command.
namespace menus {

inline constexpr int kSeparator = 0;
inline constexpr int kRecentFiles = -1;  // where the recent-file entries go

struct Item {
    const char* text;
    int id;
};
struct Menu {
    const char* title;
    std::vector<Item> items;
};
struct Accelerator {
    QKeySequence key;
    int id;
};

// Menu 128, shown while no document window is open.
const std::vector<Menu>& NoDocumentMenu();
// Menu 129, shown while a site document window is active.
const std::vector<Menu>& DocumentMenu();
// Accelerator table 128.
const std::vector<Accelerator>& AcceleratorTable();
// The prompt of one of the program's own commands, or "".
QString CommandPrompt(int id);

}  // namespace menus
