// SPDX-License-Identifier: MIT
#include "app/AppFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QSettings>

#include "ads/SponsorPage.h"
#include "app/CMainFrame.h"
#include "app/CMultiDocTemplate.h"
#include "app/GuiTestSupport.h"
#include "engine/Globals.h"
#include "site/CVandorDoc.h"
#include "site/Settings.h"
#include "site/StatsTicker.h"
#include "views/CChildFrame.h"
#include "views/SiteDocument.h"

namespace guitest {

void AppFixture::SetUp() {
    StatsTicker::ResetState();
    // A run of its own: the first window decides about the sponsor page again.
    for (PageViewKind kind : {PageViewKind::HtmlView, PageViewKind::WebView})
        ResetSponsorState(kind);
    SetSettingsFilePath(dir / "dnld.ini");
    ASSERT_TRUE(WriteSetupString(setting::DownloadFolder.key, DownloadFolder()));
    ASSERT_TRUE(WriteSetupInt(setting::NumberOfTreads.key, 2));
    QCoreApplication::setOrganizationName(QString::fromUtf8(CVandorApp::kRegistryKey));
    QCoreApplication::setApplicationName(QString::fromUtf8(CVandorApp::kAppName));
    QSettings().clear();
    for (auto& a : ThreadActivity) a = 0;
}

void AppFixture::TearDown() {
    if (stalled) release.set_value();
    app.reset();
    ProcessEvents();
    SetSettingsFilePath("");
    StatsTicker::ResetState();
    WorkerCount = kMaxWorkers;
}

bool AppFixture::Start(const QStringList& args) {
    app = std::make_unique<CVandorApp>();
    const bool started = app->InitInstance(args);
    ProcessEvents();
    return started;
}

std::string AppFixture::StalledAddress() {
    if (!stalled) {
        stalled = std::make_unique<testsupport::TestHttpServer>();
        stalled->ServeWith("/stalled.html", [this](const testsupport::Request&) {
            released.wait();
            return testsupport::Response{.body = "<p>late</p>"};
        });
    }
    return stalled->url("/stalled.html");
}

void AppFixture::DontSave(QWidget* dialog) {
    Press(QStringLiteral("Don't Save"))(dialog);
}

SiteDocument* AppFixture::ActiveDocument() const {
    return Frame()->ActiveDocument();
}
CChildFrame* AppFixture::ActiveChild() const {
    return Frame()->ActiveChild();
}

int AppFixture::DocumentCount() const {
    return static_cast<int>(app->DocTemplate()->Documents().size());
}

void AppFixture::Trigger(int commandId) {
    QAction* action = Frame()->Action(commandId);
    ASSERT_NE(action, nullptr) << commandId;
    ASSERT_TRUE(action->isEnabled()) << commandId;
    action->trigger();
    ProcessEvents();
}

void WriteSiteFile(const std::string& path, const std::string& startAddress,
                   const std::vector<SavedElement>& elements) {
    testsupport::FakeFrame frame;
    CVandorDoc doc(frame, nullptr, nullptr, nullptr);
    doc.m_StartAddress = startAddress;
    for (const SavedElement& e : elements) {
        auto element = std::make_unique<sElemList>();
        element->m_Url = e.url;
        element->m_bLoaded = e.loaded;
        element->m_LocalPath = e.localPath;
        element->m_nSize = e.size;
        doc.m_ElemList.AddTail(std::move(element));
    }
    ASSERT_EQ(doc.SaveTo(path), "");
}

}  // namespace guitest
