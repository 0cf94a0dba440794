#pragma once

#include <QObject>
#include <QStringList>

// Varnelo's command line: "varnelo SUBCOMMAND ...". `start` loads the secrets
// (see Secrets), then runs a subcommand;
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
    // "varnelo " and the version this build was made as.
    static QString versionText();

signals:
    void finished(int exitStatus);

private:
    // Starts a subcommand object whose `finished` ends the command line.
    template <typename Command>
    void run(Command *command, const QStringList &args);
    // Runs the subcommand once the secrets are loaded.
    void dispatch(const QStringList &args);
    void finish(int exitStatus);
    bool m_finished = false;
};
