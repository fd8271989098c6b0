// SPDX-License-Identifier: MIT
#include <QApplication>

#include "app/CVandorApp.h"

// Returns 1 when InitInstance fails, else the event loop's result; ExitInstance runs only after a
// successful start, and app is destroyed before application.
int main(int argc, char** argv) {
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
