// SPDX-License-Identifier: MIT
#include <string>
#include <vector>

#include "base/WholeFile.h"
#include "engine/Globals.h"
#include "engine/MyParser.h"
#include "engine/StyleSheetScanner.h"

int MyParser::ParseStyles(const std::string& page, const std::string& localPath, bool styleSheet) {
    std::string text;
    if (ReadWholeFile(localPath, text)) return -1;
    SetActivity(m_Index, 3);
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
    SetActivity(m_Index, 0);
    return 0;
}
