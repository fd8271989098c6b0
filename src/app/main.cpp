// SPDX-License-Identifier: MIT
#include <QApplication>

#include "app/CVandorApp.h"
#include "app/TerminalAnswer.h"

int main(int argc, char** argv) {
    if (const auto answered = AnswerOnTerminal(argc, argv, TRAWLIX_VERSION, stdout))
        return *answered;
    // The browser of the page pane shares its drawing contexts with the windows.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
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
