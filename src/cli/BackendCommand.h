#pragma once

#include <QObject>
#include <QStringList>

// "varnelo check" (is the current backend reachable?) and "varnelo models"
// (the models installed on the Ollama / office server). Emits `finished`
// once with the exit status.
class BackendCommand : public QObject
{
    Q_OBJECT

public:
    BackendCommand(QString command, QObject *parent);

    static bool handles(const QString &command);

    // Throws UsageError for a mistake on the command line.
    void start(const QStringList &args);

signals:
    void finished(int exitStatus);

private:
    QString m_command;
};
