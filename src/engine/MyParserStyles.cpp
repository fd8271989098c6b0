// SPDX-License-Identifier: MIT
#include <cstdio>
#include <string>
#include <vector>

#include "base/WholeFile.h"
#include "engine/Globals.h"
#include "engine/MyParser.h"
#include "engine/StyleSheetScanner.h"

int MyParser::ParseStyles(const std::string& page, const std::string& localPath, bool styleSheet) {
    if (ReadWholeFile(localPath, m_PageText)) return -1;
    ScanStyles(page, m_PageText, styleSheet);
    return 0;
}

// The page is read from the disk once: the tag scan reads the bytes in memory through the
// same buffer and in the same steps as it reads a file.
int MyParser::ParsePageWithStyles(const std::string& page, const std::string& folder,
                                  const std::string& localPath) {
    if (ReadWholeFile(localPath, m_PageText)) return -1;
    if (!m_PageText.empty()) {
        if (std::FILE* text = ::fmemopen(m_PageText.data(), m_PageText.size(), "rb")) {
            UseParseFile(text);
            ScanOpenedFile(page, folder, localPath);
        }
    }
    ScanStyles(page, m_PageText, false);
    return 0;
}

void MyParser::ScanStyles(const std::string& page, const std::string& text, bool styleSheet) {
    SetActivity(m_pActivity, m_Index, WorkerActivity::Parsing);
    std::vector<StyleReference> references;
    if (styleSheet) {
        ScanStyleSheet(text, references);
    } else {
        ScanPageStyles(text, references);
    }
    m_CollectLinks = true;
    for (const StyleReference& reference : references) AddLink(page, reference.value, true);
    m_CollectLinks = false;
    AppendCollected();
    SetActivity(m_pActivity, m_Index, WorkerActivity::Idle);
}
