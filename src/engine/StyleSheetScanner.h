// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One reference of a style sheet: where its text stands (inside the quotes of a string, or
// between the parentheses of a bare url(), blanks around it excluded) and its value with the
// sheet's escapes decoded.
struct StyleReference {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::string value;
};

// The references of a style sheet: every url(...), quoted or not, and the string of an @import.
// Comments are passed over; a url() of a data: address, one naming only a fragment ("#id") and
// an empty one are not references. offset is added to every position found, for a sheet that
// stands inside a larger text. The references are appended in the order of the text.
void ScanStyleSheet(std::string_view sheet, std::vector<StyleReference>& out,
                    std::size_t offset = 0);

// The style of an HTML page: the text of every <style> element and the value of every style
// attribute, scanned as style sheets. Comments and the text of <script> elements are passed
// over; character references in a style attribute are not decoded.
void ScanPageStyles(std::string_view page, std::vector<StyleReference>& out);

// A stored element is a style sheet when its answer said text/css or its file name ends in
// ".css" (in any case). contentType is the answer's media type in lower case, "" when unknown.
bool IsStyleSheetFile(std::string_view localPath, std::string_view contentType);
