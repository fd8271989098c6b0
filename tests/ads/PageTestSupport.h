// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <ostream>
#include <string>
#include <vector>

#include "ads/LocalRedirect.h"

class PagePane;

inline void PrintTo(PageViewKind kind, std::ostream* os) {
    *os << (kind == PageViewKind::HtmlView ? "full browser" : "fallback");
}

namespace guitest {

// The kinds of page pane this build has, for parameterised tests, and their test names.
std::vector<PageViewKind> PageViewKinds();
std::string KindName(const ::testing::TestParamInfo<PageViewKind>& info);

// A small HTML page.
std::string Page(const std::string& title, const std::string& body);

// The title of the page a page pane shows.
QString Title(PagePane* view);
// Follows the only link of the page shown, as a user would.
void ClickTheLink(PagePane* view);
// The width of the first image of the page shown, as the view has it; 0 when it did not load.
int FirstImageWidth(PagePane* view);
// A picture of that width, five pixels high, in a PNG file at path.
void StoreImage(const std::string& path, int width);

}  // namespace guitest
