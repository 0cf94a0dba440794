#pragma once

#include "ChatMessage.h"

#include <QObject>
#include <QStringList>

// "varnelo rewrite|reply|explain": composes the same message list as the
// panel and either prints it (--dry-run), prints the request it would send
// (--show-request), or sends it through the current backend and prints the
// finished text. Emits `finished` once with the exit status.
class WriteCommand : public QObject
{
    Q_OBJECT

public:
    WriteCommand(QString command, QObject *parent);

    static bool handles(const QString &command);

    // Throws UsageError for a mistake on the command line.
    void start(const QStringList &args);

signals:
    void finished(int exitStatus);

private:
    void send(const ChatMessages &messages, const QString &kind, bool showStream);

    QString m_command;
    QString m_text;
};
