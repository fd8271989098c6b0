// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QUrl>
#include <optional>
#include <string>
#include <vector>

#include "ads/SponsorPage.h"
#include "desktop/ProgramPaths.h"
#include "site/Settings.h"
#include "support/TempDir.h"

namespace {

TEST(SponsorPage, UnscramblingKeepsTheCharactersAtEvenPositions) {
    struct Case {
        const char* scrambled;
        const char* plain;
    };
    for (const Case& c :
         std::vector<Case>{{"hxtztwpq", "http"}, {"", ""}, {"a-", "a"}, {"abc", "ac"}}) {
        std::string text = c.scrambled;
        UnscrambleAddress(text.data());
        EXPECT_STREQ(text.c_str(), c.plain) << c.scrambled;
    }
}

TEST(SponsorPage, TheLinkOfTheFirstUpperCaseAnchor) {
    struct Case {
        const char* data;
        std::optional<std::string> link;
    };
    const std::vector<Case> cases = {
        {R"(<a href="x"><A HREF="http://s/one">1</A><A HREF="http://s/two">)", "http://s/one"},
        {R"(<a href="http://s/lower">only lower case</a>)", std::nullopt},
        {R"(<A HREF=http://s/bare" >)", "ttp://s/bare"},  // no opening quote: one lost
        {R"(<A HREF="http://s/open)", "http://s/open"},   // no closing quote: to the end
        {"A HREF=", ""},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstSponsorLink(c.data), c.link) << c.data;
}

TEST(SponsorPage, TheDecisionIsTakenOncePerKindAndRun) {
    testsupport::TempDir dir;
    SetSettingsFilePath(dir / "dnld.ini");
    struct Case {
        int kind;
        SponsorStart start;
    };
    const std::vector<Case> cases = {{0, SponsorStart::Nothing},  {1, SponsorStart::Navigate},
                                     {2, SponsorStart::Nothing},  {3, SponsorStart::LoadCopy},
                                     {5, SponsorStart::Navigate}, {-1, SponsorStart::Navigate}};
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteSetupInt(setting::VidSponsor.key, c.kind));
        for (PageViewKind view : {PageViewKind::HtmlView, PageViewKind::WebView}) {
            ResetSponsorState(view);
            SponsorState& state = SponsorStateOf(view);
            OnSponsorViewConstructed(state);
            EXPECT_EQ(TakeSponsorDecision(state), c.start) << c.kind;
            OnSponsorViewConstructed(state);  // a second window of the same run
            EXPECT_EQ(TakeSponsorDecision(state), SponsorStart::Nothing) << c.kind;
            EXPECT_EQ(state.s_nSponsorKind, c.kind);
            ResetSponsorState(view);
        }
    }
    SetSettingsFilePath("");
}

TEST(SponsorPage, TheAddressIsTheProgramsOwnPageAndTheCopyLivesInTheCache) {
    ResetSponsorState(PageViewKind::WebView);
    SponsorState state = SponsorStateOf(PageViewKind::WebView);
    ASSERT_TRUE(state.s_bAddressScrambled);
    OnSponsorViewConstructed(state);
    EXPECT_FALSE(state.s_bAddressScrambled);
    const QUrl address(QString::fromStdString(SponsorAddress(state)));
    EXPECT_EQ(address.toLocalFile(), ProgramDataFolder() + "sponsor.html");
    EXPECT_TRUE(QFileInfo::exists(address.toLocalFile()));
    EXPECT_EQ(SponsorCopyPath(),
              qEnvironmentVariable("XDG_CACHE_HOME").toStdString() + "/Trawlix/sponsor.htm");
}

}  // namespace
