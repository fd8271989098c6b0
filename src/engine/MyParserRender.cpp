// SPDX-License-Identifier: MIT
// Pages that scripts build: a stored page is rendered from its live address, and what its
// scripts asked for and linked to joins the element list as the scanner's references do.
#include <ctime>
#include <string>
#include <string_view>

#include "base/AsciiText.h"
#include "base/WholeFile.h"
#include "engine/Clock.h"
#include "engine/Globals.h"
#include "engine/HashRoute.h"
#include "engine/MyParser.h"
#include "engine/RenderClient.h"
#include "engine/UrlUtils.h"

namespace {

// The note at the head of a rendered copy; it must not end the comment early.
std::string RenderedNote(const std::string& address) {
    std::string safe;
    for (char c : address) {
        if (c == '-' && !safe.empty() && safe.back() == '-')
            safe += "%2D";
        else
            safe += c;
    }
    const std::time_t now = static_cast<std::time_t>(CurrentClock().Now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return "<!-- Rendered by Trawlix from " + safe + " on " + when + " -->\n";
}

// The note goes after a doctype: before it, a browser would show the page in quirks mode.
std::string WithNote(const std::string& document, const std::string& note) {
    std::size_t at = 0;
    if (ascii::StartsWithNoCase(document, "<!DOCTYPE")) {
        const std::size_t end = document.find('>');
        if (end != std::string::npos) at = end + 1;
        if (at < document.size() && document[at] == '\n') ++at;
    }
    std::string out = document.substr(0, at);
    if (at > 0 && out.back() != '\n') out += '\n';
    out += note;
    out.append(document, at, std::string::npos);
    return out;
}

RenderOutcome OutcomeOf(const RenderClient::Result& result, bool stoppedBefore) {
    if (result.failed) return RenderOutcome::Failed;
    if (result.rendered) return result.cut ? RenderOutcome::Cut : RenderOutcome::Quiet;
    return stoppedBefore ? RenderOutcome::Stopped : RenderOutcome::Failed;
}

}  // namespace

void MyParser::RenderStored(const std::string& page, const std::string& folder,
                            const std::string& localPath) {
    if (!m_pRenderer || !IsWebAddress(page)) return;
    const bool stopped = !m_pRenderer->StopMessage().empty();
    SetActivity(m_pActivity, m_Index, WorkerActivity::Parsing);
    RenderClient::Result result = m_pRenderer->Render(page, m_RenderMode);
    SetActivity(m_pActivity, m_Index, WorkerActivity::Idle);
    m_RenderOutcome = OutcomeOf(result, stopped);
    if (!result.rendered || Abandoned()) return;
    const std::size_t before = m_AppendedTotal;
    m_CollectLinks = m_ScriptLinks = true;
    for (const RenderClient::Found& found : result.found) {
        if (!IsWebAddress(found.address)) continue;
        const std::size_t route =
            found.kind == "route" ? HashRouteStart(found.address) : std::string_view::npos;
        if (route == std::string_view::npos)
            AddLink(page, found.address, folder, localPath);
        else
            AddLink(page, found.address.substr(0, route), false,
                    std::string_view(found.address).substr(route));
    }
    m_CollectLinks = m_ScriptLinks = false;
    AppendCollected();
    if (m_pRenderFound != nullptr)
        m_pRenderFound->fetch_add(static_cast<int>(m_AppendedTotal - before));
    if (m_RenderMode == 2 && result.document)
        // A failed write leaves the copy as it was fetched, which still shows the page.
        WriteFileAtomically(localPath, WithNote(*result.document, RenderedNote(page)));
}
