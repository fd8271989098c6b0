// SPDX-License-Identifier: MIT
#include "ads/SponsorPage.h"

#include <QDir>
#include <QStandardPaths>
#include <QUrl>
#include <cstring>

#include "desktop/ProgramPaths.h"
#include "site/Settings.h"

namespace {

// "sponsor.html", each character followed by a filler.
constexpr char kScrambledAddress[] = "s*p#o!n-s~o.r=.:h;t]m^l_";
static_assert(sizeof(kScrambledAddress) <= SponsorState::kAddressSize);

SponsorState FreshState() {
    SponsorState state;
    std::memcpy(state.s_szSponsorAddress, kScrambledAddress, sizeof(kScrambledAddress));
    return state;
}

SponsorState& State(PageViewKind kind) {
    static SponsorState html = FreshState();
    static SponsorState web = FreshState();
    return kind == PageViewKind::HtmlView ? html : web;
}

}  // namespace

SponsorState& SponsorStateOf(PageViewKind kind) {
    return State(kind);
}

void ResetSponsorState(PageViewKind kind) {
    State(kind) = FreshState();
}

void UnscrambleAddress(char* text) {
    char* write = text;
    for (const char* read = text; *read != '\0'; read += 2) {
        *write++ = *read;
        if (read[1] == '\0') break;  // an odd length: no filler after the last character
    }
    *write = '\0';
}

void OnSponsorViewConstructed(SponsorState& state) {
    state.s_nSponsorKind = GetSetupInt(setting::VidSponsor);
    if (state.s_bAddressScrambled) {
        UnscrambleAddress(state.s_szSponsorAddress);
        state.s_bAddressScrambled = false;
    }
}

SponsorStart TakeSponsorDecision(SponsorState& state) {
    if (state.s_bSponsorShown) return SponsorStart::Nothing;
    state.s_bSponsorShown = true;
    switch (state.s_nSponsorKind) {
        case 0:
        case 2:
            return SponsorStart::Nothing;
        case 3:
            return SponsorStart::LoadCopy;
        default:
            return SponsorStart::Navigate;
    }
}

std::string SponsorAddress(const SponsorState& state) {
    const QUrl address(QString::fromUtf8(state.s_szSponsorAddress));
    if (!address.isRelative()) return address.toString(QUrl::FullyEncoded).toStdString();
    return QUrl::fromLocalFile(ProgramDataFolder())
        .resolved(address)
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

std::string SponsorCopyPath() {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(cache).filePath(QStringLiteral("Trawlix/sponsor.htm")).toStdString();
}

std::optional<std::string> FirstSponsorLink(std::string_view data) {
    constexpr std::string_view kAnchor = "A HREF=";
    const std::size_t at = data.find(kAnchor);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t begin = at + kAnchor.size() + 1;
    if (begin >= data.size()) return std::string();
    const std::size_t end = data.find('"', begin);
    return std::string(data.substr(begin, end == std::string_view::npos ? end : end - begin));
}
