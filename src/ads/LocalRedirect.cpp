// SPDX-License-Identifier: MIT
#include "ads/LocalRedirect.h"

#include "base/AsciiText.h"

namespace {

constexpr char kSeparator = '/';
constexpr std::string_view kHttpPrefix = "http://";
constexpr std::string_view kDirectoryPage = "index_1.html";

}  // namespace

Redirection RedirectNavigation(const std::string& target, const std::string& folder,
                               PageViewKind kind, bool localMode) {
    if (!localMode) return {};
    std::string address = target;
    std::string copy = ascii::Lower(target);
    const bool appended = address.ends_with('/');
    if (appended) {
        address += kDirectoryPage;
        copy += kDirectoryPage;
    }
    if (copy.starts_with(kHttpPrefix)) return {true, folder + address.substr(kHttpPrefix.size())};
    if (kind == PageViewKind::HtmlView) {
        // The folder test is made with this platform's separator, which the address already
        // uses: nothing is turned round.
        if (copy.find(ascii::Lower(folder)) == std::string::npos) {
            const std::size_t first = address.find(kSeparator);
            return {true,
                    folder + (first == std::string::npos ? address : address.substr(first + 1))};
        }
    }
    if (appended) return {true, address};
    return {};
}
