// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/DownloadLimits.h"
#include "engine/ElemList.h"
#include "engine/Globals.h"
#include "engine/RobotsCache.h"
#include "engine/TransferOutcome.h"

class DownloadEvents;
class DownloadSession;
struct DownloadPolicy;
struct UrlPartViews;
struct UrlParts;
class MySession;
class HttpConnection;
class HttpFile;
class FtpConnection;
class RenderClient;

// The per-worker engine object: settings copies, counters and list pointers filled by
// download control, the parse buffer of the reference scanner, and the worker's internet
// session with its connections. One per worker, used only on that worker's thread.
class MyParser {
  public:
    static constexpr int kBufferSize = 16384;  // text bytes the parse buffer holds
    static constexpr int kRefillMark = 8192;   // the buffer is topped up at or below this
    static constexpr int kReadBlock = 4095;    // bytes per read of a transfer

    MyParser();
    virtual ~MyParser();
    MyParser(const MyParser&) = delete;
    MyParser& operator=(const MyParser&) = delete;

    // Fetch one address into the local tree: 1 fetched (first fetch: the whole body was
    // stored; re-check: it was modified and stored whole again), -1 otherwise, with the reason
    // in m_Failure.
    virtual std::int16_t FetchElement(const std::string& address, const std::string& folder,
                                      std::string& localPath);
    // Creates the worker's session: 1 when it exists, 0 when creating it failed.
    virtual int OpenSession();
    // Reference attributes of one tag: 1 with the first value in value (every further one has
    // already gone to AddLink), 0 when the tag holds none.
    virtual int FindTagLink(const std::string& tag, std::string& value, const std::string& page,
                            const std::string& folder, const std::string& localPath);
    // Next tag with a reference: 1 with its first value, 0 when the file is exhausted.
    virtual int NextTagLink(std::string& value, const std::string& page, const std::string& folder,
                            const std::string& localPath);

    // Reference scanner.
    int ParseFile(const std::string& page, const std::string& folder, const std::string& localPath);
    // The references of a stored style sheet (styleSheet true) or of the style inside an HTML
    // page go to AddLink as the scanner's do: -1 when the file cannot be read, else 0.
    int ParseStyles(const std::string& page, const std::string& localPath, bool styleSheet);
    // ParseFile and then ParseStyles of a page, with one read of the file.
    int ParsePageWithStyles(const std::string& page, const std::string& folder,
                            const std::string& localPath);
    void ScanOpenedFile(const std::string& page, const std::string& folder,
                        const std::string& localPath);
    void ScanStyles(const std::string& page, const std::string& text, bool styleSheet);
    void AddLink(const std::string& page, const std::string& value, const std::string& folder,
                 const std::string& localPath);
    // AddLink for a reference that is, or is not, something the page needs to be displayed:
    // with m_PageRequisites such a reference is taken whatever the kinds of files, and also
    // outside the area on the start server (or, in area 2, past the depth).
    void AddLink(const std::string& page, const std::string& value, bool requisite);
    // AddLink for an address whose hash route ("#/about") makes it a page of its own: the tests
    // are those of the document, and the element keeps the route.
    void AddLink(const std::string& page, const std::string& value, bool requisite,
                 std::string_view route);
    // Appends the references AddLink collected during ParseFile that are not listed yet;
    // returns how many were appended.
    std::size_t AppendCollected();
    // Has the stored page at localPath rendered from its live address: what the page asked
    // for and linked to goes through AddLink as a scanned reference does, and with mode 2 the
    // rendered document replaces the stored copy. Blocks while the page renders.
    void RenderStored(const std::string& page, const std::string& folder,
                      const std::string& localPath);
    int IsWantedType(const std::string& file, const std::string& directory) const;
    // Whether a reference found on a page at m_Depth is listed by the area, kinds of files,
    // depth, trap guards and rules (robots.txt aside); depth receives the depth it would get.
    // explain, when given, receives a line per test.
    bool Decide(std::string_view address, std::string_view combined, const UrlPartViews& parts,
                bool requisite, std::uint16_t& depth, std::vector<std::string>* explain) const;
    // Whether robots.txt lets the address be fetched; fetches the server's file once per
    // download. True without a policy, with "FollowRobots" 0 and for schemes other than
    // http and https. A refused address is noted for the summary. explain, when given,
    // receives a line saying why.
    bool RobotsAllow(const std::string& address, std::vector<std::string>* explain);
    // Asks server (as GetHttpConnection names it) for /robots.txt on a connection of its own.
    RobotsCache::Answer FetchRobots(const std::string& server);
    // The server name GetHttpConnection takes for an address cut into parts: host[:port], and
    // "https://" before it for a secure address; "" when the address names no host.
    static std::string ConnectionServer(const UrlParts& parts);
    // The address's decision as --why prints it: one line per test, then the verdict. Without
    // askRobots robots.txt is not fetched: its line says when it would be asked.
    std::vector<std::string> Explain(const std::string& address, bool isStart,
                                     bool askRobots = true);
    static int IsInList(const ElemList& list, const std::string& address);
    int OpenParseFile(const std::string& path);
    // The scan reads from file, which it closes, from the start of an empty buffer.
    void UseParseFile(std::FILE* file);
    int FillBuffer();
    void CloseParseFile();

    // A <meta name="robots"> tag whose content says nofollow (or none).
    static bool IsNoFollowMeta(std::string_view tag);
    // An X-Robots-Tag value that says nofollow (or none), for every crawler or for ours.
    static bool HeaderSaysNoFollow(std::string_view robotsTag);

    // HTTP retrieval.
    TransferOutcome HttpGet(const std::string& address, const std::string& localPath);
    int HttpRequest(const std::string& server, const std::string& object);
    // HttpRequest in the server's turn, asked again after 429 and 503 as the policy says.
    int RequestPaced(const std::string& server, const std::string& object,
                     const std::string& serverKey);
    int HttpReconnect(const std::string& server, const std::string& object);
    int CloseAll();
    // Closes the HTTP request and connection, keeping the session.
    void DropHttpConnection();

    // FTP retrieval.
    TransferOutcome FtpGet(const std::string& address, const std::string& localPath);
    // fileSize, when given, receives the size the look-up found for a file (not a directory).
    int FtpProbe(const std::string& address, std::optional<std::uint64_t>* fileSize = nullptr);

    // Records a stored copy: 1 when an element with the address was updated, 0 when a new one
    // was appended. A size beyond the 32 bits an element records is recorded as the largest.
    int RecordElement(ElemList& list, const std::string& address, const std::string& localPath,
                      std::int64_t size);

    int m_CodePage = 0;  // 0 none, 1 windows-1251, 2 KOI-8
    int m_Index = 0;     // worker index, 0 to 15
    // Shared counters of the front end, increased in single indivisible steps.
    std::atomic<std::int64_t>* m_pBytes = nullptr;
    std::atomic<int>* m_pFetched = nullptr;
    std::atomic<int>* m_pFound = nullptr;
    std::atomic<int>* m_pRenderFound = nullptr;  // of them, found only by rendering
    ElemList* m_pList = nullptr;
    ActivityTable* m_pActivity = &ThreadActivity;  // the cell at m_Index is this worker's
    DownloadEvents* m_pTree = nullptr;             // receives ElementFetched
    DownloadEvents* m_pProgress = nullptr;         // receives the thread events; null: none sent
    DownloadEvents* m_pStatus = nullptr;           // receives the session status texts
    // Set by the document when it goes away: transfers in flight are cut and nothing is
    // tried again. Null: the work is never abandoned.
    const std::atomic<bool>* m_pAbandon = nullptr;
    bool Abandoned() const { return m_pAbandon != nullptr && m_pAbandon->load(); }
    // Cookies, credentials and extra header lines of the download; null: none.
    const DownloadSession* m_pDownload = nullptr;
    int m_Area = 0;  // 0 this address and below, 1 this server, 2 all references
    std::string m_AreaBase;
    std::uint16_t m_MaxDepth = 0;
    std::uint16_t m_Depth = 0;
    int m_FileTypes = 0;      // 0 text only, 1 text and graphics, 2 all files
    DownloadLimits m_Limits;  // the download's, copied in before the worker starts
    // "PageRequisites": what stored pages need to display is fetched; the kinds-of-files
    // tables know the formats a browser shows. 0 keeps the tables and the area strict.
    int m_PageRequisites = 0;
    // "KeepQueries": a reference keeps its query and is an element of its own.
    int m_KeepQueries = 0;
    std::string m_IfModified;  // If-Modified-Since line of the current element, "" first fetch
    std::int64_t m_ElemTime = 0;
    // If-None-Match line of the current element (its stored ETag), "" when it has none.
    std::string m_IfNoneMatch;
    int m_Modified = 0;
    FetchFailure m_Failure = FetchFailure::None;  // why the last FetchElement stored nothing
    std::int64_t m_StoredSize = 0;                // bytes the last FetchElement stored
    bool m_PartialKept = false;  // it kept a cut body under the element's name (not stored)
    std::string m_ContentType;   // media type of the last HTTP answer stored, lower case
    // ETag and Last-Modified of that answer as the server sent them ("" none, and for FTP).
    std::string m_ETag;
    std::string m_LastModified;
    int m_RequestResult = 0;  // the last FetchElement's request result (TransferOutcome)
    // The last page asked for its references not to be followed (X-Robots-Tag or meta).
    bool m_NoFollow = false;
    DownloadPolicy* m_pPolicy = nullptr;  // null: no robots.txt, back-off, caps or rules
    // How an element RobotsAllow refused counts: left on purpose, or failed with its server.
    FetchFailure m_RobotsRefusal = FetchFailure::Left;
    // The download's renderer, shared by its workers; null when pages are not rendered.
    std::shared_ptr<RenderClient> m_pRenderer;
    int m_RenderMode = 0;  // "RenderScripts"
    // How RenderStored took the page; the worker resets it before each element.
    RenderOutcome m_RenderOutcome = RenderOutcome::None;

    char m_Buffer[kBufferSize + 8];
    int m_Fill = 0;
    int m_Start = 0;                   // text before it in m_Buffer is already scanned
    bool m_TagFirstRequisite = false;  // of the value FindTagLink returned last
    std::FILE* m_ParseFile = nullptr;
    std::string m_PageText;  // a page or style sheet read whole; its room is kept between files
    // References accepted by AddLink but not yet appended: ParseFile and ParseStyles collect
    // a file's references and append them together, in the order found.
    static constexpr std::size_t kCollectedLinks = 512;
    bool m_CollectLinks = false;
    bool m_ScriptLinks = false;  // the references AddLink takes are a rendered page's
    std::vector<std::unique_ptr<sElemList>> m_Collected;
    std::vector<std::uint64_t> m_CollectedHashes;  // ElemList::Hash of each address
    std::size_t m_AppendedTotal = 0;               // by every AppendCollected of the worker

    HttpFile* m_pFile = nullptr;
    MySession* m_pSession = nullptr;
    HttpConnection* m_pHttp = nullptr;
    FtpConnection* m_pFtp = nullptr;
    std::string m_HttpServer;
};
