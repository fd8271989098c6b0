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
inline constexpr int ID_FILE_EXPORT = 32790;  // ours: File > Export Browsable Copy...
inline constexpr int ID_LOG_IN = 32791;       // ours: DownLoad > Log In...

inline constexpr int IDC_ADDRESS = 1009;

// The pages of the settings sheet and their controls; ids repeat across pages.
inline constexpr int IDD_MYCOMP = 142;
inline constexpr int IDD_INTERNET = 143;
inline constexpr int IDD_DNLD = 144;
inline constexpr int IDD_SHEDULE = 145;
inline constexpr int IDD_SPONSOR = 152;
inline constexpr int IDC_USE_PROXY = 1008;
inline constexpr int IDC_FOLDER = 1011;
inline constexpr int IDC_NEEDED_KB = 1012;
inline constexpr int IDC_TYPES_TEXT = 1013;
inline constexpr int IDC_TYPES_GRAPHICS = 1014;
inline constexpr int IDC_TYPES_ALL = 1015;
inline constexpr int IDC_AREA_BELOW = 1016;
inline constexpr int IDC_AREA_SERVER = 1017;
inline constexpr int IDC_AREA_ALL = 1018;
inline constexpr int IDC_WORKERS = 1019;
inline constexpr int IDC_DISCONNECT = 1020;
inline constexpr int IDC_SHUT_DOWN = 1021;
inline constexpr int IDC_END_BY_TIME = 1022;
inline constexpr int IDC_HOUR = 1023;
inline constexpr int IDC_MINUTE = 1024;
inline constexpr int IDC_NESTING = 1026;
inline constexpr int IDC_TIME_OUT = 1026;
inline constexpr int IDC_DELAY = 1034;
inline constexpr int IDC_RETRIES = 1035;
inline constexpr int IDC_CHARSET_DEFAULT = 1036;
inline constexpr int IDC_CHARSET_1251 = 1037;
inline constexpr int IDC_CHARSET_KOI8 = 1038;
inline constexpr int IDC_SPONSOR_NONE = 1013;
inline constexpr int IDC_SPONSOR_PAGE = 1014;
inline constexpr int IDC_FOLLOW_STYLE_SHEETS = 1039;
inline constexpr int IDC_PAGE_REQUISITES = 1041;
// The "Rules" page.
inline constexpr int IDC_FOLLOW_ROBOTS = 1050;
inline constexpr int IDC_MAX_RETRY_WAIT = 1051;
inline constexpr int IDC_MAX_PER_SERVER = 1052;
inline constexpr int IDC_MAX_KB_PER_SECOND = 1053;
inline constexpr int IDC_MAX_SITE_MB = 1054;
inline constexpr int IDC_MAX_MINUTES = 1055;
inline constexpr int IDC_RULE_LIST = 1056;
inline constexpr int IDC_RULE_ADD = 1057;
inline constexpr int IDC_RULE_REMOVE = 1058;
inline constexpr int IDC_RULE_UP = 1059;
inline constexpr int IDC_RULE_DOWN = 1060;
inline constexpr int IDC_RULE_TRY = 1061;
inline constexpr int IDC_RULE_VERDICT = 1062;
inline constexpr int IDC_RENDER_OFF = 1046;
inline constexpr int IDC_RENDER_FOLLOW = 1047;
inline constexpr int IDC_RENDER_STORE = 1048;
inline constexpr int IDC_BROWSE = 1040;
// The "Internet" page's cookie file and header lines.
inline constexpr int IDC_COOKIE_FILE = 1063;
inline constexpr int IDC_COOKIE_BROWSE = 1064;
inline constexpr int IDC_EXTRA_HEADERS = 1065;

inline constexpr int kRecentFileCount = 4;

}  // namespace res
