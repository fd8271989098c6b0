// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The two kinds of page pane: the full browser and the fallback on the text browser.
enum class PageViewKind { HtmlView, WebView };

// What the page pane does with a navigation it is about to make.
struct Redirection {
    bool cancel = false;  // cancel it ...
    std::string target;   // ... and show this instead, in local mode
    bool operator==(const Redirection&) const = default;
};

// The local-mode redirection, decided before every navigation. In open mode everything
// proceeds. In local mode a target that would leave the download folder (which ends in '/')
// is replaced by the corresponding file inside it: "http://" (any case) is cut off, anything
// else not inside the folder is taken from after its first '/'; a target ending in '/' gets
// the generated name "index_1.html". The fallback kind makes no folder test. The replacement
// goes through this function again when the view starts it.
Redirection RedirectNavigation(const std::string& target, const std::string& folder,
                               PageViewKind kind, bool localMode);
