#pragma once

#include <QObject>
#include <QStringList>

// "varnelo config get|set|unset KEY [VALUE]": reads and changes settings.
// Secrets (the API keys and the account token) are shown only as set or not
// set, with where they are kept, and a change to one is done once the keyring
// (or the settings file) has confirmed it. Emits `finished` once with the
// exit status (1 when a secret could not be changed).
class ConfigCommand : public QObject
{
    Q_OBJECT

public:
    explicit ConfigCommand(QObject *parent);

    static bool handles(const QString &command);

    // `args` follow "config". Throws UsageError for a mistake on the command line.
    void start(const QStringList &args);

signals:
    void finished(int exitStatus);

private:
    void storeSecret(const QString &key, const QString &value);
};
