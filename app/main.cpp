#include "main/mainform.h"
#include "ui/qtplatform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tapestrel"));
    QApplication::setApplicationVersion(QStringLiteral("2.0"));
    QApplication::setDesktopFileName(QStringLiteral("tapestrel"));

    QtPlatform platform;
    MainForm window(platform);
    window.show();
    return app.exec();
}
