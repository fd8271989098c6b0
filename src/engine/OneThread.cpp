// SPDX-License-Identifier: MIT
#include "engine/OneThread.h"

#include <algorithm>
#include <memory>

#include "engine/Clock.h"
#include "engine/DownloadPolicy.h"
#include "engine/ElemList.h"
#include "engine/Globals.h"
#include "engine/HttpDate.h"
#include "engine/StyleSheetScanner.h"
#include "engine/UrlUtils.h"
#include "engine/WorkSignal.h"

namespace {

// The server's own Last-Modified when the copy has one: a server that compares the date exactly
// answers 304 only to its own date, never to the time the copy was stored.
std::string RecheckLine(const sElemList& element) {
    std::int64_t parsed = 0;
    if (!element.m_LastModified.empty() && ParseHttpDate(element.m_LastModified, parsed))
        return "If-Modified-Since: " + element.m_LastModified;
    return FormatIfModifiedSince(element.m_Time);
}

// What the run found of an element it took, from the outcome of its fetch.
ElementChange ChangeOf(bool recheck, bool fetched, const MyParser& parser) {
    if (fetched) return recheck ? ElementChange::Changed : ElementChange::New;
    if (!recheck) return ElementChange::Failed;
    if (parser.m_RequestResult == 404 || parser.m_RequestResult == 410) return ElementChange::Gone;
    return parser.m_Failure == FetchFailure::None ? ElementChange::Unchanged
                                                  : ElementChange::Failed;
}

}  // namespace

// A std::thread destroyed while joinable ends the program. This waits for the loop to end but does
// not ask it to.
OneThread::~OneThread() {
    Join();
}

void OneThread::Start() {
    m_thread = std::thread([this] { InitInstance(); });
}

void OneThread::Join() {
    // False before Start and after an earlier Join, so a repeated call does nothing.
    if (m_thread.joinable()) m_thread.join();
}

namespace {

// Waits are cut in slices, so that a stop or an abandon during them is seen at once.
constexpr std::chrono::milliseconds kWaitSlice(10);

}  // namespace

bool OneThread::KeepGoing() const {
    return m_pRunning->load() != 0 && !m_stop.load() && !m_Parser.Abandoned();
}

int OneThread::InitInstance() {
    WaitForPredecessor();
    {
        std::lock_guard lock(ElementLock);
        ++LiveWorkerCount;
    }
    m_Parser.OpenSession();
    WaitStartDelay();
    m_turnCame = true;
    while (KeepGoing()) ProcessNext();
    MovePlace("");
    {
        std::lock_guard lock(ElementLock);
        --LiveWorkerCount;
    }
    m_finished->store(true);
    WorkSignal::Notify();  // a successor may wait for this index
    return 0;
}

void OneThread::WaitForPredecessor() {
    if (!m_pPredecessorDone) return;
    for (;;) {
        // The generation first: a finish after the test has changed it, so no wake-up is lost.
        const std::uint64_t generation = WorkSignal::Generation();
        if (m_pPredecessorDone->load() || !KeepGoing()) break;
        WorkSignal::WaitAfter(generation, std::chrono::milliseconds(500));
    }
    m_pPredecessorDone.reset();
}

void OneThread::WaitStartDelay() {
    for (std::chrono::milliseconds waited(0); waited < m_StartDelay; waited += kWaitSlice) {
        if (!KeepGoing()) return;
        CurrentClock().SleepFor(std::min(kWaitSlice, m_StartDelay - waited));
    }
}

sElemList* OneThread::Take(std::string& server) {
    DownloadPolicy* policy = m_Parser.m_pPolicy;
    if (!policy) return m_pElements->TakeNext();
    // Elements of a server that backs off, or whose places are all taken, wait for a later
    // walk; a worker takes another server's element meanwhile, or none.
    constexpr std::size_t kLookAhead = 4096;
    sElemList* taken = m_pElements->TakeNextIf(
        [&](const sElemList& element) {
            server = ServerKey(element.m_Url);
            return server.empty() || policy->pacing.MayTake(server, m_heldServer);
        },
        kLookAhead);
    if (!taken) {
        server.clear();
    } else if (policy->pacing.MaxPerServer() > 0 && !server.empty() && server != m_heldServer) {
        // Entered under ElementLock, before another worker's walk can see the place free.
        policy->pacing.Enter(server);
    }
    return taken;
}

void OneThread::MovePlace(const std::string& server) {
    DownloadPolicy* policy = m_Parser.m_pPolicy;
    if (!policy || policy->pacing.MaxPerServer() == 0 || server == m_heldServer) return;
    if (!m_heldServer.empty()) {
        // The place is given back only once the connection to that server is closed, so
        // the server never sees more connections than the cap.
        m_Parser.DropHttpConnection();
        policy->pacing.Leave(m_heldServer);
    }
    m_heldServer = server;
}

void OneThread::ProcessNext() {
    std::string address;
    std::string server;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(ElementLock);
        generation = WorkSignal::Generation();
        if (m_pElements->empty() && !m_StartUrl.empty()) {
            auto start = std::make_unique<sElemList>();
            start->m_Url = m_StartUrl;
            m_pElements->AddHead(std::move(start));
        }
        if (sElemList* element = Take(server)) {
            m_holding = true;
            address = element->m_Url;
            if (element->m_bLoaded) {
                m_Parser.m_IfModified = RecheckLine(*element);
                m_Parser.m_IfNoneMatch =
                    element->m_ETag.empty() ? std::string() : "If-None-Match: " + element->m_ETag;
                m_Parser.m_ElemTime = element->m_Time;
            } else {
                m_Parser.m_IfModified.clear();
                m_Parser.m_IfNoneMatch.clear();
            }
            m_Parser.m_Depth = element->m_nDepth;
        }
        ++m_walks;
    }
    MovePlace(server);
    if (address.empty()) {
        // Look again at most 500 ms later, or as soon as an element is appended.
        WorkSignal::WaitAfter(generation, std::chrono::milliseconds(500));
        return;
    }

    const std::string normalized = NormalizeUrl(address);
    // Listed references passed robots.txt already; the start address and the elements of an
    // opened document are asked here.
    if (!m_Parser.RobotsAllow(normalized, nullptr)) {
        std::lock_guard lock(ElementLock);
        m_holding = false;
        if (sElemList* element = m_pElements->Find(address)) {
            element->m_bInWork = 0;
            element->m_bDone = 1;
            element->m_nFailure = m_Parser.m_RobotsRefusal;
        }
        return;
    }
    std::string localPath;
    const bool fetched = m_Parser.FetchElement(normalized, m_Folder, localPath) == 1;
    if (m_Parser.Abandoned()) {
        // The document is going away: a cut transfer is neither scanned nor marked, so the
        // element stays as it was before it was taken.
        std::lock_guard lock(ElementLock);
        m_holding = false;
        if (sElemList* element = m_pElements->Find(address)) element->m_bInWork = 0;
        return;
    }
    m_Parser.m_RenderOutcome = RenderOutcome::None;
    // The references in a cut page are real ones: its kept part is scanned as well, though
    // the page itself stays unstored and is fetched again by the next run.
    if (fetched || m_Parser.m_PartialKept) {
        // A minified page may leave out every tag IsHtmlFile looks for; the server's word
        // that it is a page is enough.
        const std::string& type = m_Parser.m_ContentType;
        const bool html =
            type == "text/html" || type == "application/xhtml+xml" || IsHtmlFile(localPath) != 0;
        const bool styles = m_Parser.m_Limits.followStyleSheets || m_Parser.m_PageRequisites != 0;
        if (html && styles) {
            m_Parser.ParsePageWithStyles(normalized, m_Folder, localPath);
        } else if (html || type == "image/svg+xml") {
            // An SVG picture names its own pictures and styles with the same attributes.
            m_Parser.ParseFile(normalized, m_Folder, localPath);
        }
        if (styles && IsStyleSheetFile(localPath, m_Parser.m_ContentType))
            m_Parser.ParseStyles(normalized, localPath, true);
        // Only a page stored whole, after its own references: what rendering finds beyond
        // them is what only the scripts name.
        if (html && fetched && m_Parser.m_pRenderer)
            m_Parser.RenderStored(normalized, m_Folder, localPath);
    }

    const bool recheck = !m_Parser.m_IfModified.empty();
    const std::uint64_t hash = ElemList::Hash(address);
    std::lock_guard lock(ElementLock);
    m_holding = false;
    sElemList* element = m_pElements->Find(address, hash);
    if (!element) return;
    element->m_bInWork = 0;
    element->m_bDone = 1;
    element->m_nFailure = fetched ? FetchFailure::None : m_Parser.m_Failure;
    element->m_nResult = fetched ? 0 : m_Parser.m_RequestResult;
    // A first fetch records its copy in the element of the address fetched, which is marked
    // there; an element that stored nothing of its own is no part of the report. A copy stored
    // earlier in this run stays new when it is checked again.
    const ElementChange change = ChangeOf(recheck, fetched, m_Parser);
    if ((recheck || !fetched) && element->m_nChange != ElementChange::New)
        element->m_nChange = change;
    if (fetched) {
        element->m_bLoaded = 1;
        element->m_nRender = m_Parser.m_RenderOutcome;
        if (recheck && m_Parser.m_Modified != 0) {
            element->m_Time = CurrentClock().Now();
            // A changed copy was stored again: keep the document's record of it true.
            element->m_LocalPath = localPath;
            element->m_nSize = ClampedSize(m_Parser.m_StoredSize);
            element->m_ETag = m_Parser.m_ETag;
            element->m_LastModified = m_Parser.m_LastModified;
        }
    } else if (recheck && m_Parser.m_Failure != FetchFailure::Network &&
               m_Parser.m_Failure != FetchFailure::LocalDisk) {
        // Only an answer checks a copy. A check that never got one, or whose new body broke
        // off, keeps the old time, so that the next run asks again instead of taking the
        // stale copy for current.
        element->m_Time = CurrentClock().Now();
    }
}
