// SPDX-License-Identifier: MIT
#include "cli/CliApp.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "base/WholeFile.h"
#include "cli/CliDownload.h"
#include "cli/CliExport.h"
#include "cli/CliFrame.h"
#include "cli/CliOptions.h"
#include "cli/CliServe.h"
#include "cli/PasswordInput.h"
#include "cli/ProgressState.h"
#include "cli/RunReport.h"
#include "cli/SettingsOverlay.h"
#include "cli/StopSignal.h"
#include "engine/PartFiles.h"
#include "engine/UrlUtils.h"
#include "engine/UserInfo.h"
#include "site/CVandorDoc.h"
#include "site/ChangeReport.h"
#include "site/CookieFile.h"
#include "site/FileMessages.h"
#include "site/Settings.h"
#include "site/StartChecks.h"
#include "site/StatsTicker.h"

namespace {

// Runs one command-line download and turns its outcome into an exit status. RunCli settles help,
// version and usage errors first, then sets up the settings overlay and the signal handlers and
// checks the download folder before a document exists. CliDownload drives the document to its end,
// and the summary comes from the frame's counters once the document is gone.
void Print(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
    std::fflush(stream);
}

// The site document at path read into doc; false, with the reason shown, when it cannot be.
bool OpenDocument(CVandorDoc& doc, const std::string& path, std::FILE* err) {
    const std::string message = doc.OpenFrom(path);
    if (!message.empty()) Print(err, message + "\n");
    return message.empty();
}

// The credentials --user and its password option give, for the server of the start address.
// "" on success, else the message to show.
std::string ReadCredentials(const CliOptions& options, const std::string& startAddress,
                            std::FILE* err, ServerCredentials& credentials) {
    std::string address = startAddress;
    if (const auto info = TakeUserInfo(startAddress)) address = info->address;
    if (!HttpServerOf(address, credentials.host, credentials.port))
        return "--user: the start address " + address + " names no server";
    credentials.user = *options.user;
    if (options.passwordFile) {
        std::string warning;
        if (std::string error =
                ReadPasswordFile(*options.passwordFile, credentials.password, warning);
            !error.empty())
            return error;
        if (!warning.empty()) Print(err, "trawlix-cli: " + warning + "\n");
        return "";
    }
    return AskPassword("Password for " + credentials.user + " at " + credentials.host + ": ",
                       credentials.password);
}

}  // namespace

std::string SummaryLine(int found, int fetched, std::int64_t bytes) {
    return "Trawlix: " + std::to_string(found) + " known, " + std::to_string(fetched) +
           " stored, " + StatsTicker::FormatReceived(bytes) + " received";
}

int RunCli(const std::vector<std::string>& args, const std::string& version, std::FILE* out,
           std::FILE* err) {
    const CliParseResult parsed = ParseCliOptions(args);
    const CliOptions& options = parsed.options;
    if (options.help) {
        Print(out, CliUsage());
        return kExitDone;
    }
    if (options.version) {
        Print(out, "trawlix-cli " + version + "\n");
        return kExitDone;
    }
    std::string usageError = parsed.error;
    if (usageError.empty() && options.url) usageError = StartAddressProblem(*options.url);
    if (!usageError.empty()) {
        Print(err, "trawlix-cli: " + usageError + "; see trawlix-cli --help\n");
        return kExitUsage;
    }

    if (options.serveFolder) {
        if (!StopSignal::Install()) {
            Print(err, "trawlix-cli: cannot install the signal handlers\n");
            return kExitDocument;
        }
        return RunServe(*options.serveFolder, options.port.value_or(0), out, err);
    }

    std::string error;
    auto overlay =
        SettingsOverlay::Create(options.settingsFile.value_or(SettingsFilePath()), options, error);
    if (!overlay) {
        Print(err, "trawlix-cli: " + error + "\n");
        return kExitDocument;
    }
    if (!overlay->ReadProblem().empty())
        Print(err, "trawlix-cli: " + overlay->ReadProblem() + "\n");
    if (!StopSignal::Install()) {
        Print(err, "trawlix-cli: cannot install the signal handlers\n");
        return kExitDocument;
    }
    if (options.exportFolder) {
        CliFrame frame(err);
        ProgressState progress;
        CVandorDoc doc(frame, nullptr, &progress, &progress);
        doc.OnNewDocument();
        if (!OpenDocument(doc, *options.openFile, err)) return kExitDocument;
        return RunExport(doc, *options.exportFolder, out, err,
                         !options.quiet && ::isatty(fileno(out)) == 1);
    }
    if (options.why) {
        CliFrame frame(err);
        CVandorDoc doc(frame, nullptr, nullptr, nullptr);
        doc.OnNewDocument();
        if (options.openFile && !OpenDocument(doc, *options.openFile, err)) return kExitDocument;
        frame.SetAddressText(
            options.url.value_or(options.openFile ? doc.m_StartAddress : *options.why));
        std::string text = *options.why + "\n";
        for (const std::string& line : doc.Explain(*options.why)) text += "  " + line + "\n";
        Print(out, text);
        return kExitDone;
    }
    if (const std::string problem = DownloadFolderProblem(CVandorDoc::ReadDownloadFolder());
        !problem.empty()) {
        Print(err, "trawlix-cli: " + problem + "\n");
        return kExitUsage;
    }
    // Checked before anything is fetched: a whole copy must not end in a save that fails.
    if (options.saveFile) {
        if (const std::string problem = SaveFileProblem(*options.saveFile); !problem.empty()) {
            Print(err, "trawlix-cli: " + problem + "\n");
            return kExitUsage;
        }
    }
    const bool display = !options.quiet && ::isatty(fileno(out)) == 1;

    CliFrame frame(err);
    ProgressState progress;
    CliDownload::End end;
    std::string saveError;
    RunReport report;
    ChangeCounts changes;
    std::string reportError;
    bool hadCredentials = false;
    std::vector<RobotsCache::Refusal> refused;
    std::vector<std::string> robotsProblems;
    std::string capReason;
    std::string startAddress;
    int renderMode = 0;
    {
        CVandorDoc doc(frame, nullptr, &progress, &progress);
        doc.OnNewDocument();
        if (options.openFile && !OpenDocument(doc, *options.openFile, err)) return kExitDocument;
        if (options.url) frame.SetAddressText(*options.url);
        if (options.user) {
            ServerCredentials credentials;
            if (const std::string problem =
                    ReadCredentials(options, frame.AddressText(), err, credentials);
                !problem.empty()) {
                Print(err, "trawlix-cli: " + problem + "\n");
                return StopSignal::Count() > 0 ? kExitSignalBase + StopSignal::LastSignal()
                                               : kExitUsage;
            }
            doc.Download().SetCredentials(std::move(credentials));
        }

        CliDownload download(doc, frame, progress, out, err, display);
        end = download.Run();
        capReason = download.CapReason();
        if (end == CliDownload::End::Abandoned) {
            // Workers are still in a transfer: leave without waiting for them or saving.
            Print(err, "trawlix-cli: stopped without waiting for the workers\n");
            // The transfers still running are given up: their half-written files go with them.
            PartFiles::RemoveOpen();
            overlay.reset();
            std::_Exit(kExitSignalBase + StopSignal::LastSignal());
        }
        // A start address that gave nothing leaves no empty folders behind.
        if (end == CliDownload::End::Drained && frame.Counters().m_nFetched.load() == 0)
            doc.RemoveEmptyFolders();
        report = ReportOf(doc.m_ElemList);
        changes = CountChanges(doc.m_ElemList);
        refused = doc.Policy().robots.Refused();
        robotsProblems = doc.Policy().robots.Problems();
        startAddress = NormalizeUrl(doc.m_StartAddress);
        renderMode = doc.RenderMode();
        if (const std::string message = doc.TakeRenderMessage(); !message.empty())
            frame.ShowMessage(message);
        if (options.saveFile) saveError = doc.SaveTo(*options.saveFile);
        if (options.reportFile) {
            std::string lines = ReportLines(doc.m_ElemList) + RefusedReportLines(refused);
            // Asked for and refused, the report says so too.
            if (const std::string stopped = doc.RenderStopMessage();
                renderMode > 0 || !stopped.empty())
                lines += RenderReportLine(doc.m_ElemList, stopped);
            if (const std::error_code written = WriteFileAtomically(*options.reportFile, lines))
                reportError = WriteFailureMessage(written, *options.reportFile);
        }
        hadCredentials = doc.Download().HasCredentials();
        if (options.saveCookies) {
            if (std::string cookieError =
                    SaveCookieFile(doc.Download().Cookies(), *options.saveCookies);
                !cookieError.empty())
                saveError = saveError.empty() ? cookieError : saveError + "\n" + cookieError;
        }
    }

    const TransferCounters& counters = frame.Counters();
    std::string summary =
        SummaryLine(counters.m_nFound.load(), counters.m_nFetched.load(), counters.m_nBytes.load());
    if (end == CliDownload::End::Interrupted) summary += " (interrupted)";
    if (end == CliDownload::End::DiskFull) summary += " (stopped: disk full)";
    if (end == CliDownload::End::Capped) summary += " (stopped: " + capReason + ")";
    if (!refused.empty())
        summary += ", " + GroupedCount(refused.size()) +
                   (refused.size() == 1 ? " address" : " addresses") + " refused by robots.txt";
    Print(out, summary + "\n");
    // An update says what it found; a first copy has only new elements to tell of.
    if (options.openFile) Print(out, ChangeLine(changes) + "\n");
    for (const std::string& problem : robotsProblems) Print(err, "trawlix-cli: " + problem + "\n");
    for (const RobotsCache::Refusal& refusal : refused) {
        const std::string why = refusal.rule.empty() ? "" : " (" + refusal.rule + ")";
        if (refusal.address == startAddress)
            Print(err, "trawlix-cli: the start address " + refusal.address +
                           " is refused by robots.txt" + why +
                           "; --no-robots copies it all the same\n");
        else
            Print(out, "  refused by robots.txt: " + refusal.address + why + "\n");
    }
    if (renderMode > 0)
        Print(out, StatsTicker::RenderFoundText(counters.m_nRenderFound.load()) + "\n");
    if (end == CliDownload::End::DiskFull)
        Print(err, "trawlix-cli: " + progress.DiskFullMessage() + "\n");
    if (end == CliDownload::End::Drained && counters.m_nFetched.load() == 0)
        Print(err, "trawlix-cli: nothing could be stored from " + frame.AddressText() + "\n");
    if (const std::string notStored = NotStoredText(report); !notStored.empty())
        Print(err, "trawlix-cli: " + notStored + "\n");
    if (!reportError.empty()) Print(err, "trawlix-cli: " + reportError + "\n");
    for (const std::string& text : LoginTexts(report, hadCredentials))
        Print(err, "trawlix-cli: " + text + "\n");
    if (!saveError.empty()) {
        Print(err, saveError + "\n");
        return kExitDocument;
    }
    if (!reportError.empty()) return kExitDocument;
    if (end == CliDownload::End::Interrupted) return kExitSignalBase + StopSignal::LastSignal();
    if (end == CliDownload::End::DiskFull || report.Failed()) return kExitFailed;
    return kExitDone;
}
