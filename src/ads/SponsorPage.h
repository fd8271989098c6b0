// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ads/LocalRedirect.h"

// The sponsor page the first page pane of a run shows, as "VidSponsor" decides. Each view
// kind keeps this state for itself, with its own copy of the scrambled address. User-interface
// thread only.
struct SponsorState {
    static constexpr std::size_t kAddressSize = 64;

    int s_nSponsorKind = 0;  // read whenever a view of the kind is constructed
    char s_szSponsorAddress[kAddressSize] = {};
    bool s_bAddressScrambled = true;
    bool s_bSponsorShown = false;
};

SponsorState& SponsorStateOf(PageViewKind kind);
// The state of a new run: the address scrambled again, no decision taken.
void ResetSponsorState(PageViewKind kind);

// Drops every second character of text, in place: "sXpXoX" becomes "spo".
void UnscrambleAddress(char* text);

// What a view of the kind does on construction: reads the sponsor kind, and unscrambles the
// address the first time.
void OnSponsorViewConstructed(SponsorState& state);

enum class SponsorStart { Nothing, LoadCopy, Navigate };
// The start decision on a view's initial update, taken once per kind and run: the later
// calls give Nothing.
SponsorStart TakeSponsorDecision(SponsorState& state);

// The address the sponsor page is shown from: the compiled-in address, which names the page
// installed beside help.html when it is relative, as a file address.
std::string SponsorAddress(const SponsorState& state);

// "sponsor.htm" in the user's cache folder ($XDG_CACHE_HOME/Trawlix/, else ~/.cache/Trawlix/).
std::string SponsorCopyPath();

// The link of the first "A HREF=" (exactly so written) in a copy of the sponsor page: from the
// character after the one that follows the '=' (normally the opening quote) up to the next
// '"', or to the end of the data when none follows.
std::optional<std::string> FirstSponsorLink(std::string_view data);
