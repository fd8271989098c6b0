// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include "ads/LocalRedirect.h"

class CVandorDoc;
class PagePane;
class QWidget;

// "fallback" or "browser" in this environment variable chooses the kind of every page pane.
inline constexpr const char* kPageViewVariable = "TRAWLIX_PAGE_VIEW";

// The page pane kind to make. forRoot: the fallback only because the program runs as root,
// where the full browser cannot be sandboxed and the pane shows pages from anywhere.
struct PageViewChoice {
    PageViewKind kind;
    bool forRoot;
};
PageViewChoice ChoosePageView(const QString& asked, bool root);
// The choice for this process: its environment and its effective user.
PageViewChoice ChoosePageView();

// The status bar's note at start when the fallback was chosen for root; empty otherwise.
QString PageViewNoteAtStart();

// The page pane of a new site window: the kind chosen above, or the fallback kind when the
// full browser cannot be made (or was not built).
PagePane* CreatePageView(CVandorDoc* doc, QWidget* parent);
