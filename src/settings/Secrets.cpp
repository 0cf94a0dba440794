/*
 * Loads a fixed list of secret keys through a chain of jobs: open the keyring, read each key into
 * m_values, then move over what the settings file still holds. Each way through that chain ends in
 * finishLoad, which sets m_location and m_problem and emits settled, the signal that jobs waiting
 * in load and storeAfterAskingAgain listen for. From then on m_location decides where value looks
 * and where store writes. m_loading keeps a second chain from starting while one is running.
 */
#include "Secrets.h"

#include "Config.h"
#include "KeyringSecretStore.h"
#include "SecretJob.h"
#include "SettingsSecretStore.h"
#include "SettingsStore.h"

namespace {

Secrets *g_override = nullptr;

// Runs `job` and hands its outcome to the functions, in `context`.
void then(SecretJob *job, QObject *context, std::function<void(const std::optional<QString> &)> onDone,
          std::function<void(const SecretError &)> onFail)
{
    QObject::connect(job, &SecretJob::finished, context, [job, onDone = std::move(onDone)] {
        // The job is still emitting the signal that led here, so it is only marked for deletion;
        // value() stays readable on the next line.
        job->deleteLater();
        onDone(job->value());
    });
    QObject::connect(job, &SecretJob::failed, context, [job, onFail = std::move(onFail)](const SecretError &error) {
        job->deleteLater();
        onFail(error);
    });
}

} // namespace

const QStringList &Secrets::keys()
{
    static const QStringList list = {Config::Key::geminiKey, Config::Key::grokKey, Config::Key::accountToken};
    return list;
}

bool Secrets::isSecret(const QString &key)
{
    return keys().contains(key);
}

Secrets &Secrets::shared()
{
    // Checked on each call, so the default instance and its keyring store are not built until a
    // call finds no override.
    if (g_override)
        return *g_override;
    static Secrets secrets(std::make_unique<KeyringSecretStore>());
    return secrets;
}

void Secrets::setShared(Secrets *secrets)
{
    g_override = secrets;
}

Secrets::Secrets(std::unique_ptr<KeyringSecretStore> keyring, QObject *parent)
    : QObject(parent)
    , m_keyring(std::move(keyring))
    , m_file(std::make_unique<SettingsSecretStore>())
{
}

Secrets::~Secrets() = default;

QString Secrets::whereKept() const
{
    switch (m_location) {
    case Location::keyring:
        return QStringLiteral("in the desktop keyring");
    case Location::settingsFile:
        return QStringLiteral("in the settings file, readable by you alone: no keyring answered");
    case Location::notLoaded:
        return QStringLiteral("in the settings file, readable by you alone");
    case Location::unusable:
        return QStringLiteral("in the desktop keyring, which can't be used now");
    }
    return {};
}

std::optional<QString> Secrets::value(const QString &key) const
{
    switch (m_location) {
    case Location::keyring: {
        const auto found = m_values.constFind(key);
        if (found == m_values.cend())
            return std::nullopt;
        return *found;
    }
    case Location::unusable:
        // A copy still in the settings file is not offered in this state.
        return std::nullopt;
    case Location::notLoaded:
    case Location::settingsFile:
        break;
    }
    return SettingsStore::shared().string(key);
}

SecretJob *Secrets::load(QObject *parent)
{
    auto *job = new SecretJob(parent);
    const auto report = [this, job] {
        if (m_problem)
            job->fail(*m_problem);
        else
            job->succeed();
    };
    if (m_location != Location::notLoaded) {
        // Queued so that the caller can connect before the report comes. With the job as context,
        // a destroyed job gets no call.
        QMetaObject::invokeMethod(job, report, Qt::QueuedConnection);
        return job;
    }
    // Several loads may wait on the same signal. A later settled, caused by a new attempt from
    // store, reaches this job again if it still exists, but a job ignores a second report.
    connect(this, &Secrets::settled, job, report);
    if (m_loading)
        return job;
    m_loading = true;
    if (!m_keyring) {
        QMetaObject::invokeMethod(this, [this] { finishLoad(Location::settingsFile); }, Qt::QueuedConnection);
        return job;
    }
    opened(m_keyring->open(this));
    return job;
}

void Secrets::opened(SecretJob *job)
{
    then(job, this,
         [this](const std::optional<QString> &answered) {
             // A finished open without a value means no keyring answered, so the settings file
             // serves. A failed open means one answered but can't be used.
             if (answered)
                 readNext(0);
             else
                 finishLoad(Location::settingsFile);
         },
         [this](const SecretError &error) { finishLoad(Location::unusable, error); });
}

// Reads one key and calls itself for the next from the job's handler, so the keys are read one
// after another: indexes 0, 1 and 2 are read, and 3 starts the migration. The first failure ends
// the whole load.
void Secrets::readNext(int index)
{
    if (index == keys().size()) {
        migrateNext(0);
        return;
    }
    const QString key = keys().at(index);
    then(m_keyring->read(key, this), this,
         [this, key, index](const std::optional<QString> &value) {
             if (value)
                 m_values.insert(key, *value);
             readNext(index + 1);
         },
         [this](const SecretError &error) { finishLoad(Location::unusable, error); });
}

void Secrets::migrateNext(int index)
{
    if (index == keys().size()) {
        finishLoad(Location::keyring);
        return;
    }
    const QString key = keys().at(index);
    const auto inFile = SettingsStore::shared().string(key);
    // A setting that is not a string also reads as absent here and stays in the file.
    if (!inFile) {
        migrateNext(index + 1);
        return;
    }
    const auto fail = [this](const SecretError &error) { finishLoad(Location::unusable, error); };
    // The file's copy is the newer one: it was written while no keyring answered.
    const QString value = *inFile;
    // The last step for a key, kept as a function because both branches below end in it. The
    // file's copy goes only after the keyring has proved it holds the value, so a failure earlier
    // on leaves that copy in place.
    const auto removeFromFile = [this, key, index, value, fail] {
        then(m_file->remove(key, this), this,
             [this, key, index, value](const std::optional<QString> &) {
                 if (value.isEmpty())
                     m_values.remove(key);
                 else
                     m_values.insert(key, value);
                 migrateNext(index + 1);
             },
             fail);
    };
    if (value.isEmpty()) {
        // An empty setting holds no secret; only the key goes.
        removeFromFile();
        return;
    }
    then(m_keyring->write(key, value, this), this,
         [this, key, value, removeFromFile, fail](const std::optional<QString> &) {
             then(m_keyring->read(key, this), this,
                  [value, removeFromFile, fail](const std::optional<QString> &readBack) {
                      // readBack is optional, so a key that comes back absent also differs from
                      // the value and counts as not kept.
                      if (readBack == value)
                          removeFromFile();
                      else
                          fail(SecretError::notKept());
                  },
                  fail);
         },
         fail);
}

// The state is complete before settled is emitted, because the listeners read m_location and
// m_problem and may call store at once. Leaving out the problem clears the one from an earlier
// attempt.
void Secrets::finishLoad(Location location, std::optional<SecretError> problem)
{
    if (location != Location::keyring)
        m_values.clear();
    m_location = location;
    m_problem = std::move(problem);
    m_loading = false;
    emit settled();
}

SecretJob *Secrets::store(const QString &key, const QString &value, QObject *parent)
{
    switch (m_location) {
    case Location::unusable:
        return storeAfterAskingAgain(key, value, parent);
    case Location::keyring:
        return storeInKeyring(key, value, parent);
    case Location::notLoaded:
    case Location::settingsFile:
        break;
    }
    // No update of m_values is needed here: in these two states value() reads the settings file
    // itself.
    return value.isEmpty() ? m_file->remove(key, parent) : m_file->write(key, value, parent);
}

SecretJob *Secrets::storeInKeyring(const QString &key, const QString &value, QObject *parent)
{
    // The change and what follows it belong to Secrets, so memory follows the
    // keyring even when the caller stops waiting.
    auto *job = new SecretJob(parent);
    // The caller's parent may destroy the job before the keyring answers. The pointer then becomes
    // null and the reports are skipped, while the change goes on.
    const QPointer<SecretJob> report(job);
    const auto fail = [report](const SecretError &error) {
        if (report)
            report->fail(error);
    };
    SecretJob *change = value.isEmpty() ? m_keyring->remove(key, this) : m_keyring->write(key, value, this);
    then(change, this,
         [this, report, key, value, fail](const std::optional<QString> &) {
             if (value.isEmpty())
                 m_values.remove(key);
             else
                 m_values.insert(key, value);
             // A copy another Varnelo wrote while no keyring answered goes too.
             if (!SettingsStore::shared().contains(key)) {
                 if (report)
                     report->succeed();
                 return;
             }
             then(m_file->remove(key, this), this,
                  [report](const std::optional<QString> &) {
                      if (report)
                          report->succeed();
                  },
                  fail);
         },
         fail);
    return job;
}

SecretJob *Secrets::storeAfterAskingAgain(const QString &key, const QString &value, QObject *parent)
{
    auto *job = new SecretJob(parent);
    if (!m_keyring) {
        QMetaObject::invokeMethod(job, [this, job] { job->fail(m_problem.value_or(SecretError::locked())); },
                                  Qt::QueuedConnection);
        return job;
    }
    const QPointer<SecretJob> report(job);
    // The keyring is opened (unlocked when locked) and read as at start; the
    // change then goes wherever that left the secrets.
    connect(this, &Secrets::settled, job, [this, report, key, value] {
        if (m_location == Location::unusable) {
            if (report)
                report->fail(m_problem.value_or(SecretError::locked()));
            return;
        }
        // Unusable was ruled out above, so this call goes to the keyring or the file and can't
        // come back into this method.
        then(store(key, value, this), this,
             [report](const std::optional<QString> &) {
                 if (report)
                     report->succeed();
             },
             [report](const SecretError &error) {
                 if (report)
                     report->fail(error);
             });
    }, Qt::SingleShotConnection);
    // Changes made while an attempt is running join it, so the keyring is opened once for all of
    // them.
    if (!m_loading) {
        m_loading = true;
        opened(m_keyring->open(this));
    }
    return job;
}
