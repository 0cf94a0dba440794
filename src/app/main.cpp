#include "CommandLine.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Varnelo"));
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);

    CommandLine commandLine;
    QObject::connect(&commandLine, &CommandLine::finished, &app, [](int status) { QCoreApplication::exit(status); });
    commandLine.start(args);
    return QCoreApplication::exec();
}
