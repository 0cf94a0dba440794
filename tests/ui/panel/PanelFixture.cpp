/*
 * Drives a real chat panel for tests against local test servers and a fake platform, so that a
 * test can script replies, send input and read back what happened. Replies wait in two queues, one
 * for writing and one for explanations; when the model sends a request, the server's handler sorts
 * it by its prompt and takes the head of the matching queue. Scripts therefore have to be queued
 * before the request they answer arrives. The panel's and model's callbacks feed counters that QML
 * watches through one shared signal. A test starts from reset(), changes settings or scripts, and
 * then calls open(), which waits for the keyboard before keys are sent.
 */
#include "PanelFixture.h"

#include "HostileText.h"
#include "PlainTextCheck.h"

#include <QAccessible>

#include "AccountLimit.h"
#include "ChatViewPresenter.h"
#include "AccountUsage.h"
#include "Config.h"
#include "OutputLanguage.h"
#include "StreamBodies.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QPainter>
#include <QPalette>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

namespace {

// Tells the two kinds of request apart by the opening words of the first message, so it depends on
// the wording of the explanation prompt: if that changes, explanations are taken for writing. A
// body without messages gives an undefined first value, hence an empty string, and also counts as
// writing.
bool isExplanation(const RecordedRequest &request)
{
    const QJsonArray messages = request.json().value(QStringLiteral("messages")).toArray();
    return messages.first().toObject().value(QStringLiteral("content")).toString().startsWith(
        QStringLiteral("Give the meaning"));
}

// Builds a streamed reply with one line per piece, then a closing line with empty content and done
// set to true. With no pieces the reply is that closing line alone, a finished but empty answer.
ScriptedResponse ndjson(const QStringList &pieces, int delayMs)
{
    QList<QByteArray> lines;
    for (const QString &piece : pieces)
        lines << StreamBodies::ndjsonLine(piece);
    lines << QByteArray(R"({"message":{"role":"assistant","content":""},"done":true})" "\n");
    return ScriptedResponse::stream(lines, delayMs, "application/x-ndjson");
}

// The displays as the platform reports them, from Qt's screens.
QList<ScreenFrame> qtScreens()
{
    QList<ScreenFrame> frames;
    const QScreen *primary = QGuiApplication::primaryScreen();
    // Without a primary screen the list stays empty, and open() then falls back to a fixed height.
    if (!primary)
        return frames;
    const QRectF p = primary->geometry();
    // Qt measures y downwards from the top; the result measures it upwards from the bottom edge of
    // the primary screen. On a 1920 by 1080 screen with a 30 point bar at the top, the available
    // area starts at y 30 and is 1050 high, so its bottom is 1080 and the flipped y is 1080 - 1080
    // = 0. In a flipped rectangle bottom(), which is y plus height, is the upper edge, here 1050.
    const auto flip = [&](const QRectF &r) {
        return QRectF(r.left() - p.left(), p.bottom() - r.bottom(), r.width(), r.height());
    };
    frames << ScreenFrame{flip(p), flip(primary->availableGeometry())};
    return frames;
}

QPalette darkPalette()
{
    QPalette palette;
    const QColor window(0x2b, 0x2b, 0x2d);
    const QColor text(0xf2, 0xf2, 0xf2);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(0x1f, 0x1f, 0x21));
    palette.setColor(QPalette::AlternateBase, QColor(0x34, 0x34, 0x37));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3d));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(0x0a, 0x84, 0xff));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3d));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    palette.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4d));
    palette.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x43));
    palette.setColor(QPalette::Mid, QColor(0x30, 0x30, 0x33));
    palette.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1c));
    palette.setColor(QPalette::Shadow, Qt::black);
    // The calls above name no colour group and so set every group, the disabled one included.
    // These come after them, or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x84));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x84));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x84));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(0x33, 0x33, 0x36));
    return palette;
}

} // namespace

PanelFixture::PanelFixture(QObject *parent)
    : QObject(parent)
{
    // The servers listen before anything else because reset(), at the end of this constructor,
    // stores the address of the first one in the settings.
    m_ollama.listen();
    m_account.listen();
    m_ollama.setFallback([this](const RecordedRequest &request) {
        QList<ScriptedResponse> &queue = isExplanation(request) ? m_explanations : m_writings;
        // A request nobody scripted fails at once with a 500, so the test sees an error instead of
        // waiting for an answer.
        if (queue.isEmpty())
            return ScriptedResponse::body(500, R"({"error":"nothing scripted"})");
        return queue.takeFirst();
    });
    m_model.setUsageFetcher(AccountUsage::fetcher());
    // The counters are plain members exposed as properties, and changing them from C++ notifies
    // nobody, so each callback emits the signal itself.
    m_model.onClose = [this] {
        ++closeCount;
        emit countsChanged();
    };
    m_model.onOpenSettings = [this] {
        ++settingsCount;
        emit countsChanged();
    };
    m_model.onUse = [this](const QString &text) {
        used << text;
        emit countsChanged();
    };
    m_panel = std::make_unique<ChatPanel>(m_model, m_platform);
    m_panel->onCancel = [this] {
        ++cancelCount;
        emit countsChanged();
    };
    reset();
}

PanelFixture::~PanelFixture()
{
    // The panel was built on the model and the platform, so it goes while both still exist. The
    // palette belongs to the whole application and would otherwise carry over to whatever runs
    // next.
    m_panel.reset();
    QGuiApplication::setPalette(QPalette());
}

void PanelFixture::reset()
{
    m_panel->hide();
    // The window manager takes the keyboard away a moment after the panel
    // hides. Until then Qt still counts the panel active, and the next open()
    // would take that for the panel being shown anew and then lose the
    // keyboard halfway through the test.
    (void)QTest::qWaitFor([this] { return !m_panel->window()->isActive(); }, 5000);
    // Running work is stopped before the queues are emptied and the settings put back, so that it
    // does not run on into the next test.
    m_model.cancelExplanation();
    m_model.stop();
    m_model.setPastesByHand(false);
    m_writings.clear();
    m_explanations.clear();
    m_settings.setBundle({});
    // The file is mended before the keys are removed, since the store keeps no change while it is
    // broken.
    m_settings.mendFile();
    for (const QString &key : {Config::Key::provider, Config::Key::geminiModel, Config::Key::outputLanguage,
                               Config::Key::enabledLanguages, Config::Key::explainLanguage, Config::Key::accountToken,
                               Config::Key::accountURL, Config::Key::adoptedCloudURL})
        m_settings.store().remove(key);
    useProvider(QStringLiteral("ollama"));
    m_settings.store().setString(Config::Key::ollamaURL, m_ollama.url(QString()).toString());
    m_account.script = AccountTestServer::Script();
    m_account.script.status = AccountTestServer::sampleStatus();
    m_model.setSourceAppName(QString());
    m_model.setSourceAppIcon(QImage());
    m_model.setServerOnline(std::nullopt);
    m_platform.screens().list = qtScreens();
    setDarkPalette(false);
    m_model.begin(QString(), true);
    // Cleared last, so that callbacks set off by the steps above are not counted for the next
    // test.
    closeCount = cancelCount = settingsCount = 0;
    used.clear();
    emit countsChanged();
}

bool PanelFixture::open(const QString &selection, bool editable)
{
    m_model.begin(selection, editable);
    // A caret 40 points from the left, 120 points below the top of the display.
    const QList<ScreenFrame> screens = m_platform.screens().list;
    // Screen frames are measured upwards, so bottom() is the top of the display. With a height of
    // 1080 the caret is placed at y 960; with no screen the top is taken as 800 and the caret is
    // at 680.
    const qreal top = screens.isEmpty() ? 800 : screens.first().frame.bottom();
    m_panel->place(QRectF(40, top - 120, 2, 16));
    m_model.requestFocus();
    // Keys reach only the active window; the input takes the focus one turn
    // of the event loop after the request.
    const bool active = QTest::qWaitForWindowActive(m_panel->window(), 10000);
    const bool focused = QTest::qWaitFor(
        [this] {
            // An active window is not enough: the focus must have reached the item named "editor",
            // or typed text would go elsewhere. Renaming that item in the QML makes open() answer
            // false after the wait.
            const QQuickItem *item = static_cast<QQuickWindow *>(m_panel->window())->activeFocusItem();
            return item && item->objectName() == QLatin1String("editor");
        },
        5000);
    return active && focused;
}

void PanelFixture::scriptWriting(const QStringList &pieces, int delayMs)
{
    // Replies are used in the order they were queued, so several calls script several requests in
    // a row. Silence and failures take a place in the same queue.
    m_writings << ndjson(pieces, delayMs);
}

void PanelFixture::scriptWritingSilence()
{
    m_writings << ScriptedResponse::silence();
}

void PanelFixture::scriptWritingFailure(int status, const QString &body)
{
    m_writings << ScriptedResponse::body(status, body.toUtf8());
}

void PanelFixture::scriptExplanation(const QStringList &pieces, int delayMs)
{
    m_explanations << ndjson(pieces, delayMs);
}

void PanelFixture::scriptExplanationSilence()
{
    m_explanations << ScriptedResponse::silence();
}

void PanelFixture::scriptExplanationFailure(int status, const QString &body)
{
    m_explanations << ScriptedResponse::body(status, body.toUtf8());
}

int PanelFixture::writingRequests() const
{
    int count = 0;
    // Counts what the server recorded and not what was scripted, so a request answered with the
    // unscripted 500 is included.
    for (const RecordedRequest &request : m_ollama.requests())
        count += isExplanation(request) ? 0 : 1;
    return count;
}

void PanelFixture::useProvider(const QString &provider, const QString &geminiModel)
{
    m_settings.store().setString(Config::Key::provider, provider);
    // An empty name removes the key instead of storing an empty string, because the setting is
    // meant to be absent.
    if (geminiModel.isEmpty())
        m_settings.store().remove(Config::Key::geminiModel);
    else
        m_settings.store().setString(Config::Key::geminiModel, geminiModel);
    m_panel->presenter().refresh();
}

void PanelFixture::useAccountOnly(double fiveHourPercent, double weekPercent, bool noPlan)
{
    // Reset times are whole seconds since the epoch: at 1,000,000 the five-hour limit resets at
    // 1,007,200 and the weekly one at 1,259,200.
    const qint64 inTwoHours = QDateTime::currentSecsSinceEpoch() + 2 * 3600;
    const qint64 inThreeDays = QDateTime::currentSecsSinceEpoch() + 3 * 24 * 3600;
    QJsonObject status = AccountTestServer::sampleStatus();
    // Replaces the whole limits object of the sample status and leaves its other fields as they
    // are.
    status.insert(QStringLiteral("limits"),
                  QJsonObject{{QStringLiteral("5h"), QJsonObject{{QStringLiteral("percent"), fiveHourPercent},
                                                                {QStringLiteral("resets_at"), inTwoHours}}},
                              {QStringLiteral("week"), QJsonObject{{QStringLiteral("percent"), weekPercent},
                                                                  {QStringLiteral("resets_at"), inThreeDays}}}});
    m_account.script.status = status;
    m_account.script.noPlan = noPlan;
    // The service has to know the token and have its script in place before the usage is fetched
    // below, and the bundle's address has to be set before it is adopted.
    m_account.validTokens.insert(m_account.script.token);
    m_settings.setBundle({{QStringLiteral("MorvantaCloudURL"), m_account.url().toString()}});
    Config::adoptBundleCloudURL();
    m_settings.store().setString(Config::Key::accountToken, m_account.script.token);
    m_model.refreshUsage();
    m_panel->presenter().refresh();
}

void PanelFixture::setEnabledLanguages(const QStringList &ids)
{
    OutputLanguage::setEnabledIDs(ids);
    m_panel->presenter().refresh();
}

QStringList PanelFixture::symbolNames() const
{
    QStringList names;
    for (const QString &file : QDir(QStringLiteral(":/Varnelo/Ui/icons")).entryList({QStringLiteral("*.svg")}, QDir::Files))
        names.append(file.chopped(4));
    return names;
}

void PanelFixture::setSourceApp(const QString &name, bool withIcon)
{
    m_model.setSourceAppName(name);
    // Stays a null image when no icon is wanted, which is also what reset() passes.
    QImage icon;
    if (withIcon) {
        // A small stand-in application icon: a rounded blue square with a white page.
        icon = QImage(64, 64, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(0x35, 0x84, 0xe4));
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(18, 14, 28, 36), 3, 3);
    }
    m_model.setSourceAppIcon(icon);
}

void PanelFixture::setServerOnline(const QVariant &online)
{
    // An undefined value from QML arrives as an invalid variant; it and null both mean unknown,
    // which is kept apart from false.
    m_model.setServerOnline(online.isValid() && !online.isNull() ? std::optional<bool>(online.toBool())
                                                                 : std::nullopt);
}

void PanelFixture::key(int key, int modifiers)
{
    // Through the application's key delivery: shortcuts first, then the window.
    QTest::keyClick(m_panel->window(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
}

bool PanelFixture::sendKeyPress(int key, int modifiers)
{
    // Straight to the window, which answers whether it used the key.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    // A new event starts out accepted, so without this a key that nothing used could be reported
    // as used.
    press.setAccepted(false);
    QCoreApplication::sendEvent(m_panel->window(), &press);
    // Completes the key stroke; the answer comes from the press alone.
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
    QCoreApplication::sendEvent(m_panel->window(), &release);
    return press.isAccepted();
}

void PanelFixture::type(const QString &text)
{
    // A character outside Latin-1 turns into 0 here, which is why the text has to be ASCII.
    for (const QChar c : text)
        QTest::keyClick(m_panel->window(), c.toLatin1());
}

QVariant PanelFixture::limit(double fraction, int resetsInSeconds) const
{
    AccountLimit limit;
    limit.fraction = fraction;
    // Zero means a reset right now; a negative number leaves the time unset.
    if (resetsInSeconds >= 0)
        limit.resetsAt = QDateTime::currentDateTime().addSecs(resetsInSeconds);
    return QVariant::fromValue(limit);
}

void PanelFixture::showNotice(const QString &notice)
{
    m_model.setNotice(notice);
}

void PanelFixture::setDarkPalette(bool dark)
{
    QGuiApplication::setPalette(dark ? darkPalette() : QPalette());
}

QString PanelFixture::screenshot(const QString &name)
{
    const QDir folder(QStringLiteral(VARNELO_SCREENSHOT_DIR));
    // Saving an image does not create folders, so this one is made first. A failed save gives an
    // empty path.
    folder.mkpath(QStringLiteral("."));
    auto *window = static_cast<QQuickWindow *>(m_panel->window());
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    return window->grabWindow().save(path) ? path : QString();
}

QString PanelFixture::clipboardText()
{
    // A clipboard without text and one holding an empty string both read as empty.
    return m_platform.pasteboard().string().value_or(QString());
}

void PanelFixture::setClipboardText(const QString &text)
{
    m_platform.pasteboard().copyFromElsewhere(text);
}

QStringList PanelFixture::openedUrls()
{
    QStringList urls;
    for (const QUrl &url : m_platform.workspace().openedURLs())
        urls << url.toString();
    return urls;
}

QString PanelFixture::hostileMarkup() const
{
    return HostileText::relativeImage + HostileText::boldTag;
}

QStringList PanelFixture::richTextItems() const
{
    return PlainTextCheck::richTextItems(static_cast<QQuickWindow *>(m_panel->window()));
}

QVariantMap PanelFixture::accessible(QObject *item) const
{
    // Qt Quick does part of its accessibility work only while accessibility is active, so it is
    // switched on before the query and stays on afterwards.
    QAccessible::setActive(true);
    QAccessibleInterface *interface = QAccessible::queryAccessibleInterface(item);
    if (!interface)
        return {};
    QVariantMap found{
        {QStringLiteral("role"), int(interface->role())},
        {QStringLiteral("name"), interface->text(QAccessible::Name)},
        {QStringLiteral("description"), interface->text(QAccessible::Description)},
    };
    // Only items with a text interface get the "text" entry, so a missing key differs from an
    // empty text. An item with no accessible interface has already returned an empty map.
    if (QAccessibleTextInterface *text = interface->textInterface())
        found.insert(QStringLiteral("text"), text->text(0, text->characterCount()));
    return found;
}
