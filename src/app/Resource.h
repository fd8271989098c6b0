// SPDX-License-Identifier: MIT
#pragma once

// Command and resource identifiers of the desktop program. The numbers are the ones the site
// document files, menus and toolbars have always used, so that tests and later parts can name
// a command by its id.
namespace res {

inline constexpr int IDR_MAINFRAME = 128;    // menu without a document, title, accelerators
inline constexpr int IDR_VANDORTYPE = 129;   // document type: menu, icon, type string
inline constexpr int IDR_MAINTOOLBAR = 132;  // New, Open, Save
inline constexpr int IDR_ADDRESSBAR = 138;   // the address toolbar
inline constexpr int IDD_ABOUTBOX = 100;

inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
inline constexpr int ID_FILE_SEND_MAIL = 57612;
inline constexpr int ID_FILE_MRU_FILE1 = 57616;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_HELP_FINDER = 57667;
inline constexpr int ID_CONTEXT_HELP = 57669;
inline constexpr int ID_HELP = 57670;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_WINDOW_NEW = 57648;
inline constexpr int ID_WINDOW_ARRANGE = 57649;
inline constexpr int ID_WINDOW_CASCADE = 57650;
inline constexpr int ID_WINDOW_TILE_HORZ = 57651;
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;
inline constexpr int ID_CANCEL_ESCAPE = 32768;

inline constexpr int ID_DOWNLOADING_SITE = 32771;
inline constexpr int ID_ADDRESS_PLACE = 32775;
inline constexpr int ID_BLANK_1 = 32776;
inline constexpr int ID_SITE_DOWNLOAD = 32777;
inline constexpr int ID_BLANK_2 = 32778;
inline constexpr int ID_BLANK_3 = 32779;
inline constexpr int ID_BLANK_4 = 32780;
inline constexpr int ID_CONFIGURATION = 32781;

inline constexpr int IDC_ADDRESS = 1009;
inline constexpr int kRecentFileCount = 4;

}  // namespace res
