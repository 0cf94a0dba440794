#pragma once

#include <QObject>
#include <QStringList>

// Varnelo's command line: "varnelo SUBCOMMAND ...". `start` runs a subcommand;
// a quick one ends at once, a network one ends later. Either way `finished`
// is emitted exactly once with the process exit status: 0 on success, 1 when
// the work failed (its reason is printed on stderr), 2 for a usage mistake.
class CommandLine : public QObject
{
    Q_OBJECT

public:
    explicit CommandLine(QObject *parent = nullptr);

    // `args` excludes the program name. Call once, with the event loop running
    // or about to run.
    void start(const QStringList &args);

    static QString helpText();

signals:
    void finished(int exitStatus);

private:
    void finish(int exitStatus);
    bool m_finished = false;
};
