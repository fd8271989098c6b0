// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <vector>

struct TagReference {
    std::string_view value;  // a view into the tag text
    // Something the page needs to be displayed (an image, a style sheet, a script, a font, an
    // icon, a poster, a frame's document), not a page it leads to.
    bool requisite = false;
};

// Every reference of one tag text (what lies between '<' and '>'), left to right by position:
// the values of the eight reference attributes as TagValues takes them, and the forms of
// today's markup read by their own rules: each candidate address of a "srcset", "imagesrcset"
// or "data-srcset" list, a "poster", an object's "data", the address of a refresh. A value
// ends at its fragment, and at its query unless keepQueries is set. With unquotedLast, an
// unquoted reference value that runs to the end of the tag ("<a href=b.html>", as minified
// pages write them) is taken as a browser takes it; the eight-name search leaves it out.
void TagReferences(std::string_view tag, bool keepQueries, bool unquotedLast,
                   std::vector<TagReference>& out);

// The candidate addresses of a srcset list, as views into it: a candidate's address is a run
// of non-blank characters (commas inside it stay; trailing ones are dropped), its descriptors
// run to the next comma outside parentheses.
void SrcsetAddresses(std::string_view list, std::vector<std::string_view>& out);

// The address of a refresh's content ("0; url='next.html'"), as a view into it; empty when
// the content names none.
std::string_view RefreshAddress(std::string_view content);

// The reference values of a whole page, in the order of the page, as views into it: its tags
// are cut as the reference scanner cuts them (a '<' inside a tag starts the tag anew, the text
// of a tag ends at its first NUL), without the scanner's limit on the length of one tag.
void PageTagReferences(std::string_view page, bool keepQueries, bool unquotedLast,
                       std::vector<TagReference>& out);
