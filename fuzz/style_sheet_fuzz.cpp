// SPDX-License-Identifier: MIT
// The style-sheet scanner over a sheet and over a page, and the export's rewriting of both:
// no crash, every reference within the text, in the order of the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/StyleSheetScanner.h"
#include "site/ReferenceRewriter.h"

namespace {

void CheckOrdered(const std::vector<StyleReference>& references, std::size_t size) {
    std::size_t end = 0;
    for (const StyleReference& reference : references) {
        if (reference.offset < end || reference.offset > size ||
            reference.length > size - reference.offset || reference.value.empty())
            std::abort();
        end = reference.offset + reference.length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<StyleReference> references;
    ScanStyleSheet(text, references);
    CheckOrdered(references, size);
    references.clear();
    ScanPageStyles(text, references);
    CheckOrdered(references, size);

    const ExportTargets targets = {{"http://host/dir/a.png", "host/dir/a.png"},
                                   {"http://host/", "host/index_1.html"}};
    for (RewriteKind kind : {RewriteKind::StyleSheet, RewriteKind::HtmlPage}) {
        RewriteCounts counts;
        RewriteReferences(text, kind, "http://host/dir/page.html", "host/dir/page.html", targets,
                          counts);
    }
    return 0;
}
