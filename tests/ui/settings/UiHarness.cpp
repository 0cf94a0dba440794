/*
 * Backs QML tests with C++ objects: reset() builds a new settings store, fake platform and account
 * server, and later calls hand out windows and models wired to them. It has to run first, because
 * many methods dereference those objects without a null check. Windows and models borrow raw
 * pointers through services(), so reset() and shutdown() take them down before what they point to.
 * The loopback servers for Ollama, the cloud providers and the image trap start on demand and last
 * until the next reset. Tests script the answers before acting and read the recorded requests
 * afterwards.
 */
#include "UiHarness.h"

#include "HostileText.h"
#include "PlainTextCheck.h"

#include "AccessibilityPermission.h"
#include "Account.h"
#include "AccountTestServer.h"
#include "FakePlatform.h"
#include "Config.h"
#include "KeyringSecretStore.h"
#include "Notifications.h"
#include "SecretOutcome.h"
#include "SecretServiceSession.h"
#include "Secrets.h"
#include "SettingsStore.h"
#include "SettingsTabsController.h"
#include "SettingsWindow.h"
#include "SignInWindow.h"
#include "SignInViewModel.h"
#include "TestHttpServer.h"
#include "TestSettings.h"

#include <QDir>
#include <QGuiApplication>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <chrono>

using namespace std::chrono_literals;

UiHarness::UiHarness(QObject *parent)
    : QObject(parent)
{
}

UiHarness::~UiHarness()
{
    // May follow an explicit shutdown(): the second run finds empty pointers and a null m_models,
    // so it has no further effect.
    shutdown();
}

void UiHarness::shutdown()
{
    // The windows were built from services() and hold raw pointers to the account and permission,
    // so they close while those still exist.
    m_settingsWindow.reset();
    m_signInWindow.reset();
    // useKeyring() registered the raw pointer of m_secrets as the shared one. It is withdrawn
    // before the object dies, so that nobody can reach a destroyed Secrets.
    Secrets::setShared(nullptr);
    m_secrets.reset();
    m_keyring.reset();
    // m_models is also a child of the harness. Setting it to null after the delete keeps a later
    // shutdown() or reset() from deleting it twice.
    delete m_models;
    m_models = nullptr;
    m_ollama.reset();
    m_cloud.reset();
    m_trap.reset();
    m_accountServer.reset();
}

// Rebuilds the state in dependency order. The keyring session is left running on purpose:
// useKeyring() picks it up again, and shutdown() is what ends it.
void UiHarness::reset(bool accountOnly)
{
    m_settingsWindow.reset();
    m_signInWindow.reset();
    // Deleting the holder also cuts the connection made by signedOutNotifications(), which uses it
    // as context, so an earlier test's counter stops here.
    delete m_models;
    m_models = new QObject(this);
    m_ollama.reset();
    m_cloud.reset();
    m_trap.reset();
    m_accountServer = std::make_unique<AccountTestServer>(120s);
    if (!m_accountServer->listen())
        qFatal("The account test server could not listen");
    // Tests that script nothing get the sample answers; setAccountStatus() and setBilling()
    // replace them.
    m_accountServer->script.status = AccountTestServer::sampleStatus();
    m_accountServer->script.billing = AccountTestServer::sampleBilling();

    QVariantMap bundle{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.4.2")}};
    // accountURL() reads the address of the running server, so the server has to listen before the
    // bundle is filled.
    if (accountOnly)
        bundle.insert(QStringLiteral("MorvantaCloudURL"), accountURL());
    // The account and the permission hold references to the old platform, so they go before
    // m_platform is replaced below.
    m_account.reset();
    m_permission.reset();
    // Emptied first because the assignment alone would construct the new TestSettings before
    // destroying the old one, and the old destructor would then run after the new setup.
    m_settings.reset();
    m_settings = std::make_unique<TestSettings>(bundle);
    m_platform = std::make_unique<FakePlatform>();
    m_account = std::make_unique<Account>(*m_platform);
    m_permission = std::make_unique<AccessibilityPermission>(*m_platform, false);
    m_updateChecks = 0;
    m_updateFeed = false;
    Secrets::setShared(nullptr);
    m_secrets.reset();
    m_terms = DesktopTerms::commandKey();
    m_signedOut = 0;
    // Environment variables outlive the objects above. Left set by cloudAnswers(), they would send
    // the next test's requests to a server that is gone.
    qunsetenv("VARNELO_GEMINI_BASE_URL");
    qunsetenv("VARNELO_XAI_BASE_URL");
}

void UiHarness::setSetting(const QString &key, const QVariant &given)
{
    // Arrays arrive from QML as script values.
    const QVariant value = given.typeId() == qMetaTypeId<QJSValue>() ? given.value<QJSValue>().toVariant() : given;
    // The stored type follows the type QML passed. QML numbers may arrive as doubles, so 3.0 is
    // stored as the integer 3 and a fraction does not survive.
    SettingsStore &store = SettingsStore::shared();
    switch (value.typeId()) {
    case QMetaType::Bool:
        store.setBoolean(key, value.toBool());
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
        store.setInteger(key, value.toLongLong());
        break;
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        store.setStringArray(key, value.toStringList());
        break;
    default:
        // An undefined or null value from QML removes the key, which lets a test return to the
        // unset state.
        if (value.isNull())
            store.remove(key);
        else
            store.setString(key, value.toString());
    }
}

void UiHarness::breakSettingsFile()
{
    m_settings->breakFile();
}

void UiHarness::mendSettingsFile()
{
    m_settings->mendFile();
}

QString UiHarness::brokenSettingsSentence() const
{
    return m_settings->brokenFileSentence();
}

// Asks the store for one type after another and returns the first that answers: string, boolean,
// integer, then list. An absent key gives an invalid QVariant, which QML sees as undefined.
QVariant UiHarness::setting(const QString &key) const
{
    const SettingsStore &store = SettingsStore::shared();
    if (const auto text = store.string(key))
        return *text;
    if (const auto flag = store.boolean(key))
        return *flag;
    if (const auto number = store.integer(key))
        return *number;
    if (const auto list = store.stringArray(key))
        return *list;
    return {};
}

// Each call starts a new server and drops the previous one, so an address returned earlier stops
// working.
QString UiHarness::ollamaServer(const QStringList &models)
{
    m_ollama = std::make_unique<TestHttpServer>(120s);
    if (!m_ollama->listen())
        qFatal("The Ollama test server could not listen");
    QJsonArray list;
    for (const QString &name : models)
        list.append(QJsonObject{{QStringLiteral("name"), name}});
    // For the models a and b the body is {"models":[{"name":"a"},{"name":"b"}]}; an empty list
    // still gives a valid answer with no models.
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("models"), list}}).toJson(QJsonDocument::Compact);
    m_ollama->route("GET", "/api/tags", ScriptedResponse::body(200, body));
    return m_ollama->url(QString()).toString();
}

QString UiHarness::deadAddress() const
{
    return QStringLiteral("http://127.0.0.1:9");
}

void UiHarness::cloudAnswers(int status)
{
    m_cloud = std::make_unique<TestHttpServer>(120s);
    if (!m_cloud->listen())
        qFatal("The OpenAI-compatible test server could not listen");
    // The status is captured by value because the handler runs long after this call has returned.
    m_cloud->setFallback([status](const RecordedRequest &) {
        return ScriptedResponse::body(status, R"({"data":[]})");
    });
    // Both providers get the same base address, so cloudRequests() counts their requests together.
    // Calling this again starts from a new server and a count of zero.
    const QByteArray base = m_cloud->url(QStringLiteral("/v1/")).toString().toUtf8();
    qputenv("VARNELO_GEMINI_BASE_URL", base);
    qputenv("VARNELO_XAI_BASE_URL", base);
}

int UiHarness::cloudRequests() const
{
    // Zero also stands for no server, so a test that expects no request should have called
    // cloudAnswers() first.
    return m_cloud ? int(m_cloud->requests().size()) : 0;
}

bool UiHarness::cloudRequestCarries(const QString &text) const
{
    if (!m_cloud || m_cloud->requests().isEmpty())
        return false;
    // Looks at the latest request alone. The text may be part of a longer value, so a key abc is
    // found in a header value "Bearer abc"; header names and the body are not searched.
    const RecordedRequest request = m_cloud->requests().last();
    const QByteArray wanted = text.toUtf8();
    if (request.query.contains(wanted))
        return true;
    for (const auto &[name, value] : request.headers) {
        if (value.contains(wanted))
            return true;
    }
    return false;
}

// Needs reset() first, since loading takes m_models. The session is started once and shared by
// later tests, while the service name and the Secrets object are new on each call.
bool UiHarness::useKeyring()
{
    if (!m_keyring) {
        m_keyring = std::make_unique<SecretServiceSession>(SecretServiceSession::Keyring::running,
                                                           SecretServiceSession::Bus::current);
        if (!m_keyring->isReady() || !m_keyring->watchCalls()) {
            // The reason is read before the session is dropped. With m_keyring empty again, the
            // next call makes a fresh attempt.
            qWarning().noquote() << "No keyring for the test:" << m_keyring->failure();
            m_keyring.reset();
            return false;
        }
    }
    // Each test keeps its keys under a service of its own.
    static int serial = 0;
    // The first call's name ends in 1 and the second's in 2. The counter is static, so two harness
    // objects in one process do not share a name either.
    m_keyringService = QStringLiteral("Varnelo-ui-%1").arg(++serial);
    // The assignment below destroys the previous Secrets, so the shared pointer to it is withdrawn
    // first.
    Secrets::setShared(nullptr);
    m_secrets = std::make_unique<Secrets>(std::make_unique<KeyringSecretStore>(m_keyringService));
    Secrets::setShared(m_secrets.get());
    // A finished load is not enough: if the secrets ended up anywhere but in the keyring, the test
    // could not check keyring behaviour.
    if (!SecretOutcome::of(m_secrets->load(m_models)).finished
        || m_secrets->location() != Secrets::Location::keyring)
        return false;
    // The session counts across tests and the load may write too, so the count so far becomes the
    // baseline: 3 here and 5 later means 2 writes. A negative count means the calls cannot be
    // counted.
    m_keyringWritesBefore = m_keyring->calls(QStringLiteral("CreateItem"));
    return m_keyringWritesBefore >= 0;
}

QVariant UiHarness::keyringValue(const QString &key) const
{
    if (!m_keyring)
        return {};
    // Searches under this test's service name, so a key left by an earlier test is not found.
    const auto value = m_keyring->lookup(key, m_keyringService);
    return value ? QVariant(*value) : QVariant();
}

int UiHarness::keyringWrites()
{
    // -1 tells a missing session apart from a session without new writes, which gives 0.
    return m_keyring ? m_keyring->calls(QStringLiteral("CreateItem")) - m_keyringWritesBefore : -1;
}

bool UiHarness::storeSecret(const QString &key, const QString &value)
{
    // Goes through Config rather than m_secrets, so it can be used without useKeyring() as well.
    return SecretOutcome::of(Config::storeTrimmed(value, key, m_models)).finished;
}

QString UiHarness::accountURL() const
{
    return m_accountServer->url().toString();
}

void UiHarness::setAccountStatus(const QVariantMap &status)
{
    // Replaces the whole object. To vary one field, take sampleStatus(), change it and pass the
    // result back.
    m_accountServer->script.status = QJsonObject::fromVariantMap(status);
}

QVariantMap UiHarness::sampleStatus() const
{
    return AccountTestServer::sampleStatus().toVariantMap();
}

void UiHarness::setBilling(const QVariantMap &billing)
{
    m_accountServer->script.billing = QJsonObject::fromVariantMap(billing);
}

QVariantMap UiHarness::sampleBilling() const
{
    return AccountTestServer::sampleBilling().toVariantMap();
}

void UiHarness::setLinkPolls(int polls)
{
    m_accountServer->script.linkPolls = polls;
}

void UiHarness::answerNext(const QString &endpoint, int status, const QString &body, int delayMs)
{
    ScriptedResponse response = ScriptedResponse::body(status, body.toUtf8());
    // Delaying the first piece holds back the start of the body; zero or a negative delay leaves
    // the response as it was built.
    if (delayMs > 0)
        response.pieces.first().delayMs = delayMs;
    m_accountServer->answerNext(endpoint.toUtf8(), response);
}

int UiHarness::accountRequests(const QString &endpoint) const
{
    return int(m_accountServer->requestsTo(endpoint.toUtf8()).size());
}

QString UiHarness::lastRequestBody(const QString &endpoint) const
{
    const auto requests = m_accountServer->requestsTo(endpoint.toUtf8());
    // An empty string means either no request or an empty body; accountRequests() tells the two
    // apart.
    return requests.isEmpty() ? QString() : QString::fromUtf8(requests.last().body);
}

void UiHarness::signIn(const QString &email)
{
    // The server learns the token before it is stored, so it is already accepted when the
    // application starts to use it. No sign-in request is made.
    m_accountServer->validTokens.insert(m_accountServer->script.token);
    SettingsStore::shared().setString(QStringLiteral("accountToken"), m_accountServer->script.token);
    SettingsStore::shared().setString(QStringLiteral("accountEmail"), email);
}

// The feed flag and the terms are read at this moment, so setUpdateFeed() and
// useControlKeyDesktop() have to come before the window or controller is made. The update check is
// replaced by a counter.
SettingsServices UiHarness::services()
{
    SettingsServices services;
    services.account = m_account.get();
    services.permission = m_permission.get();
    services.workspace = &m_platform->workspace();
    services.loginItem = &m_platform->loginItem();
    services.checkForUpdates = [this] { ++m_updateChecks; };
    services.updateFeed = m_updateFeed;
    services.terms = m_terms;
    return services;
}

QObject *UiHarness::openSettingsWindow(int page)
{
    if (!m_settingsWindow)
        m_settingsWindow = std::make_unique<SettingsWindow>(services());
    // The window is reused until the next reset, even when another page is asked for. A negative
    // page means no particular page, while 0 is passed on as a real one.
    m_settingsWindow->open(page < 0 ? std::nullopt : std::optional(SettingsPage::Value(page)));
    return m_settingsWindow->window();
}

QObject *UiHarness::settingsController() const
{
    return m_settingsWindow ? m_settingsWindow->controller() : nullptr;
}

QObject *UiHarness::openSignInWindow()
{
    if (!m_signInWindow)
        m_signInWindow = std::make_unique<SignInWindow>(services());
    m_signInWindow->open();
    return m_signInWindow->window();
}

QObject *UiHarness::signInModel() const
{
    // Null until openSignInWindow() has run after the last reset.
    return m_signInWindow ? m_signInWindow->model() : nullptr;
}

bool UiHarness::signInWindowVisible() const
{
    return m_signInWindow && m_signInWindow->isVisible();
}

QObject *UiHarness::makeController(int page, bool shown)
{
    // Makes a new controller on each call, unlike openSettingsWindow(). It is tied to m_models, so
    // its life does not depend on the QML test keeping a reference.
    auto *controller = new SettingsTabsController(
        page < 0 ? std::nullopt : std::optional(SettingsPage::Value(page)), services(), m_models);
    controller->setShown(shown);
    return controller;
}

QObject *UiHarness::makeSignIn()
{
    return new SignInViewModel(*m_account, m_terms.hotkey, m_models);
}

void UiHarness::setTrusted(bool trusted)
{
    // Both flags move together, so a test sees the permission either fully granted or fully
    // absent.
    m_platform->trust().trusted = trusted;
    m_platform->trust().postEvents = trusted;
}

void UiHarness::useControlKeyDesktop()
{
    // reset() undoes this by setting the terms back and creating a new platform.
    m_terms = DesktopTerms::controlKey();
    m_platform->trust().texts.resetLabel.clear();
}

QStringList UiHarness::trustLog() const
{
    return m_platform->trust().log;
}

QStringList UiHarness::openedURLs() const
{
    QStringList urls;
    for (const QUrl &url : m_platform->workspace().openedURLs())
        urls.append(url.toString());
    return urls;
}

void UiHarness::refuseLoginItem(const QString &reason)
{
    m_platform->loginItem().refusal = reason;
}

bool UiHarness::loginItemEnabled() const
{
    return m_platform->loginItem().state == LoginItem::Status::enabled;
}

void UiHarness::signedOutNotifications()
{
    // Call it once per test and after reset(): a second connection would count each signal twice,
    // and the context has to exist.
    connect(&Notifications::instance(), &Notifications::signedOut, m_models, [this] { ++m_signedOut; });
}

void UiHarness::keys(QObject *window, const QString &text, int key)
{
    auto *target = qobject_cast<QWindow *>(window);
    if (!target)
        return;
    // Characters are sent one by one as Latin-1, so the text has to stay within that range. For
    // "ab" and Qt::Key_Return the window gets a, b and then Return; an object that is no QWindow
    // gets nothing.
    for (const QChar c : text)
        QTest::keyClick(target, c.toLatin1());
    if (key != 0)
        QTest::keyClick(target, Qt::Key(key));
}

void UiHarness::setDark(bool dark)
{
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, const char *color) { palette.setColor(role, QColor(color)); };
    if (dark) {
        set(QPalette::Window, "#2a2a2d");
        set(QPalette::WindowText, "#f2f2f4");
        set(QPalette::Base, "#1f1f22");
        set(QPalette::AlternateBase, "#2c2c2f");
        set(QPalette::Text, "#f2f2f4");
        set(QPalette::Button, "#3a3a3e");
        set(QPalette::ButtonText, "#f2f2f4");
        set(QPalette::Highlight, "#4c8dff");
        set(QPalette::HighlightedText, "#ffffff");
        set(QPalette::PlaceholderText, "#8e8e93");
        set(QPalette::ToolTipBase, "#3a3a3e");
        set(QPalette::ToolTipText, "#f2f2f4");
        set(QPalette::Light, "#4a4a4f");
        set(QPalette::Midlight, "#3f3f44");
        set(QPalette::Mid, "#2f2f33");
        set(QPalette::Dark, "#1a1a1c");
        set(QPalette::Shadow, "#000000");
        // The calls above set a role for all colour groups, so the disabled colours have to come
        // after them or they would be overwritten.
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor("#77777c"));
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor("#77777c"));
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor("#77777c"));
    } else {
        set(QPalette::Window, "#efeff2");
        set(QPalette::WindowText, "#1d1d1f");
        set(QPalette::Base, "#ffffff");
        set(QPalette::Text, "#1d1d1f");
        set(QPalette::Button, "#f7f7f8");
        set(QPalette::ButtonText, "#1d1d1f");
        set(QPalette::Highlight, "#2f6fed");
        set(QPalette::HighlightedText, "#ffffff");
        set(QPalette::PlaceholderText, "#8e8e93");
        palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor("#a8a8ad"));
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor("#a8a8ad"));
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor("#a8a8ad"));
    }
    // Applies to the whole application and is not undone by reset(), so a test that needs a
    // certain look sets it itself.
    QGuiApplication::setPalette(palette);
}

QString UiHarness::screenshotPath(const QString &name) const
{
    // Makes missing parent folders too and leaves an existing folder alone, so the caller can save
    // right away.
    QDir().mkpath(QStringLiteral(VARNELO_SCREENSHOT_DIR));
    return QStringLiteral(VARNELO_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
}

QString UiHarness::hostileName(const QString &name)
{
    if (!m_trap) {
        m_trap = std::make_unique<TestHttpServer>(120s);
        if (!m_trap->listen())
            qFatal("The image trap could not listen");
    }
    QString server = m_trap->url(QString()).toString();
    // withImage() gets the base without a final slash, whether or not url() ends in one.
    if (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return HostileText::withImage(server, name);
}

QStringList UiHarness::fetchedImages() const
{
    QStringList paths;
    // The list is empty as well when the trap was never started, so a test for "nothing was
    // fetched" has to show a name from hostileName() first.
    if (m_trap) {
        for (const RecordedRequest &request : m_trap->requests())
            paths.append(QString::fromUtf8(request.path));
    }
    return paths;
}

QStringList UiHarness::richTextItems(QObject *item) const
{
    const auto *quickItem = qobject_cast<QQuickItem *>(item);
    // The item serves to find its window. An object that is no QQuickItem, or an item not yet in a
    // window, leads to a null window being passed.
    return PlainTextCheck::richTextItems(quickItem ? quickItem->window() : nullptr);
}
