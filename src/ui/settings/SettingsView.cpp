/*
 * Keeps one settings page's working copy and carries its edits to the settings store. The
 * constructor fills the members once; after that a setter ignores a value equal to its member, and
 * those that write pass the store's answer through kept(), which feeds the page's problem line.
 * Addresses, the e-mail and the code only change in memory in their setters. API keys take a
 * slower path: typing fills a draft, commitKey() starts an asynchronous write, and keyWritten()
 * clears the draft when it ends. The private setters near the end publish results such as status,
 * installed models and account data, and signal the derived properties too.
 */
#include "SettingsView.h"

#include "AccountPageText.h"
#include "Bundle.h"
#include "Config.h"
#include "LoginItem.h"
#include "OutputLanguage.h"
#include "SecretJob.h"
#include "Secrets.h"
#include "SettingsStore.h"

#include <QDebug>

namespace {

SettingsStore &store()
{
    return SettingsStore::shared();
}

} // namespace

QString SettingsView::trimmedOfSpacesAndTabs(const QString &text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    // Both loops stop where start meets end, so blank or empty text gives an empty string and no
    // index leaves the text. With " a b\t" start stops at 1 and end at 4, and mid(1, 3) returns "a
    // b"; the inner space stays.
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

// Nothing here is read again later, so a setting changed elsewhere does not reach an existing
// view. The signed-in address depends on the token: with an empty token it stays empty even when
// an address is saved, while that address still fills the e-mail field.
SettingsView::SettingsView(SettingsPage::Value page, SettingsServices services, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_services(std::move(services))
    , m_accountOnly(Config::accountOnly())
    , m_provider(Config::rawValue(Config::currentProvider()))
    , m_model(Config::model())
    , m_url(Config::serverURL())
    , m_geminiModel(Config::geminiModel())
    , m_grokModel(Config::grokModel())
    , m_restoreClipboard(Config::restoreClipboard())
    , m_enabledLanguages(OutputLanguage::enabledIDs())
    , m_explainLanguage(OutputLanguage::explainLanguage().id)
    , m_accountURL(Config::accountURL())
    , m_accountEmail(Config::accountEmail())
    , m_signedInEmail(Config::accountToken().isEmpty() ? QString() : Config::accountEmail())
{
    // accountPage() is built from all three of these values, so each of their signals is forwarded
    // to the single one that the property notifies with.
    connect(this, &SettingsView::accountInfoChanged, this, &SettingsView::accountPageChanged);
    connect(this, &SettingsView::statusChanged, this, &SettingsView::accountPageChanged);
    connect(this, &SettingsView::signedInEmailChanged, this, &SettingsView::accountPageChanged);
    // The keys become known (or their keyring usable) later than the window.
    connect(&Secrets::shared(), &Secrets::settled, this, &SettingsView::keptKeysChanged);
}

SettingsView::~SettingsView() = default;

QString SettingsView::pageName() const
{
    // There is no default case, so compilers that warn about unhandled enumerators can point here
    // when a page is added; until it has a case, its name is empty.
    switch (m_page) {
    case SettingsPage::account:
        return QStringLiteral("account");
    case SettingsPage::billing:
        return QStringLiteral("billing");
    case SettingsPage::general:
        return QStringLiteral("general");
    case SettingsPage::help:
        return QStringLiteral("help");
    }
    return {};
}

void SettingsView::setProvider(const QString &provider)
{
    // Text that names no provider is dropped without a signal. The member changes only after the
    // store has kept the choice, and only then does the connection check run.
    const auto chosen = Config::providerFromRaw(provider);
    if (!chosen || provider == m_provider)
        return;
    if (!kept(Config::setProvider(*chosen))) {
        emit providerChanged(); // the picker shows the kept backend again
        return;
    }
    m_provider = provider;
    emit providerChanged();
    runConnectionCheck();
}

void SettingsView::setModel(const QString &model)
{
    if (model == m_model)
        return;
    // This is typed text, so the member takes it before the write and holds it even if the store
    // refuses; setGeminiModel() does the reverse because it is a choice.
    m_model = model;
    kept(store().setString(Config::Key::model, model));
    emit modelChanged();
    // The option list can contain the current model, so it has to be read again as well.
    emit modelOptionsChanged();
}

void SettingsView::setUrl(const QString &url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit urlChanged();
}

void SettingsView::setGeminiKey(const QString &key)
{
    setTyped(true, key);
}

void SettingsView::setTyped(bool gemini, const QString &text)
{
    KeyDraft &typing = draft(gemini);
    if (text == typing.typed)
        return;
    typing.typed = text;
    typing.edited = true;
    // emit expands to nothing, so this is a plain conditional expression that calls exactly one of
    // the two signals.
    emit gemini ? geminiKeyChanged() : grokKeyChanged();
}

void SettingsView::commitKeys()
{
    commitKey(true, false);
    commitKey(false, false);
}

// Returns the write already under way when there is nothing new to write, which is null if none
// was started or the job has since been deleted, because the draft holds it in a QPointer.
SecretJob *SettingsView::commitKey(bool gemini, bool submitted)
{
    KeyDraft &typing = draft(gemini);
    // Typing a key and deleting it again is no decision to remove the kept
    // one; Return in the emptied field is.
    if (!typing.edited || (typing.typed.isEmpty() && !submitted))
        return typing.writing;
    // Cleared before the write starts, so that typing during the write marks the draft as edited
    // again and is not taken for the text being written.
    typing.edited = false;
    const QString typed = typing.typed;
    // The keyring answers later (after a prompt, maybe).
    SecretJob *job = Config::storeTrimmed(typed, gemini ? Config::Key::geminiKey : Config::Key::grokKey, this);
    typing.writing = job;
    typing.writingTyped = !typed.isEmpty();
    // The lambda keeps its own copy of the text, since the draft may have moved on by the time the
    // job ends. With this view as context, the connection ends when the view is destroyed. The job
    // is deleted later because it is still emitting here.
    connect(job, &SecretJob::finished, this, [this, job, gemini, typed] {
        job->deleteLater();
        keyWritten(gemini, typed, std::nullopt);
    });
    connect(job, &SecretJob::failed, this, [this, job, gemini, typed](const SecretError &error) {
        job->deleteLater();
        keyWritten(gemini, typed, error);
    });
    return job;
}

void SettingsView::keyWritten(bool gemini, const QString &typed, const std::optional<SecretError> &error)
{
    // Two checks protect newer text. If "abc" is being written and the user types "abcd", edited
    // is true and the field stays. If "abcd" has been committed as well, edited is false again,
    // but the text differs from "abc", so the first job's end still leaves it alone.
    KeyDraft &typing = draft(gemini);
    // Kept or not, the field goes back to showing what is kept, unless the
    // user has typed on meanwhile.
    if (!typing.edited && typing.typed == typed) {
        typing.typed.clear();
        emit gemini ? geminiKeyChanged() : grokKeyChanged();
    }
    if (error)
        setStatus(error->description());
    emit keptKeysChanged();
}

QString SettingsView::keyPlaceholder(bool gemini) const
{
    const Secrets &secrets = Secrets::shared();
    const auto kept = secrets.value(gemini ? Config::Key::geminiKey : Config::Key::grokKey);
    // A key with no value and a key with an empty one look the same to the user: no placeholder.
    if (!kept || kept->isEmpty())
        return {};
    return secrets.location() == Secrets::Location::keyring
               ? QStringLiteral("Stored in the desktop keyring — type to replace")
               : QStringLiteral("Stored in the settings file — type to replace");
}

void SettingsView::setGeminiModel(const QString &model)
{
    if (model == m_geminiModel)
        return;
    if (kept(store().setString(Config::Key::geminiModel, model)))
        m_geminiModel = model;
    // Sent even when the write failed, so that a picker already showing the new choice reads the
    // old one back.
    emit geminiModelChanged();
}

void SettingsView::setGrokKey(const QString &key)
{
    setTyped(false, key);
}

void SettingsView::setGrokModel(const QString &model)
{
    if (model == m_grokModel)
        return;
    m_grokModel = model;
    // Only the stored value is trimmed. The field keeps the raw text, so a space typed between two
    // words does not vanish under the cursor.
    kept(store().setString(Config::Key::grokModel, trimmedOfSpacesAndTabs(model)));
    emit grokModelChanged();
}

void SettingsView::setRestoreClipboard(bool on)
{
    if (on == m_restoreClipboard)
        return;
    if (kept(store().setBoolean(Config::Key::restoreClipboard, on)))
        m_restoreClipboard = on;
    emit restoreClipboardChanged();
}

void SettingsView::setExplainLanguage(const QString &id)
{
    if (id == m_explainLanguage)
        return;
    if (kept(store().setString(Config::Key::explainLanguage, OutputLanguage::find(id).id)))
        m_explainLanguage = id;
    emit explainLanguageChanged();
}

void SettingsView::setAccountURL(const QString &url)
{
    if (url == m_accountURL)
        return;
    m_accountURL = url;
    emit accountURLChanged();
}

void SettingsView::setAccountEmail(const QString &email)
{
    if (email == m_accountEmail)
        return;
    m_accountEmail = email;
    emit accountEmailChanged();
    emit canSendCodeChanged();
}

void SettingsView::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    emit codeChanged();
    emit canVerifyChanged();
}

QVariantList SettingsView::providerOptions() const
{
    const auto option = [](Config::Provider provider, const QString &label) {
        return QVariantMap{{QStringLiteral("value"), Config::rawValue(provider)}, {QStringLiteral("label"), label}};
    };
    // The first label contains the model name, which is why the property is notified by
    // modelChanged.
    return {
        option(Config::Provider::ollama, QStringLiteral("Office server (") + m_model + QLatin1Char(')')),
        option(Config::Provider::gemini, QStringLiteral("Google Gemini (internet)")),
        option(Config::Provider::grok, QStringLiteral("xAI Grok (paid credits)")),
        option(Config::Provider::account, QStringLiteral("Varnelo account (your plan)")),
    };
}

QStringList SettingsView::modelOptions() const
{
    // Without installed models the list stays empty. Otherwise a current model that is not
    // installed is added at the end: installed a and b with model c gives a, b, c.
    QStringList options = m_installed;
    if (!options.isEmpty() && !options.contains(m_model))
        options.append(m_model);
    return options;
}

QStringList SettingsView::geminiModelOptions() const
{
    // Works on a copy of the fixed list, so a stored model outside it can still be shown as
    // selected.
    QStringList options = geminiModelList;
    if (!options.contains(m_geminiModel))
        options.append(m_geminiModel);
    return options;
}

QString SettingsView::connectionLabel() const
{
    return m_status.isEmpty() ? QStringLiteral("Connection") : m_status;
}

QString SettingsView::grokCaption() const
{
    return QStringLiteral("Text is sent to xAI. Requires credits on your account (console.x.ai).");
}

QVariantMap SettingsView::accountPage() const
{
    // Passes the saved address, not the one being typed in the e-mail field. The time is taken at
    // each call, so the content moves on only when the property is read again.
    return AccountPageText::content(m_accountInfo, m_signedInEmail, Config::accountEmail(), m_status,
                                    QDateTime::currentDateTimeUtc());
}

QVariantList SettingsView::languageRows() const
{
    QVariantList rows;
    for (const OutputLanguage &language : OutputLanguage::all()) {
        rows.append(QVariantMap{{QStringLiteral("id"), language.id}, {QStringLiteral("label"), language.label}});
    }
    return rows;
}

QVariantList SettingsView::explainOptions() const
{
    QVariantList options;
    for (const OutputLanguage &language : OutputLanguage::all())
        options.append(QVariantMap{{QStringLiteral("id"), language.id}, {QStringLiteral("label"), language.label}});
    return options;
}

void SettingsView::setLanguageEnabled(const QString &id, bool on)
{
    QStringList chosen = m_enabledLanguages;
    if (on) {
        if (chosen.contains(id))
            return;
        chosen.append(id);
    } else {
        // The last enabled language stays on.
        if (!chosen.contains(id) || chosen.size() <= 1) {
            emit enabledLanguagesChanged(); // the toggle shows the kept state again
            return;
        }
        chosen.removeAll(id);
    }
    // The store gets the ids in the order of OutputLanguage::all(), not in click order. If that
    // order is a, b, c and a and c are on, turning on b makes chosen a, c, b, but a, b, c is
    // written.
    QStringList ordered;
    for (const OutputLanguage &language : OutputLanguage::all()) {
        if (chosen.contains(language.id))
            ordered.append(language.id);
    }
    if (kept(OutputLanguage::setEnabledIDs(ordered)))
        m_enabledLanguages = chosen;
    emit enabledLanguagesChanged(); // a change not kept: the toggle shows the kept state again
}

QString SettingsView::version() const
{
    return Bundle::string(Bundle::versionKey).value_or(QStringLiteral("?"));
}

bool SettingsView::showUpdates() const
{
    return !Config::isSandboxed();
}

QString SettingsView::updatesDetail() const
{
    // Varnelo never installs anything itself: a build with a feed announces
    // a newer version and links to it, any other copy is the package manager's.
    return m_services.updateFeed
               ? QStringLiteral("Varnelo checks once a day and tells you when a newer version is out, with a link "
                                "to its download page.")
               : QStringLiteral("Your package manager keeps Varnelo up to date.");
}

void SettingsView::checkForUpdates()
{
    if (m_services.checkForUpdates)
        m_services.checkForUpdates();
}

bool SettingsView::launchAtLogin() const
{
    // Asked afresh on each read and not cached, since the state belongs to the platform. Without a
    // login item the answer is off.
    return m_services.loginItem && m_services.loginItem->status() == LoginItem::Status::enabled;
}

void SettingsView::setLaunchAtLogin(bool on)
{
    // The signal goes out although nothing changes, so a switch that has already flipped returns
    // to the real state.
    if (!m_services.loginItem || on == launchAtLogin()) {
        emit launchAtLoginChanged();
        return;
    }
    const auto error = on ? m_services.loginItem->registerItem() : m_services.loginItem->unregisterItem();
    if (error)
        qWarning().noquote() << QStringLiteral("Login item error: ") + *error;
    // The switch shows the platform's real state, also after a refusal.
    emit launchAtLoginChanged();
}

void SettingsView::appeared()
{
    if (m_page == SettingsPage::account)
        runConnectionCheck();
}

bool SettingsView::kept(const std::optional<SettingsError> &error)
{
    // Success maps to an empty sentence, so a kept change clears an earlier problem. Two failures
    // in a row with the same sentence signal once.
    const QString problem = error ? error->description() : QString();
    if (problem != m_saveProblem) {
        m_saveProblem = problem;
        emit saveProblemChanged();
    }
    return !error;
}

void SettingsView::setStatus(const QString &status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void SettingsView::setInstalled(const QStringList &installed)
{
    if (installed == m_installed)
        return;
    m_installed = installed;
    emit installedChanged();
    emit modelOptionsChanged();
}

void SettingsView::setAccountInfo(const std::optional<AccountInfo> &info)
{
    // Unlike its neighbours this does not compare first, so each result is signalled, even one
    // equal to the last.
    m_accountInfo = info;
    emit accountInfoChanged();
}

void SettingsView::setSignedInEmail(const QString &email)
{
    if (email == m_signedInEmail)
        return;
    m_signedInEmail = email;
    emit signedInEmailChanged();
}

void SettingsView::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
    // Both flags are signalled with the busy state so that bindings on them are evaluated again
    // when work starts or ends.
    emit canSendCodeChanged();
    emit canVerifyChanged();
}

void SettingsView::setCodeSent(bool sent)
{
    if (sent == m_codeSent)
        return;
    m_codeSent = sent;
    emit codeSentChanged();
}
