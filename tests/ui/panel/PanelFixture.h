#pragma once

#include "AccountTestServer.h"
#include "ChatPanel.h"
#include "ChatViewModel.h"
#include "FakePlatform.h"
#include "TestHttpServer.h"
#include "TestSettings.h"

#include <QObject>
#include <QQuickItem>
#include <QStringList>
#include <QVariant>

// The real panel for tests: a ChatViewModel whose backend is an Ollama
// server on loopback (or, for account-only builds, the account service's
// test server), the ChatPanel showing it, and a platform that records what
// Varnelo asked of it. The settings live in a temporary folder. The QML tests
// reach it as `fixture`; every operation is also callable from C++.
class PanelFixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *view READ view CONSTANT FINAL)
    Q_PROPERTY(QObject *model READ modelObject CONSTANT FINAL)
    Q_PROPERTY(int closeCount MEMBER closeCount NOTIFY countsChanged FINAL)
    Q_PROPERTY(int cancelCount MEMBER cancelCount NOTIFY countsChanged FINAL)
    Q_PROPERTY(int settingsCount MEMBER settingsCount NOTIFY countsChanged FINAL)
    Q_PROPERTY(QStringList used MEMBER used NOTIFY countsChanged FINAL)

public:
    explicit PanelFixture(QObject *parent = nullptr);
    ~PanelFixture() override;

    ChatPanel &panel() { return *m_panel; }
    ChatViewModel &model() { return m_model; }
    FakePlatform &platform() { return m_platform; }
    QQuickItem *view() const { return m_panel->view(); }
    QObject *modelObject() { return &m_model; }

    // Back to a fresh panel: hidden, an Ollama backend on loopback, default
    // settings, nothing scripted, the light palette, nothing counted.
    Q_INVOKABLE void reset();
    // Opens the panel as the coordinator does: resets the model with the
    // selection, places the panel below a caret near the top left and asks
    // for the input's focus, then
    // waits until it has the keyboard. Answers whether the input got it.
    Q_INVOKABLE bool open(const QString &selection = QString(), bool editable = true);
    Q_INVOKABLE void hide() { m_panel->hide(); }
    Q_INVOKABLE int panelHeight() const { return m_panel->panelHeight(); }
    // Whether the panel is shown and has the keyboard.
    Q_INVOKABLE bool isKeyWindow() const { return m_panel->isKeyWindow(); }

    // The next writing request streams `pieces`, `delayMs` apart.
    Q_INVOKABLE void scriptWriting(const QStringList &pieces, int delayMs = 0);
    // The next writing request never gets an answer.
    Q_INVOKABLE void scriptWritingSilence();
    // The next writing request fails with an HTTP status and JSON body.
    Q_INVOKABLE void scriptWritingFailure(int status, const QString &body);
    Q_INVOKABLE void scriptExplanation(const QStringList &pieces, int delayMs = 0);
    Q_INVOKABLE void scriptExplanationSilence();
    Q_INVOKABLE void scriptExplanationFailure(int status, const QString &body);
    // Writing requests the server received.
    Q_INVOKABLE int writingRequests() const;

    // Backend settings: a provider by its stored name, and the Gemini model
    // setting (empty: absent).
    Q_INVOKABLE void useProvider(const QString &provider, const QString &geminiModel = QString());
    // An account-only build, signed in to the test account service whose
    // limits stand at the given percentages; with `noPlan` writing fails
    // with the service's "no plan" answer.
    Q_INVOKABLE void useAccountOnly(double fiveHourPercent, double weekPercent, bool noPlan = false);
    Q_INVOKABLE void setEnabledLanguages(const QStringList &ids);
    // A folder where the settings file belongs: the store keeps no change
    // until it is mended; the store's sentence meanwhile.
    Q_INVOKABLE void breakSettingsFile() { m_settings.breakFile(); }
    Q_INVOKABLE void mendSettingsFile() { m_settings.mendFile(); }
    Q_INVOKABLE QString brokenSettingsSentence() const { return m_settings.brokenFileSentence(); }
    Q_INVOKABLE void setSourceApp(const QString &name, bool withIcon);
    // The names of every symbol the views can show (Varnelo.Ui's icons/).
    Q_INVOKABLE QStringList symbolNames() const;
    // true, false, or undefined for unknown.
    Q_INVOKABLE void setServerOnline(const QVariant &online);

    // Keys typed into the panel as the window system delivers them (text: ASCII only).
    Q_INVOKABLE void key(int key, int modifiers = 0);
    Q_INVOKABLE void type(const QString &text);
    // A key press sent straight to the window; answers whether it was used.
    Q_INVOKABLE bool sendKeyPress(int key, int modifiers = 0);

    // An account limit with `fraction` used that resets in `resetsInSeconds`
    // (negative: no reset time).
    Q_INVOKABLE QVariant limit(double fraction, int resetsInSeconds) const;

    Q_INVOKABLE void setDarkPalette(bool dark);
    // What the coordinator shows after Use where Varnelo cannot paste.
    Q_INVOKABLE void showNotice(const QString &notice);
    Q_INVOKABLE void setPastesByHand(bool byHand) { m_model.setPastesByHand(byHand); }
    // Markup as a hostile application or server sends it (a relative image,
    // bold and italic tags), and the panel's text items that are not plain text.
    Q_INVOKABLE QString hostileMarkup() const;
    Q_INVOKABLE QStringList richTextItems() const;
    // What a screen reader learns of `item` through Qt's accessibility
    // interface (the one the AT-SPI bridge serves): "role", "name",
    // "description" and "text" (the whole text through the text interface).
    Q_INVOKABLE QVariantMap accessible(QObject *item) const;
    // Saves the panel as it is drawn now to the screenshot folder as <name>.png.
    Q_INVOKABLE QString screenshot(const QString &name);
    Q_INVOKABLE QString clipboardText();
    // Another application copies `text`.
    Q_INVOKABLE void setClipboardText(const QString &text);
    Q_INVOKABLE QStringList openedUrls();

    int closeCount = 0;
    int cancelCount = 0;
    int settingsCount = 0;
    QStringList used;

signals:
    void countsChanged();

private:
    TestSettings m_settings;
    TestHttpServer m_ollama{std::chrono::minutes(5)};
    AccountTestServer m_account{std::chrono::minutes(5)};
    QList<ScriptedResponse> m_writings;
    QList<ScriptedResponse> m_explanations;
    FakePlatform m_platform;
    ChatViewModel m_model{m_platform.pasteboard()};
    std::unique_ptr<ChatPanel> m_panel;
};
