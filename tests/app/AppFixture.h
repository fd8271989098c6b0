// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/CVandorApp.h"
#include "support/FakeFrame.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"

class CChildFrame;
class QWidget;
class CMainFrame;
class SiteDocument;

namespace guitest {

// The whole desktop program in the test's process: settings in a fresh folder (downloads
// below it, two workers), an empty recent-file list, fixed waits that return at once.
class AppFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program with these command-line arguments.
    bool Start(const QStringList& args = {});
    CMainFrame* Frame() const { return app->MainFrame(); }
    SiteDocument* ActiveDocument() const;
    CChildFrame* ActiveChild() const;
    int DocumentCount() const;
    void Trigger(int commandId);

    std::string DownloadFolder() const { return dir / "dl/"; }
    // The address of a page whose answer waits until the test ends: a download of it runs,
    // its worker in the request, for as long as the test wants.
    std::string StalledAddress();
    // Answered "Don't Save" when asked whether to save: the window closes as it did before.
    static void DontSave(QWidget* dialog);

    testsupport::TempDir dir;
    testsupport::InstantSleepClock clock;
    // The answer's wait outlives the server that waits on it, and the server outlives the
    // program: its transfers are abandoned before the server goes.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::unique_ptr<testsupport::TestHttpServer> stalled;
    std::unique_ptr<CVandorApp> app;
};

struct SavedElement {
    std::string url;
    int loaded;
    std::string localPath;
    int size;
};

// Writes a site file as a document of the program would.
void WriteSiteFile(const std::string& path, const std::string& startAddress,
                   const std::vector<SavedElement>& elements);

}  // namespace guitest
