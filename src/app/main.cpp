// SPDX-License-Identifier: MIT
#include <QApplication>

#include "ads/CopyScheme.h"
#include "app/CVandorApp.h"
#include "app/TerminalAnswer.h"

int main(int argc, char** argv) {
    if (const auto answered = AnswerOnTerminal(argc, argv, TRAWLIX_VERSION, stdout, stderr))
        return *answered;
    if (const auto refused = RefuseWithoutDisplay(stderr)) return *refused;
    // The browser of the page pane shares its drawing contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    RegisterCopyScheme();
    QApplication application(argc, argv);
    // The toolkit has taken the options it knows; any other is a mistake of the caller's.
    for (const QString& arg : QCoreApplication::arguments().mid(1)) {
        if (arg == QLatin1String("--") || arg == QLatin1String("--webEngineArgs")) break;
        if (arg.startsWith(u'-')) return RefuseUnknownOption(arg.toStdString(), stderr);
    }
    int result = 1;
    {
        CVandorApp app;
        if (app.InitInstance(QCoreApplication::arguments().mid(1))) {
            result = QApplication::exec();
            app.ExitInstance();
        }
    }
    return result;
}
