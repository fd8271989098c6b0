// SPDX-License-Identifier: MIT
#include "app/MenuTables.h"

#include "app/Resource.h"

namespace menus {
namespace {

// Holds the fixed data behind the commands: the contents of both menu bars, the keys and the
// status prompts. Each menu item pairs a text with a command id, or has no text and a marker for a
// separator or for the place of the recent files. The main window makes one action for each id and
// lays its menus out in table order. The tables are built at their first use and handed out by
// reference.
Menu ViewMenu() {
    return {"&View",
            {{"&Toolbar", res::ID_VIEW_TOOLBAR}, {"&Status Bar", res::ID_VIEW_STATUS_BAR}}};
}

// Returned by value, so each bar's table holds its own copy. The ids are the same, and both copies
// lead to the same actions.
Menu HelpMenu() {
    return {"&Help",
            {{"&Help Topics", res::ID_HELP_FINDER},
             {nullptr, kSeparator},
             {"&About Vandor...", res::ID_APP_ABOUT}}};
}

}  // namespace

// The text after a tab is only shown beside the command. The key that works comes from
// AcceleratorTable, so a change to one needs the same change in the other.
const std::vector<Menu>& NoDocumentMenu() {
    static const std::vector<Menu> menu = {
        {"&File",
         {{"&New\tCtrl+N", res::ID_FILE_NEW},
          {"&Open...\tCtrl+O", res::ID_FILE_OPEN},
          {nullptr, kSeparator},
          {"P&rint Setup...", res::ID_FILE_PRINT_SETUP},
          {nullptr, kSeparator},
          {nullptr, kRecentFiles},
          {nullptr, kSeparator},
          {"E&xit", res::ID_APP_EXIT}}},
        ViewMenu(),
        HelpMenu(),
    };
    return menu;
}

const std::vector<Menu>& DocumentMenu() {
    static const std::vector<Menu> menu = {
        {"&File",
         {{"&New\tCtrl+N", res::ID_FILE_NEW},
          {"&Open...\tCtrl+O", res::ID_FILE_OPEN},
          {"&Close", res::ID_FILE_CLOSE},
          {"&Save\tCtrl+S", res::ID_FILE_SAVE},
          {"Save &As...", res::ID_FILE_SAVE_AS},
          {"&Export Browsable Copy...", res::ID_FILE_EXPORT},
          {nullptr, kSeparator},
          {"&Print...\tCtrl+P", res::ID_FILE_PRINT},
          {"Print Pre&view", res::ID_FILE_PRINT_PREVIEW},
          {"P&rint Setup...", res::ID_FILE_PRINT_SETUP},
          {nullptr, kSeparator},
          {"Sen&d...", res::ID_FILE_SEND_MAIL},
          {nullptr, kSeparator},
          {nullptr, kRecentFiles},
          {nullptr, kSeparator},
          {"E&xit", res::ID_APP_EXIT}}},
        ViewMenu(),
        {"DownLoad",
         {{"Site Download", res::ID_SITE_DOWNLOAD},
          {"Configuration ...", res::ID_CONFIGURATION},
          {"Log &In...", res::ID_LOG_IN}}},
        {"&Window",
         {{"&New Window", res::ID_WINDOW_NEW},
          {"&Cascade", res::ID_WINDOW_CASCADE},
          {"&Tile", res::ID_WINDOW_TILE_HORZ},
          {"&Arrange Icons", res::ID_WINDOW_ARRANGE}}},
        HelpMenu(),
    };
    return menu;
}

const std::vector<Accelerator>& AcceleratorTable() {
    static const std::vector<Accelerator> table = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), res::ID_FILE_NEW},
        {QKeySequence(Qt::CTRL | Qt::Key_O), res::ID_FILE_OPEN},
        {QKeySequence(Qt::CTRL | Qt::Key_S), res::ID_FILE_SAVE},
        {QKeySequence(Qt::CTRL | Qt::Key_P), res::ID_FILE_PRINT},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), res::ID_EDIT_UNDO},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), res::ID_EDIT_UNDO},
        {QKeySequence(Qt::CTRL | Qt::Key_X), res::ID_EDIT_CUT},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), res::ID_EDIT_CUT},
        {QKeySequence(Qt::CTRL | Qt::Key_C), res::ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), res::ID_EDIT_COPY},
        {QKeySequence(Qt::CTRL | Qt::Key_V), res::ID_EDIT_PASTE},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), res::ID_EDIT_PASTE},
        {QKeySequence(Qt::Key_F6), res::ID_NEXT_PANE},
        {QKeySequence(Qt::SHIFT | Qt::Key_F6), res::ID_PREV_PANE},
        // F1 opens the help topics: nothing in this program offers help of its own per window.
        {QKeySequence(Qt::Key_F1), res::ID_HELP_FINDER},
        {QKeySequence(Qt::SHIFT | Qt::Key_F1), res::ID_CONTEXT_HELP},
        {QKeySequence(Qt::Key_Escape), res::ID_CANCEL_ESCAPE},
    };
    return table;
}

QString CommandPrompt(int id) {
    switch (id) {
        case res::ID_DOWNLOADING_SITE:
            return QStringLiteral("Downloading site");
        case res::ID_SITE_DOWNLOAD:
            return QStringLiteral("Download start/end");
        case res::ID_CONFIGURATION:
            return QStringLiteral("Setting parameters");
        case res::ID_FILE_EXPORT:
            return QStringLiteral("Write a copy of the site that opens in any browser");
        case res::ID_LOG_IN:
            return QStringLiteral(
                "Log in to the site in the page pane and download with that "
                "session");
        default:
            return {};
    }
}

}  // namespace menus
