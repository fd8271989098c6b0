// SPDX-License-Identifier: MIT
#include "desktop/ProgramPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString WithSlash(QString folder) {
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder;
}

// The installed layout's folder when it exists, otherwise the executable's own folder.
QString InstalledOrBeside(const QString& relative) {
    const QString exe = ProgramFolder();
    const QString installed = QDir::cleanPath(exe + relative);
    if (QFileInfo(installed).isDir()) return WithSlash(installed);
    return exe;
}

QString& DataFolderOverride() {
    static QString folder;
    return folder;
}

}  // namespace

QString ProgramFolder() {
    return WithSlash(QCoreApplication::applicationDirPath());
}

QString ProgramDataFolder() {
    if (!DataFolderOverride().isEmpty()) return DataFolderOverride();
    return InstalledOrBeside(QStringLiteral("../share/trawlix"));
}

QString ProgramLibraryFolder() {
    return InstalledOrBeside(QStringLiteral("../" TRAWLIX_MODULE_DIR));
}

void SetProgramDataFolder(const QString& folder) {
    DataFolderOverride() = folder.isEmpty() ? QString() : WithSlash(folder);
}
