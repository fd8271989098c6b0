// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ads/LocalRedirect.h"

class CVandorDoc;
class PagePane;

inline void PrintTo(PageViewKind kind, std::ostream* os) {
    *os << (kind == PageViewKind::HtmlView ? "full browser" : "fallback");
}

namespace guitest {

// The kinds of page pane this build has, for parameterised tests, and their test names.
std::vector<PageViewKind> PageViewKinds();
std::string KindName(const ::testing::TestParamInfo<PageViewKind>& info);

// A page pane of that kind for doc, not yet shown.
std::unique_ptr<PagePane> MakePageView(PageViewKind kind, CVandorDoc* doc);

// A small HTML page.
std::string Page(const std::string& title, const std::string& body);

// The title of the page a page pane shows.
QString Title(PagePane* view);
// Follows the only link of the page shown, as a user would.
void ClickTheLink(PagePane* view);
// The width of the first image of the page shown, as the view has it; 0 when it did not load.
int FirstImageWidth(PagePane* view);
// The value of a script run in the main frame of the page shown (full browser only); an
// invalid value when no answer came.
QVariant Evaluate(PagePane* view, const QString& script);
// A picture of that width, five pixels high, in a PNG file at path.
void StoreImage(const std::string& path, int width);

}  // namespace guitest
