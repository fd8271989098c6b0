// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <string>

class PagePane;

namespace guitest {

// The title of the page a page pane shows.
QString Title(PagePane* view);
// Follows the only link of the page shown, as a user would.
void ClickTheLink(PagePane* view);
// The width of the first image of the page shown, as the view has it; 0 when it did not load.
int FirstImageWidth(PagePane* view);
// A picture of that width, five pixels high, in a PNG file at path.
void StoreImage(const std::string& path, int width);

}  // namespace guitest
