#pragma once

#include "Account.h"
#include "HostSystemInfo.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class AccountJob;
class QSocketNotifier;

// "varnelo account ...": sign in with a code typed on standard input (or with
// the e-mail link, waiting until it is used; Ctrl+C stops waiting), show the
// account's status or billing data, sign out, and open a signed-in website
// page. Failures print the user's sentence on stderr; the token is stored,
// never printed. Emits `finished` once with the exit status (130 when the
// user interrupted a sign-in).
class AccountCommand : public QObject
{
    Q_OBJECT

public:
    explicit AccountCommand(QObject *parent);
    ~AccountCommand() override;

    static bool handles(const QString &command);

    // `args` follow "account". Throws UsageError for a mistake on the command line.
    void start(const QStringList &args);

signals:
    void finished(int exitStatus);

private:
    void signIn(const QString &email, bool link);
    void enterCode(const QString &email);
    void waitForLink(const QString &waitKey);
    void showStatus();
    void showBilling();
    void signOut();
    void openPage(const QString &path);

    // Runs `job`: its result goes to `onResult`, a failure is printed and
    // ends the command with status 1.
    void expect(AccountJob *job, std::function<void(const QVariant &)> onResult);
    void readLine(std::function<void(const QString &)> onLine);
    void catchInterrupt();
    void onInterrupt();
    void finish(int exitStatus);

    HostSystemInfo m_systemInfo;
    Account m_account;
    QPointer<AccountJob> m_job;
    QSocketNotifier *m_input = nullptr;
    QByteArray m_typed;
    QSocketNotifier *m_interrupt = nullptr;
    bool m_finished = false;
};
