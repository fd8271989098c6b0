// SPDX-License-Identifier: MIT
#include "site/CVandorDoc.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/WholeFile.h"
#include "engine/Clock.h"
#include "engine/Globals.h"
#include "engine/LocalNaming.h"
#include "engine/OneThread.h"
#include "engine/PartFiles.h"
#include "engine/RenderClient.h"
#include "engine/RenderProgram.h"
#include "engine/RequestHeaders.h"
#include "engine/UrlUtils.h"
#include "engine/UserInfo.h"
#include "engine/WorkSignal.h"
#include "site/AddressDecision.h"
#include "site/CookieFile.h"
#include "site/FileMessages.h"
#include "site/FrameServices.h"
#include "site/PageView.h"
#include "site/Settings.h"
#include "site/SiteFile.h"
#include "site/StatsTicker.h"
#include "site/TransferCounters.h"
#include "site/ValidatorsFile.h"

namespace {

// Worker 0 normally creates the start element before the next worker looks at the list.
constexpr std::chrono::milliseconds kStartSpacing(100);

// Documents whose download runs; DownloadRunning is 1 while there is one. User-interface
// thread only, as starts and stops are.
int RunningDocuments = 0;

}  // namespace

// Runs one site download for the user interface: it reads the settings, creates the workers, and
// later stops and joins them. Start copies settings into members and shared globals, and
// StartWorker gives each worker pointers to the one element list, the frame's counters and the
// event receivers. DownloadRunning and WorkSignal tell the workers to stop. Stop does not wait for
// them, so workers of an earlier run may stay in m_workers until a later start reaps them or the
// destructor joins them.
CVandorDoc::CVandorDoc(FrameServices& frame, DownloadEvents* tree, DownloadEvents* progress,
                       DownloadEvents* status)
    : m_frame(frame), m_tree(tree), m_progress(progress), m_status(status) {}

CVandorDoc::~CVandorDoc() {
    Abandon();
    StopAndWaitForWorkers();
    m_workers.clear();
    m_ElemList.Clear();
}

bool CVandorDoc::OnNewDocument() {
    m_frame.Counters().Reset();
    m_DownloadFolder = GetSetupString(setting::DownloadFolder.key, DefaultDownloadFolder());
    m_nReferDepth = static_cast<std::uint16_t>(GetSetupInt(setting::ReferDepth));
    GetSetupInt(setting::IsDebug);
    return true;
}

void CVandorDoc::OnSiteDownload() {
    // m_bRunning is not cleared here when the workers run out of work, so the first call after a
    // drained download stops it and the next one starts it again.
    if (m_bRunning)
        Stop();
    else
        Start();
}

void CVandorDoc::ReadStartSettings(std::vector<std::string>& problems) {
    m_DownloadFolder = ReadDownloadFolder();

    // A value outside its range is replaced by its default for this run and reported; the
    // file keeps it.
    const auto read = [&](const IntSetting& row) {
        std::string problem;
        const int value = GetSetupIntInRange(row, problem);
        if (!problem.empty()) problems.push_back(std::move(problem));
        return value;
    };
    // Without a worker nothing would ever be fetched: 0 means one worker, above 16 means 16.
    m_nThreads = std::clamp(read(setting::NumberOfTreads), 1, kMaxWorkers);
    WorkerCount = m_nThreads;
    m_bEverStarted = true;
    m_nInternetArea = read(setting::InternetArea);
    m_nFileTypesArea = read(setting::FileTypesArea);
    m_nReferDepth = static_cast<std::uint16_t>(read(setting::ReferDepth));
    SessionTimeOut = read(setting::TimeOut);
    SessionDelay = read(setting::Delay);
    SessionRetries = read(setting::RetryNumder);
    m_nCodePage = read(setting::CodePage);
    m_Limits = DownloadLimits{
        .transferTimeOut = read(setting::TransferTimeOut),
        .maxFileKB = read(setting::MaxFileKB),
        .maxElements = read(setting::MaxElements),
        .minBytesPerSecond = read(setting::MinBytesPerSecond),
        .maxPathSegments = read(setting::MaxPathSegments),
        .maxSegmentRepeats = read(setting::MaxSegmentRepeats),
        .followStyleSheets = read(setting::FollowStyleSheets) != 0,
        .compression = read(setting::Compression) != 0,
    };
    m_nPageRequisites = read(setting::PageRequisites);
    m_nKeepQueries = read(setting::KeepQueries);
    m_policy.followRobots = read(setting::FollowRobots) != 0;
    m_policy.retries = SessionRetries.load();
    m_policy.maxRetryWaitSeconds = read(setting::MaxRetryWaitSeconds);
    m_policy.pacing.Reset(read(setting::MaxPerServer));
    m_policy.rate.Reset(static_cast<std::uint64_t>(read(setting::MaxKBPerSecond)) * 1024);
    m_policy.rules = RulesOf(GetSetupText(setting::Rules.key, ""), problems);
    m_policy.robots.Clear();
    m_capBytes = static_cast<std::int64_t>(read(setting::MaxSiteMB)) * 1024 * 1024;
    m_capMinutes = read(setting::MaxMinutes);
    PrepareSession(problems);
    m_renderWanted = RenderSettings{
        .mode = read(setting::RenderScripts),
        .pages = read(setting::RenderPages),
        .seconds = read(setting::RenderSeconds),
        .withoutSandbox = read(setting::RenderWithoutSandbox) == 1,
    };

    m_AreaPrefix = AreaBaseOf(m_nInternetArea, m_frame.AddressText());
}

void CVandorDoc::PrepareStart() {
    m_startedThisRun.clear();
    ReapFinishedWorkers();
    m_frame.SavePane(0);

    PartFiles::StartRun();
    std::vector<std::string> problems;
    ReadStartSettings(problems);
    for (const std::string& problem : problems) m_frame.ShowMessage(problem);
    PrepareRenderer(m_renderWanted);
    m_startedAt = CurrentClock().Monotonic();

    IndexPageCounter = 1;
}

void CVandorDoc::PrepareSession(std::vector<std::string>& problems) {
    if (const std::string file = GetSetupString(setting::CookieFile.key, ""); !file.empty()) {
        if (const std::string error = LoadCookieFile(m_download.Cookies(), file); !error.empty())
            problems.push_back(error);
    }
    std::vector<std::string> headers;
    for (std::string& line : SplitHeaderSetting(GetSetupText(setting::ExtraHeaders.key, ""))) {
        if (std::string problem = ExtraHeaderProblem(line); !problem.empty())
            problems.push_back(std::move(problem));
        else
            headers.push_back(std::move(line));
    }
    m_download.SetExtraHeaders(std::move(headers));

    // A password typed into the address is used, but never stored with the document, shown in
    // the status texts or written into a local path: the address goes on without it.
    if (const auto info = TakeUserInfo(m_frame.AddressText())) {
        m_frame.SetAddressText(info->address);
        ServerCredentials credentials;
        if (info->hasPassword && !m_download.HasCredentials() &&
            HttpServerOf(info->address, credentials.host, credentials.port)) {
            credentials.user = info->user;
            credentials.password = info->password;
            m_download.SetCredentials(std::move(credentials));
        }
    }
}

std::string CVandorDoc::CapReached() const {
    if (m_capBytes > 0 && m_frame.Counters().m_nBytes.load() >= m_capBytes)
        return std::to_string(m_capBytes / (1024 * 1024)) + " MB reached";
    if (m_capMinutes > 0 &&
        CurrentClock().Monotonic() - m_startedAt >= std::chrono::minutes(m_capMinutes))
        return std::to_string(m_capMinutes) + " minutes reached";
    return {};
}

std::vector<std::string> CVandorDoc::Explain(const std::string& address) {
    std::vector<std::string> problems;
    ReadStartSettings(problems);
    MyParser parser;
    FillParser(parser, 0);
    std::vector<std::string> lines = ExplainAddress(parser, m_frame.AddressText(), address, true);
    lines.insert(lines.begin(), problems.begin(), problems.end());
    return lines;
}

std::size_t CVandorDoc::RetryNeedingPassword() {
    std::size_t reopened = 0;
    {
        std::lock_guard lock(ElementLock);
        reopened = m_ElemList.Reopen(FetchFailure::Password);
    }
    if (reopened > 0) WorkSignal::Notify();
    return reopened;
}

void CVandorDoc::PrepareRenderer(const RenderSettings& wanted) {
    m_renderer.reset();
    m_renderMessageTold = false;
    m_renderRefusal.clear();
    m_nRenderMode = 0;
    if (wanted.mode == 0) return;
    // As root the browser engine cannot confine a page's scripts: the user has to want that.
    const bool root = ::geteuid() == 0;
    if (root && !wanted.withoutSandbox) {
        m_renderRefusal =
            "Rendering refused: as root the browser engine's sandbox cannot run. Set "
            "\"RenderWithoutSandbox\" to 1 to render without it (unsafe: the pages' scripts "
            "then run unconfined). The copy goes on without rendering.";
        m_frame.ShowMessage(m_renderRefusal);
        return;
    }
    RenderClient::Options options;
    options.program = FindRenderProgram();
    if (options.program.empty()) {
        m_renderRefusal =
            "Rendering refused: trawlix-render was not found beside the program. The copy "
            "goes on without rendering.";
        m_frame.ShowMessage(m_renderRefusal);
        return;
    }
    options.args.push_back("--pages=" + std::to_string(wanted.pages));
    if (root) options.args.push_back("--without-sandbox");
    options.workingFolder = m_DownloadFolder;
    options.pages = wanted.pages;
    options.seconds = wanted.seconds;
    // The renderer's requests carry the download's header lines and cookies as the workers' do.
    options.headers = m_download.ExtraHeaders();
    options.cookies = [cookies = &m_download.Cookies()] { return cookies->ToNetscape(); };
    m_renderer = std::make_shared<RenderClient>(std::move(options));
    m_nRenderMode = wanted.mode;
}

int CVandorDoc::RenderingPages() const {
    return m_renderer ? m_renderer->Rendering() : 0;
}

std::string CVandorDoc::TakeRenderMessage() {
    if (!m_renderer || m_renderMessageTold) return {};
    std::string message = m_renderer->StopMessage();
    if (!message.empty()) m_renderMessageTold = true;
    return message;
}

std::string CVandorDoc::RenderStopMessage() const {
    return m_renderer ? m_renderer->StopMessage() : m_renderRefusal;
}

void CVandorDoc::StartWorkerAt(int index, std::chrono::milliseconds startDelay) {
    if (index == 0) {
        m_StartAddress = m_frame.AddressText();
        m_Running = 1;
        DownloadRunning = 1;
        StartWorker(m_ElemList.size() >= 2 ? std::string() : m_StartAddress, 0, startDelay);
    } else {
        StartWorker("", index, startDelay);
    }
}

void CVandorDoc::MarkStarted() {
    if (m_bRunning == 0) ++RunningDocuments;
    m_bModified = true;
    m_bRunning = 1;
    // Like the seconds, the bytes of the speed are those of this start.
    m_frame.Counters().m_nBytes = 0;
    StatsTicker::StartDownload();
    m_Stats.Restart();
    m_frame.StartStatsTimer();
}

void CVandorDoc::Start() {
    PrepareStart();
    // Each worker waits its turn on its own thread, so the caller is not held.
    for (int i = 0; i < m_nThreads; ++i) StartWorkerAt(i, kStartSpacing * i);
    MarkStarted();
}

std::string CVandorDoc::ReadDownloadFolder() {
    std::string folder = GetSetupString(setting::DownloadFolder.key, DefaultDownloadFolder());
    // An empty setting would otherwise put every site into the file system's root.
    if (folder.empty()) folder = DefaultDownloadFolder();
    // The document records full local paths: a relative folder would tie them to the
    // directory the download happened to start in.
    if (folder.front() != '/') {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
        if (!error) folder = absolute.string();
    }
    if (folder.back() != '/') folder += '/';
    return folder;
}

void CVandorDoc::Stop() {
    m_Running = 0;
    // Each finishes its element and leaves, also when a restart sets the run flag again
    // meanwhile: the restart's worker of the same index waits for it.
    for (auto& worker : m_workers) worker->RequestStop();
    if (m_bRunning != 0 && --RunningDocuments == 0) DownloadRunning = 0;
    WorkSignal::Notify();
    m_frame.RestorePane(0);
    m_bRunning = 0;
    m_frame.StopStatsTimer();
}

void CVandorDoc::Abandon() {
    if (m_bRunning) Stop();
    m_bAbandon = true;
    if (m_renderer) m_renderer->Cancel();
    WorkSignal::Notify();
}

void CVandorDoc::StartWorker(const std::string& startAddress, int index,
                             std::chrono::milliseconds startDelay) {
    auto worker = std::make_unique<OneThread>();
    worker->m_pElements = &m_ElemList;
    worker->m_Folder = m_DownloadFolder;
    worker->m_StartUrl = startAddress;
    worker->m_StartDelay = startDelay;
    worker->m_pRunning = &m_Running;
    // The worker of this index of an earlier start may still finish its element.
    for (const auto& earlier : m_workers)
        if (earlier->m_Parser.m_Index == index && !earlier->Finished())
            worker->m_pPredecessorDone = earlier->FinishedFlag();
    FillParser(worker->m_Parser, index);
    try {
        worker->Start();
    } catch (const std::system_error&) {
        m_frame.ShowMessage("Thread not created by CreateThread");
        return;
    }
    m_startedThisRun.push_back(worker.get());
    m_workers.push_back(std::move(worker));
}

void CVandorDoc::FillParser(MyParser& parser, int index) {
    parser.m_pList = &m_ElemList;
    parser.m_Index = index;
    parser.m_Area = m_nInternetArea;
    parser.m_AreaBase = m_AreaPrefix;
    parser.m_FileTypes = m_nFileTypesArea;
    parser.m_Limits = m_Limits;
    parser.m_PageRequisites = m_nPageRequisites;
    parser.m_KeepQueries = m_nKeepQueries;
    parser.m_MaxDepth = m_nReferDepth;
    parser.m_CodePage = m_nCodePage;
    parser.m_pActivity = &m_Activity;
    TransferCounters& counters = m_frame.Counters();
    parser.m_pFound = &counters.m_nFound;
    parser.m_pFetched = &counters.m_nFetched;
    parser.m_pBytes = &counters.m_nBytes;
    parser.m_pRenderFound = &counters.m_nRenderFound;
    parser.m_pRenderer = m_renderer;
    parser.m_RenderMode = m_nRenderMode;
    parser.m_pTree = m_tree;
    parser.m_pProgress = m_progress;
    parser.m_pStatus = m_status;
    parser.m_pAbandon = &m_bAbandon;
    parser.m_pDownload = &m_download;
    parser.m_pPolicy = &m_policy;
}

bool CVandorDoc::CanCloseFrame() {
    if (m_bRunning) Stop();
    return true;
}

void CVandorDoc::ShowPage(const std::string& text) {
    for (PageView* view : m_views) view->NavigateTo(text, true);
}

void CVandorDoc::AddView(PageView* view) {
    m_views.push_back(view);
}

void CVandorDoc::RemoveView(PageView* view) {
    std::erase(m_views, view);
}

std::string CVandorDoc::SaveTo(const std::string& path) {
    const std::string bytes = SerializeSite(m_StartAddress, m_ElemList);
    if (const std::error_code error = WriteFileAtomically(path, bytes))
        return WriteFailureMessage(error, path);
    // Written after the document: whichever of the two a failure leaves old, the side file
    // no longer matches the document's bytes and is not trusted.
    if (std::string error = WriteValidatorsFile(path, bytes, m_ElemList); !error.empty())
        return error;
    const std::string cookies = CookieFileBeside(path);
    m_bModified = false;
    if (m_download.Cookies().Count() == 0) {
        // No session to go on with: a file left from an earlier save would revive an old one.
        std::error_code ignored;
        std::filesystem::remove(cookies, ignored);
        return {};
    }
    return SaveCookieFile(m_download.Cookies(), cookies);
}

bool CVandorDoc::IsModified() {
    if (!m_bModified) return false;
    std::lock_guard lock(ElementLock);
    return !m_ElemList.empty();
}

std::string CVandorDoc::OpenFrom(const std::string& path) {
    TransferCounters& counters = m_frame.Counters();
    counters.Reset();
    m_ElemList.Clear();
    SiteFileCounts read;
    std::string startAddress;
    std::string bytes;
    if (const std::error_code error = ReadWholeFile(path, bytes))
        return ReadFailureMessage(error, path);
    std::string error = ParseSite(bytes, path, startAddress, m_ElemList, read);
    if (!error.empty()) return error;
    // Without its validators a document still opens: its copies are checked by their dates.
    if (const std::string problem = ReadValidatorsFile(path, bytes, m_ElemList); !problem.empty())
        m_frame.ShowMessage(problem);
    m_StartAddress = startAddress;
    m_bModified = false;
    m_frame.SetAddressText(m_StartAddress);
    if (const std::string cookies = CookieFileBeside(path); std::filesystem::exists(cookies)) {
        if (std::string problem = LoadCookieFile(m_download.Cookies(), cookies); !problem.empty())
            m_frame.ShowMessage(problem);
    }
    counters.m_nFound = read.found;
    counters.m_nFetched = read.fetched;
    // The received counter counts bytes that came over the network; the stored copies'
    // sizes are no such bytes, and counted as received they made the speed a fantasy.
    counters.m_nBytes = 0;
    return {};
}

bool CVandorDoc::IsDrained() {
    // A worker still waiting for its turn has taken nothing; one that has begun counts until
    // it has looked at the list once. Worker 0 begins without a wait.
    for (const OneThread* worker : m_startedThisRun)
        if (!worker->Finished() && !worker->AwaitingTurn() && worker->Walks() == 0) return false;
    {
        std::lock_guard lock(ElementLock);
        // Whether a worker is busy is asked of the workers, not of m_bInWork: the second of
        // two elements with one address keeps m_bInWork set for ever, because the marks
        // after its fetch go to the first.
        for (const auto& worker : m_workers)
            if (worker->HoldsElement()) return false;
        if (m_ElemList.HasOpen()) return false;
    }
    for (int i = 0; i < std::min<int>(m_nThreads, kMaxWorkers); ++i)
        if (m_Activity[i] != 0) return false;
    return true;
}

bool CVandorDoc::NothingLeftToDo() {
    std::lock_guard lock(ElementLock);
    for (const auto& worker : m_workers)
        if (worker->HoldsElement()) return false;
    return !m_ElemList.empty() && !m_ElemList.HasOpen();
}

void CVandorDoc::ReopenForUpdate() {
    std::lock_guard lock(ElementLock);
    m_ElemList.ReopenAll();
}

DownloadOutcome CVandorDoc::CountOutcome() {
    std::lock_guard lock(ElementLock);
    return ::CountOutcome(m_ElemList);
}

std::string CVandorDoc::StartFailure() {
    std::lock_guard lock(ElementLock);
    return StartFailureText(m_ElemList, m_DownloadFolder);
}

void CVandorDoc::RemoveEmptyFolders() {
    namespace fs = std::filesystem;
    fs::path root = fs::path(m_DownloadFolder).lexically_normal();
    if (!root.has_filename()) root = root.parent_path();
    // Under the lock that directory creation takes, so no worker makes a folder meanwhile.
    std::lock_guard lock(ElementLock);
    for (const auto& worker : m_workers)
        if (worker->HoldsElement()) return;
    for (const auto& element : m_ElemList) {
        if (element->m_bDone == 0 || element->m_bLoaded != 0) continue;
        const std::string directory = MirrorDirectory(NormalizeUrl(element->m_Url));
        if (directory.empty()) continue;
        fs::path folder = fs::path(m_DownloadFolder + directory).lexically_normal();
        if (!folder.has_filename()) folder = folder.parent_path();
        // Only folders below the download folder, and only empty ones: remove() refuses others.
        while (folder != root && folder.parent_path() != folder &&
               folder.string().starts_with(root.string())) {
            std::error_code error;
            if (!fs::remove(folder, error) || error) break;
            folder = folder.parent_path();
        }
    }
}

// Also counts workers left over from earlier runs, since they stay in m_workers until they are
// reaped.
int CVandorDoc::LiveWorkers() const {
    return static_cast<int>(std::count_if(m_workers.begin(), m_workers.end(),
                                          [](const auto& worker) { return !worker->Finished(); }));
}

int CVandorDoc::WorkersInElement() const {
    return static_cast<int>(std::count_if(
        m_workers.begin(), m_workers.end(),
        [](const auto& worker) { return !worker->Finished() && worker->HoldsElement(); }));
}

// Asks nobody to stop, so without a stop it blocks for as long as a worker keeps looping. Joined
// workers stay in m_workers and may be joined again later, so Join must accept a repeated call.
void CVandorDoc::WaitForWorkers() {
    for (auto& worker : m_workers) worker->Join();
}

void CVandorDoc::StopAndWaitForWorkers() {
    // A stopped document's workers still loop while another document's start has set
    // DownloadRunning again; without their own stop they would never be joined.
    for (auto& worker : m_workers) worker->RequestStop();
    // Comes after all the requests, so that one wake-up is enough for every idle worker to find
    // its own stop set.
    WorkSignal::Notify();
    WaitForWorkers();
}

// Workers still in their loop are kept, since freeing one would pull the object from under its
// thread.
void CVandorDoc::ReapFinishedWorkers() {
    std::erase_if(m_workers, [](const std::unique_ptr<OneThread>& worker) {
        if (!worker->Finished()) return false;
        worker->Join();
        return true;
    });
}
