// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/DownloadLimits.h"
#include "engine/DownloadPolicy.h"
#include "engine/DownloadSession.h"
#include "engine/ElemList.h"
#include "engine/Globals.h"
#include "site/DownloadOutcome.h"
#include "site/StatsTicker.h"

class DownloadEvents;
class FrameServices;
class MyParser;
class OneThread;
class PageView;
class RenderClient;

// One site download: its element list, start address and the settings of its current run.
// Start, stop, ShowPage, save, open and destruction run on the user-interface thread.
class CVandorDoc {
  public:
    // The receivers may be null. tree gets ElementFetched, progress the thread events and
    // status the session status texts; they must outlive the document.
    CVandorDoc(FrameServices& frame, DownloadEvents* tree, DownloadEvents* progress,
               DownloadEvents* status);
    // Abandons the transfers in flight and waits until every worker of this document has
    // left its loop before the elements are freed.
    ~CVandorDoc();
    CVandorDoc(const CVandorDoc&) = delete;
    CVandorDoc& operator=(const CVandorDoc&) = delete;

    // Counters to 0; reads "DownloadFolder", "ReferDepth" and "IsDebug".
    bool OnNewDocument();
    // Starts the download when it is not running, stops it otherwise. The start returns at
    // once: every worker is started and waits its turn, 100 ms after the one before, on its
    // own thread through the clock hook; a stop ends the waits, and the workers still waiting
    // then never begin.
    void OnSiteDownload();
    // The worker waits startDelay on its own thread before it looks at the list.
    void StartWorker(const std::string& startAddress, int index,
                     std::chrono::milliseconds startDelay = std::chrono::milliseconds(0));
    // Stops a running download; true: the window may close. It does not wait: the document's
    // end abandons the transfers and waits for its workers.
    bool CanCloseFrame();
    void ShowPage(const std::string& text);
    void AddView(PageView* view);
    void RemoveView(PageView* view);

    // Document file. "" on success, else the message to show. The cookies of the download
    // are kept in a private file beside the document (CookieFileBeside), written with it and
    // read back when it is opened.
    std::string SaveTo(const std::string& path);
    std::string OpenFrom(const std::string& path);

    // The cookies, credentials and extra header lines every worker of the download uses.
    DownloadSession& Download() { return m_download; }
    // Gives the elements the server refused for want of a password another try in this run,
    // after the credentials changed. Returns how many.
    std::size_t RetryNeedingPassword();

    // True once every worker of the last start that is not waiting for its turn has looked at
    // the list at least once, no element is open, no worker holds a taken element, and every
    // worker is idle.
    // Cheap enough for a loop to ask often.
    bool IsDrained();
    // Workers of this document still inside their loop.
    int LiveWorkers() const;
    // Of them, the ones busy with an element.
    int WorkersInElement() const;
    // Blocks until every worker of this document has left its loop.
    void WaitForWorkers();
    // Stops the download and cuts the transfers in flight: each worker leaves its element as
    // it was before the transfer and its loop at once. For a document that is going away;
    // the user's stop lets each worker finish its element instead.
    void Abandon();

    bool IsRunning() const { return m_bRunning != 0; }
    // The elements changed since the document was last read or saved: a download ran.
    bool IsModified();

    // What this document's workers share: the run flag they loop on, the activity cells of
    // its workers and its own statistics tick.
    const ActivityTable& Activity() const { return m_Activity; }
    StatsTicker& Stats() { return m_Stats; }
    // Workers of the last start (m_nThreads, or 0 before the first).
    int StartedWorkers() const { return m_bEverStarted ? m_nThreads : 0; }
    // True when the list has elements, none is left open for this run and no worker still
    // finishes one: a start would fetch nothing.
    bool NothingLeftToDo();
    // Opens every element again, so that the next start brings the whole copy up to date.
    void ReopenForUpdate();
    // The elements of this run: stored, and failed by kind.
    DownloadOutcome CountOutcome();
    // Why a start that stored nothing failed, for a message box; "" when it stored its start.
    std::string StartFailure();
    // Removes the empty folders left by elements of this run that stored nothing, up to the
    // download folder. Nothing is removed while a worker of this document holds an element.
    void RemoveEmptyFolders();

    // The reason a cap of this run ("MaxSiteMB", "MaxMinutes") has been reached, as the
    // summary gives it ("500 MB reached"); "" while none is. A front end stops the download
    // as Stop does once it is not "".
    std::string CapReached() const;
    // How address would be decided by a download started now with the settings and the
    // address text: a line per test and the verdict. robots.txt is asked live, nothing else.
    std::vector<std::string> Explain(const std::string& address);
    // The robots.txt, back-off, cap and rule state of the current (or last) run.
    DownloadPolicy& Policy() { return m_policy; }
    // Pages in this download's renderer now; 0 when pages are not rendered.
    int RenderingPages() const;
    // "RenderScripts" of the last start, 0 when it could not render.
    int RenderMode() const { return m_nRenderMode; }
    // Why rendering stopped during the download, once: "" when it goes on, or was told before.
    std::string TakeRenderMessage();
    // Why rendering stopped during the download, or was refused at its start, told or not;
    // "" when it did neither.
    std::string RenderStopMessage() const;

    // The download folder as a start reads it: "DownloadFolder", the default folder when
    // that is empty, always ending in '/'.
    static std::string ReadDownloadFolder();

    ElemList m_ElemList;
    std::string m_StartAddress;
    std::string m_DownloadFolder;
    int m_nThreads = 10;
    int m_bRunning = 0;
    std::uint16_t m_nReferDepth = 0;
    int m_nCodePage = 0;
    int m_nFileTypesArea = 0;
    int m_nPageRequisites = 0;
    int m_nKeepQueries = 0;
    std::string m_AreaPrefix;
    int m_nInternetArea = 0;
    DownloadLimits m_Limits;  // of the current run, copied into each worker

  private:
    void ReadStartSettings(std::vector<std::string>& problems);
    void FillParser(MyParser& parser, int index);
    void StopAndWaitForWorkers();
    void Start();
    void PrepareStart();
    void PrepareSession(std::vector<std::string>& problems);
    void StartWorkerAt(int index, std::chrono::milliseconds startDelay);
    void MarkStarted();
    void Stop();
    void ReapFinishedWorkers();
    struct RenderSettings {
        int mode = 0;  // "RenderScripts"
        int pages = 4;
        int seconds = 15;
        bool withoutSandbox = false;
    };
    void PrepareRenderer(const RenderSettings& wanted);

    FrameServices& m_frame;
    DownloadEvents* m_tree;
    DownloadEvents* m_progress;
    DownloadEvents* m_status;
    std::vector<PageView*> m_views;
    DownloadSession m_download;  // outlives the workers below
    // Before the workers: they reach it until they are joined.
    DownloadPolicy m_policy;
    std::int64_t m_capBytes = 0;  // "MaxSiteMB" in bytes, 0 none
    int m_capMinutes = 0;         // "MaxMinutes", 0 none
    std::chrono::milliseconds m_startedAt{0};
    // DownloadRunning of this document: its workers loop while it is 1.
    std::atomic<int> m_Running{0};
    ActivityTable m_Activity{};
    StatsTicker m_Stats;
    bool m_bEverStarted = false;
    bool m_bModified = false;
    std::atomic<bool> m_bAbandon{false};  // watched by the sessions of every worker
    // Shared with the workers of the start that made it; declared before them, so that it
    // outlives every one of them.
    std::shared_ptr<RenderClient> m_renderer;
    RenderSettings m_renderWanted;  // as the last start read them
    int m_nRenderMode = 0;          // of the renderer made, 0 when none
    bool m_renderMessageTold = false;
    std::string m_renderRefusal;  // why rendering was asked for and not started; "" else
    std::vector<std::unique_ptr<OneThread>> m_workers;  // joined before the list is freed
    std::vector<const OneThread*> m_startedThisRun;
};
