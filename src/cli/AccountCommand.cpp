/*
 * Runs one `account` action on the event loop and reports its end as an exit status. start()
 * checks the arguments and throws UsageError before any request is made; the chosen action then
 * hands an AccountJob to expect(), whose callbacks print the outcome and lead to finish(). Sign-in
 * chains several steps: request a code, read it from standard input and verify it, or request a
 * link and wait for its use. During sign-in, Ctrl+C reaches onInterrupt() through a socket pair
 * and cancels the job in m_job.
 */
#include "AccountCommand.h"

#include "AccountJob.h"
#include "Arguments.h"
#include "Config.h"
#include "Console.h"
#include "Notifications.h"

#include <QProcess>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Ctrl+C reaches the event loop through this socket pair: the handler writes
// one byte, a notifier on the other end reads it.
int g_interruptPipe[2] = {-1, -1};
// The SIGINT action that catchInterrupt() replaced. It is filled in only once m_interrupt is set,
// and the destructor puts it back.
struct sigaction g_previousInterrupt;

// Runs in signal context, where only async-signal-safe calls such as write() are allowed. Printing
// and cancelling therefore wait for onInterrupt() on the event loop.
void onSigint(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_interruptPipe[0], &byte, 1);
}

// The command line has no windowing session of its own, so the address goes
// to the desktop's opener.
bool openInBrowser(const QUrl &url)
{
#ifdef Q_OS_MACOS
    const QString opener = QStringLiteral("open");
#else
    const QString opener = QStringLiteral("xdg-open");
#endif
    // The address is passed as one argument, without a shell, so its `&` and `?` need no quoting.
    // True means that the opener started, not that a page was shown.
    return QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
}

QString dateTimeText(const QDateTime &date)
{
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString dateText(const QDateTime &date)
{
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

QString limitLine(const QString &title, const AccountLimit &limit)
{
    // The fraction is a share of 1: 0.426 becomes 42.6, rounds to 43 and prints "43% used". arg()
    // applies to the literal alone, before the title is joined on, so a percent sign in the title
    // stays as it is.
    QString line = title + QStringLiteral(": %1% used").arg(qRound(limit.fraction * 100));
    if (limit.resetsAt)
        line += QStringLiteral(", resets ") + dateTimeText(*limit.resetsAt);
    return line;
}

// "Pro (active)", or just the one that is known.
QString nameAndState(const QString &name, const QString &state)
{
    const QString shownName = name.isEmpty() ? QStringLiteral("no plan") : name;
    return state.isEmpty() ? shownName : shownName + QStringLiteral(" (") + state + QLatin1Char(')');
}

} // namespace

AccountCommand::AccountCommand(QObject *parent)
    : QObject(parent)
    , m_account(m_systemInfo, &openInBrowser)
{
}

AccountCommand::~AccountCommand()
{
    // m_interrupt is set only if the handler was installed. The old action comes back before the
    // sockets close, so a late Ctrl+C can't make the handler write to a closed descriptor.
    if (m_interrupt) {
        ::sigaction(SIGINT, &g_previousInterrupt, nullptr);
        ::close(g_interruptPipe[0]);
        ::close(g_interruptPipe[1]);
        g_interruptPipe[0] = g_interruptPipe[1] = -1;
    }
}

bool AccountCommand::handles(const QString &command)
{
    return command == QStringLiteral("account");
}

void AccountCommand::start(const QStringList &args)
{
    // `args` starts at the action, after the word "account". With no action, value(0) gives an
    // empty string, which ends in the "Unknown account action" error below.
    const QString action = args.value(0);
    const QString usage = QStringLiteral("account ") + action;
    if (action == QStringLiteral("signin")) {
        const Arguments parsed = Arguments::parse(args.mid(1), {{QStringLiteral("link")}, {}});
        parsed.expectAtMost(1, usage);
        const QString email = parsed.positionals().value(0).trimmed();
        if (email.isEmpty())
            throw UsageError(QStringLiteral("Give the e-mail address to sign in with: varnelo account signin EMAIL."));
        signIn(email, parsed.flag(QStringLiteral("link")));
        return;
    }
    if (action == QStringLiteral("open")) {
        const Arguments parsed = Arguments::parse(args.mid(1), {});
        parsed.expectAtMost(1, usage);
        if (parsed.positionals().isEmpty())
            throw UsageError(QStringLiteral("Give the website page to open, for example: varnelo account open /dashboard."));
        openPage(parsed.positionals().first());
        return;
    }
    const QMap<QString, void (AccountCommand::*)()> plain{
        {QStringLiteral("status"), &AccountCommand::showStatus},
        {QStringLiteral("billing"), &AccountCommand::showBilling},
        {QStringLiteral("signout"), &AccountCommand::signOut},
    };
    // This check must come before the call below: value() would return a null member pointer for
    // an unknown action.
    if (!plain.contains(action))
        throw UsageError(QStringLiteral("Unknown account action \"%1\"; choose signin, status, billing, signout or open.")
                             .arg(action));
    Arguments::parse(args.mid(1), {}).expectAtMost(0, usage);
    (this->*plain.value(action))();
}

void AccountCommand::signIn(const QString &email, bool link)
{
    // Installed before the first request, so Ctrl+C is handled through the whole sign-in.
    catchInterrupt();
    if (!link) {
        expect(Account::startCode(email, this), [this, email](const QVariant &message) {
            Console::outLine(message.toString());
            enterCode(email);
        });
        return;
    }
    expect(m_account.startLink(email, this), [this](const QVariant &result) {
        const auto started = result.value<Account::LinkStart>();
        Console::outLine(started.message);
        // Without a wait key there is nothing to poll or wait on, so the command ends with status
        // 1 even though the link request itself succeeded.
        if (!started.waitKey) {
            Console::errLine(QStringLiteral("The website can't report when the link is used. Sign in with a code instead."));
            finish(1);
            return;
        }
        waitForLink(*started.waitKey);
    });
}

void AccountCommand::enterCode(const QString &email)
{
    // The prompt appears only at a terminal, which keeps it out of the output when the code is
    // piped in. An empty line or the end of input gives an empty code, and nothing is sent to
    // verify.
    if (::isatty(STDIN_FILENO))
        Console::out(QStringLiteral("Code: "));
    readLine([this, email](const QString &line) {
        const QString code = line.trimmed();
        if (code.isEmpty()) {
            Console::errLine(QStringLiteral("No code was entered, so you're not signed in."));
            finish(1);
            return;
        }
        expect(m_account.verify(email, code, this), [this](const QVariant &) {
            Console::outLine(QStringLiteral("Signed in as ") + Config::accountEmail() + QLatin1Char('.'));
            finish(0);
        });
    });
}

void AccountCommand::waitForLink(const QString &waitKey)
{
    Console::outLine(QStringLiteral("Waiting for the link to be opened. Press Ctrl+C to stop."));
    expect(m_account.waitForLink(waitKey, this), [this](const QVariant &) {
        Console::outLine(QStringLiteral("Signed in as ") + Config::accountEmail() + QLatin1Char('.'));
        finish(0);
    });
}

void AccountCommand::showStatus()
{
    expect(Account::fetchInfo(this), [this](const QVariant &result) {
        const auto info = result.value<Account::Info>();
        // The stored address stands in when the reply names none.
        QString who = info.email.isEmpty() ? Config::accountEmail() : info.email;
        if (!info.name.isEmpty())
            who += QStringLiteral(" (") + info.name + QLatin1Char(')');
        Console::outLine(QStringLiteral("Signed in as ") + who);
        Console::outLine(QStringLiteral("Plan: ") + nameAndState(info.planName, info.state));
        if (!info.message.isEmpty())
            Console::outLine(info.message);
        if (!info.usageText.isEmpty())
            Console::outLine(info.usageText);
        Console::outLine(limitLine(QStringLiteral("5-hour limit"), info.fiveHour));
        Console::outLine(limitLine(QStringLiteral("Weekly limit"), info.week));
        // A period end at or before the start of 1970 (UTC) counts as no date, so a zero timestamp
        // prints no line.
        if (info.periodEnd.toSecsSinceEpoch() > 0)
            Console::outLine(QStringLiteral("Period ends: ") + dateText(info.periodEnd));
        finish(0);
    });
}

void AccountCommand::showBilling()
{
    expect(Account::fetchBilling(this), [this](const QVariant &result) {
        const auto billing = result.value<Account::Billing>();
        const AccountCurrentPlan &current = billing.current;
        QString line = QStringLiteral("Current plan: ") + nameAndState(current.name, current.state);
        if (current.ends)
            line += QStringLiteral(", until ") + dateText(*current.ends);
        Console::outLine(line);
        if (!current.team.isEmpty())
            Console::outLine(QStringLiteral("Team: ") + current.team);
        if (!current.message.isEmpty())
            Console::outLine(current.message);

        Console::outLine(QStringLiteral("\nPlans:"));
        if (billing.plans.isEmpty())
            Console::outLine(QStringLiteral("  none on sale"));
        for (const AccountPlan &plan : billing.plans) {
            // The first arg() call fills %1 to %3 together; the next two each take the lowest
            // marker left, %4 and then %5. A current plan "Pro" with code "pro", prices 10 and 96
            // and a discount of 20 prints "* Pro (pro): 10 a month, 96 a year, 20% off yearly
            // (current)".
            QString text = QStringLiteral("%1 %2 (%3): %4 a month, %5 a year")
                               .arg(plan.current ? QStringLiteral("*") : QStringLiteral(" "), plan.name, plan.code)
                               .arg(plan.monthly)
                               .arg(plan.yearly);
            if (plan.yearlyDiscount > 0)
                text += QStringLiteral(", %1% off yearly").arg(plan.yearlyDiscount);
            Console::outLine(text + (plan.current ? QStringLiteral(" (current)") : QString()));
        }

        Console::outLine(QStringLiteral("\nPayments:"));
        if (billing.payments.isEmpty())
            Console::outLine(QStringLiteral("  none"));
        for (const AccountPayment &payment : billing.payments) {
            QString text = QStringLiteral("  %1  %2  %3  %4")
                               .arg(dateText(payment.date), payment.what.isEmpty() ? payment.plan : payment.what)
                               .arg(payment.amount)
                               .arg(payment.status);
            if (payment.yearly)
                text += QStringLiteral("  yearly");
            if (payment.ends)
                text += QStringLiteral("  until ") + dateText(*payment.ends);
            Console::outLine(text);
        }
        finish(0);
    });
}

void AccountCommand::signOut()
{
    expect(Account::signOut(this), [this](const QVariant &) {
        Console::outLine(QStringLiteral("Signed out."));
        finish(0);
    });
}

void AccountCommand::openPage(const QString &path)
{
    expect(m_account.openWebLink(path, this), [this, path](const QVariant &result) {
        // Only an opened page returns from inside the switch; the other outcomes print their
        // reason and share the status 1 below.
        switch (result.value<Account::PageOpening>()) {
        case Account::PageOpening::opened:
            Console::outLine(QStringLiteral("Opened ") + path + QStringLiteral(" in your browser."));
            finish(0);
            return;
        case Account::PageOpening::noAddress:
            Console::errLine(QStringLiteral("The website sent no address to open for ") + path + QLatin1Char('.'));
            break;
        case Account::PageOpening::noBrowser:
            Console::errLine(QStringLiteral("No web browser could be started to open ") + path
                             + QStringLiteral(". Set a default browser and try again."));
            break;
        }
        finish(1);
    });
}

// Makes `job` the current one, which Ctrl+C cancels, and routes its two outcomes. The job must not
// report before this returns, since nothing is connected until then. `onResult` has to unpack the
// QVariant as the type that job delivers; value() of another type would give a default-built
// result.
void AccountCommand::expect(AccountJob *job, std::function<void(const QVariant &)> onResult)
{
    m_job = job;
    connect(job, &AccountJob::finished, this, std::move(onResult));
    connect(job, &AccountJob::failed, this, [this](const CloudError &error) {
        // Other errors end the command at once. For signedOut, finish() waits until the token has
        // been dropped, because the command's end may stop the event loop; a failure to drop it is
        // printed as a second line.
        if (error.kind() != CloudError::Kind::signedOut) {
            Console::errLine(error.description());
            finish(1);
            return;
        }
        // A token the website no longer accepts is dropped, as everywhere in Varnelo.
        Config::forgetRejectedToken(this, [this, error](const std::optional<QString> &failure) {
            Console::errLine(error.description());
            if (failure)
                Console::errLine(*failure);
            finish(1);
        });
    });
}

void AccountCommand::readLine(std::function<void(const QString &)> onLine)
{
    // Read without blocking the event loop, so Ctrl+C is still heard.
    m_input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    // Input may come in pieces, so m_typed collects them until a newline: "12" and then "34\n"
    // give "1234". End of input, or a read error other than EINTR, passes on what has arrived so
    // far.
    connect(m_input, &QSocketNotifier::activated, this, [this, onLine = std::move(onLine)] {
        char buffer[512];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            return;
        if (count > 0) {
            m_typed.append(buffer, count);
            if (!m_typed.contains('\n'))
                return;
        }
        // This lambda runs inside the notifier's own signal, so the notifier is switched off now
        // and deleted later; deleting it here would destroy the sender and the captured onLine
        // while in use. Clearing m_input keeps finish() away from it.
        m_input->setEnabled(false);
        m_input->deleteLater();
        m_input = nullptr;
        const qsizetype end = m_typed.indexOf('\n');
        onLine(QString::fromUtf8(end < 0 ? m_typed : m_typed.left(end)));
    });
}

void AccountCommand::catchInterrupt()
{
    // A second call changes nothing. If no socket pair can be made, SIGINT keeps its previous
    // action and sign-in goes on.
    if (m_interrupt || ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_interruptPipe) != 0)
        return;
    // The notifier is connected before the handler is installed, so the handler finds both sockets
    // open and its byte has a listener.
    m_interrupt = new QSocketNotifier(g_interruptPipe[1], QSocketNotifier::Read, this);
    connect(m_interrupt, &QSocketNotifier::activated, this, &AccountCommand::onInterrupt);
    struct sigaction action = {};
    action.sa_handler = &onSigint;
    sigemptyset(&action.sa_mask);
    // System calls that support it are restarted after the signal instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &g_previousInterrupt);
}

void AccountCommand::onInterrupt()
{
    char byte = 0;
    // The byte has to be taken out, or the notifier would fire again and again.
    [[maybe_unused]] const auto read = ::read(g_interruptPipe[1], &byte, 1);
    if (m_finished)
        return;
    if (m_job)
        m_job->cancel();
    Console::out(QStringLiteral("\n"));
    Console::errLine(QStringLiteral("Sign-in stopped; you're not signed in."));
    // 130 is the shell convention for a command ended by SIGINT: 128 + 2.
    finish(130);
}

void AccountCommand::finish(int exitStatus)
{
    // The first status wins and finished is emitted once. If a job cancelled by Ctrl+C still
    // reported a failure, its finish(1) would be dropped and 130 would stand.
    if (m_finished)
        return;
    m_finished = true;
    if (m_input)
        m_input->setEnabled(false);
    emit finished(exitStatus);
}
