// SPDX-License-Identifier: MIT
#pragma once

class CVandorDoc;
class PagePane;
class QWidget;

// Set to "fallback", this environment variable makes every page pane the fallback kind.
inline constexpr const char* kPageViewVariable = "TRAWLIX_PAGE_VIEW";

// The page pane of a new site window: the full browser, or the fallback kind when the full
// browser cannot be made (or was not built, or the variable above asks for it).
PagePane* CreatePageView(CVandorDoc* doc, QWidget* parent);
