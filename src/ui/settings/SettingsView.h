#pragma once

#include "AccountInfo.h"
#include "SecretJob.h"
#include "SettingsError.h"
#include "SettingsPage.h"
#include "SettingsServices.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// One tab's copy of the settings, read when the tab is made, and everything
// its page does: each edit is written to the settings store at once (trimmed
// where the setting wants it), except an API key, which is never read back
// into the page and is written once the user is done typing it; a change the store
// could not keep is said in `saveProblem` (a choice then shows the kept value
// again; typed text stays as typed), the connection check reports in `status`, and the account section and Account page sign in, out
// and open the website. Two tabs never share their copies.
class SettingsView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings window")

    // "account", "billing", "general" or "help".
    Q_PROPERTY(QString pageName READ pageName CONSTANT FINAL)
    Q_PROPERTY(bool accountOnly READ accountOnly CONSTANT FINAL)
    // How the texts name the hotkey and the tray on this desktop.
    Q_PROPERTY(QVariantMap terms READ terms CONSTANT FINAL)
    Q_PROPERTY(QString provider READ provider WRITE setProvider NOTIFY providerChanged FINAL)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY modelChanged FINAL)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged FINAL)
    // What the user has typed into the "API key" fields and not yet had
    // written; empty otherwise. The kept keys are never here.
    Q_PROPERTY(QString geminiKey READ geminiKey WRITE setGeminiKey NOTIFY geminiKeyChanged FINAL)
    Q_PROPERTY(QString geminiModel READ geminiModel WRITE setGeminiModel NOTIFY geminiModelChanged FINAL)
    Q_PROPERTY(QString grokKey READ grokKey WRITE setGrokKey NOTIFY grokKeyChanged FINAL)
    Q_PROPERTY(QString grokModel READ grokModel WRITE setGrokModel NOTIFY grokModelChanged FINAL)
    Q_PROPERTY(bool restoreClipboard READ restoreClipboard WRITE setRestoreClipboard NOTIFY restoreClipboardChanged FINAL)
    Q_PROPERTY(QStringList enabledLanguages READ enabledLanguages NOTIFY enabledLanguagesChanged FINAL)
    Q_PROPERTY(QString explainLanguage READ explainLanguage WRITE setExplainLanguage NOTIFY explainLanguageChanged FINAL)
    Q_PROPERTY(QString accountURL READ accountURL WRITE setAccountURL NOTIFY accountURLChanged FINAL)
    Q_PROPERTY(QString accountEmail READ accountEmail WRITE setAccountEmail NOTIFY accountEmailChanged FINAL)
    Q_PROPERTY(QString signedInEmail READ signedInEmail NOTIFY signedInEmailChanged FINAL)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged FINAL)
    Q_PROPERTY(bool codeSent READ codeSent NOTIFY codeSentChanged FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QStringList installed READ installed NOTIFY installedChanged FINAL)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged FINAL)
    // The sentence of the last change on this page that the settings store
    // could not keep; empty once a later change was kept.
    Q_PROPERTY(QString saveProblem READ saveProblem NOTIFY saveProblemChanged FINAL)
    Q_PROPERTY(QStringList geminiModels READ geminiModels CONSTANT FINAL)

    // What the pages show, derived from the fields above.
    // Each: "value" (provider raw value), "label".
    Q_PROPERTY(QVariantList providerOptions READ providerOptions NOTIFY modelChanged FINAL)
    Q_PROPERTY(QStringList modelOptions READ modelOptions NOTIFY modelOptionsChanged FINAL)
    Q_PROPERTY(QStringList geminiModelOptions READ geminiModelOptions NOTIFY geminiModelChanged FINAL)
    Q_PROPERTY(QString connectionLabel READ connectionLabel NOTIFY statusChanged FINAL)
    Q_PROPERTY(QString grokCaption READ grokCaption CONSTANT FINAL)
    // What an empty "API key" field says: where its key is kept, or nothing
    // when none is.
    Q_PROPERTY(QString geminiKeyPlaceholder READ geminiKeyPlaceholder NOTIFY keptKeysChanged FINAL)
    Q_PROPERTY(QString grokKeyPlaceholder READ grokKeyPlaceholder NOTIFY keptKeysChanged FINAL)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInEmailChanged FINAL)
    Q_PROPERTY(bool hasAccountInfo READ hasAccountInfo NOTIFY accountInfoChanged FINAL)
    Q_PROPERTY(QString planLine READ planLine NOTIFY accountInfoChanged FINAL)
    Q_PROPERTY(QString usageText READ usageText NOTIFY accountInfoChanged FINAL)
    Q_PROPERTY(bool canSendCode READ canSendCode NOTIFY canSendCodeChanged FINAL)
    Q_PROPERTY(bool canVerify READ canVerify NOTIFY canVerifyChanged FINAL)
    Q_PROPERTY(QString sendCodeTitle READ sendCodeTitle NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString verifyTitle READ verifyTitle NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString websitePlaceholder READ websitePlaceholder CONSTANT FINAL)
    // The Account page of account-only builds (see AccountPageText).
    Q_PROPERTY(QVariantMap accountPage READ accountPage NOTIFY accountPageChanged FINAL)
    // The Account page's usage bars: the account's two limits (AccountLimit),
    // empty until the status has loaded.
    Q_PROPERTY(QVariant fiveHourLimit READ fiveHourLimit NOTIFY accountInfoChanged FINAL)
    Q_PROPERTY(QVariant weekLimit READ weekLimit NOTIFY accountInfoChanged FINAL)
    // The General page's output languages: each row "id", "label".
    Q_PROPERTY(QVariantList languageRows READ languageRows CONSTANT FINAL)
    // Each: "id", "label".
    Q_PROPERTY(QVariantList explainOptions READ explainOptions CONSTANT FINAL)
    Q_PROPERTY(QString version READ version CONSTANT FINAL)
    Q_PROPERTY(bool showUpdates READ showUpdates CONSTANT FINAL)
    // The Updates row's line: what this build does about new versions.
    Q_PROPERTY(QString updatesDetail READ updatesDetail CONSTANT FINAL)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged FINAL)

public:
    static inline const QStringList geminiModelList = {QStringLiteral("gemini-3.5-flash-lite"),
                                                       QStringLiteral("gemini-3.8-flash")};

    // `text` without spaces and tabs at either end; line breaks stay.
    static QString trimmedOfSpacesAndTabs(const QString &text);

    // Reads the settings now; they are this tab's copy from then on.
    SettingsView(SettingsPage::Value page, SettingsServices services, QObject *parent = nullptr);
    ~SettingsView() override;

    SettingsPage::Value page() const { return m_page; }
    QString pageName() const;
    bool accountOnly() const { return m_accountOnly; }
    QVariantMap terms() const { return m_services.terms.toMap(); }
    QString provider() const { return m_provider; }
    void setProvider(const QString &provider);
    QString model() const { return m_model; }
    void setModel(const QString &model);
    QString url() const { return m_url; }
    void setUrl(const QString &url);
    QString geminiKey() const { return m_geminiDraft.typed; }
    void setGeminiKey(const QString &key);
    QString geminiModel() const { return m_geminiModel; }
    void setGeminiModel(const QString &model);
    QString grokKey() const { return m_grokDraft.typed; }
    void setGrokKey(const QString &key);
    QString grokModel() const { return m_grokModel; }
    void setGrokModel(const QString &model);
    bool restoreClipboard() const { return m_restoreClipboard; }
    void setRestoreClipboard(bool on);
    QStringList enabledLanguages() const { return m_enabledLanguages; }
    QString explainLanguage() const { return m_explainLanguage; }
    void setExplainLanguage(const QString &id);
    QString accountURL() const { return m_accountURL; }
    void setAccountURL(const QString &url);
    QString accountEmail() const { return m_accountEmail; }
    void setAccountEmail(const QString &email);
    QString signedInEmail() const { return m_signedInEmail; }
    QString code() const { return m_code; }
    void setCode(const QString &code);
    bool codeSent() const { return m_codeSent; }
    bool busy() const { return m_busy; }
    QStringList installed() const { return m_installed; }
    QString status() const { return m_status; }
    QString saveProblem() const { return m_saveProblem; }
    QStringList geminiModels() const { return geminiModelList; }
    const std::optional<AccountInfo> &accountInfo() const { return m_accountInfo; }

    QVariantList providerOptions() const;
    QStringList modelOptions() const;
    QStringList geminiModelOptions() const;
    QString connectionLabel() const;
    QString grokCaption() const;
    QString geminiKeyPlaceholder() const { return keyPlaceholder(true); }
    QString grokKeyPlaceholder() const { return keyPlaceholder(false); }
    bool signedIn() const { return !m_signedInEmail.isEmpty(); }
    bool hasAccountInfo() const { return m_accountInfo.has_value(); }
    QString planLine() const;
    QString usageText() const;
    bool canSendCode() const;
    bool canVerify() const;
    QString sendCodeTitle() const;
    QString verifyTitle() const;
    QString websitePlaceholder() const;
    QVariantMap accountPage() const;
    QVariant fiveHourLimit() const;
    QVariant weekLimit() const;
    QVariantList languageRows() const;
    QVariantList explainOptions() const;
    QString version() const;
    bool showUpdates() const;
    QString updatesDetail() const;
    bool launchAtLogin() const;
    void setLaunchAtLogin(bool on);

    // The page was shown: the account page checks the backend (and so loads
    // the account status); the others do nothing.
    Q_INVOKABLE void appeared();
    // Tests the chosen backend and reports in `status` (and `installed`,
    // `accountInfo`). Checks may overlap; the one that finishes last writes last.
    Q_INVOKABLE void runConnectionCheck();
    // Return in "Server URL": stores the address and checks.
    Q_INVOKABLE void submitServerURL();
    // Return in an "API key" field: writes what was typed (an emptied field
    // removes the key), then checks with it.
    Q_INVOKABLE void submitKey();
    // Leaving an "API key" field, or closing the window: writes what was
    // typed into either field, once; a field left empty keeps its key.
    Q_INVOKABLE void commitKeys();
    // Return in "Website": stores the address and checks.
    Q_INVOKABLE void submitWebsite();
    // The account section's e-mail sign-in.
    Q_INVOKABLE void sendCode();
    Q_INVOKABLE void verify();
    Q_INVOKABLE void changeEmail();
    Q_INVOKABLE void signOut();
    // "Open dashboard": the website's dashboard in the browser.
    Q_INVOKABLE void openDashboard();
    // The Account page's "Manage Account…": the signed-in dashboard.
    Q_INVOKABLE void manageAccount();
    // An output-language toggle; the last enabled language stays on.
    Q_INVOKABLE void setLanguageEnabled(const QString &id, bool on);
    // "Check Now…".
    Q_INVOKABLE void checkForUpdates();

signals:
    void providerChanged();
    void modelChanged();
    void urlChanged();
    void geminiKeyChanged();
    void geminiModelChanged();
    void grokKeyChanged();
    void grokModelChanged();
    void restoreClipboardChanged();
    void enabledLanguagesChanged();
    void explainLanguageChanged();
    void accountURLChanged();
    void accountEmailChanged();
    void signedInEmailChanged();
    void codeChanged();
    void codeSentChanged();
    void busyChanged();
    void installedChanged();
    void statusChanged();
    void saveProblemChanged();
    void modelOptionsChanged();
    void accountInfoChanged();
    void canSendCodeChanged();
    void canVerifyChanged();
    void accountPageChanged();
    void launchAtLoginChanged();
    void keptKeysChanged();

private:
    void checkOllama();
    void checkCloud(bool gemini, bool submitted = false);
    void checkAccount();
    void setStatus(const QString &status);
    // Shows the store's answer to a change: its sentence when the change was
    // not kept, nothing once one was. True when the change was kept.
    bool kept(const std::optional<SettingsError> &error);
    // An "API key" field's typed text and its write.
    struct KeyDraft
    {
        QString typed;
        // Typed since the last write began.
        bool edited = false;
        QPointer<SecretJob> writing;
        // The text being written was not empty.
        bool writingTyped = false;
    };
    KeyDraft &draft(bool gemini) { return gemini ? m_geminiDraft : m_grokDraft; }
    void setTyped(bool gemini, const QString &text);
    // Writes the typed key through Secrets once; an emptied field removes the
    // key only when `submitted`. The write in flight, or null.
    SecretJob *commitKey(bool gemini, bool submitted);
    // A write ended: the field shows what is kept now, a refusal shows in the
    // status line.
    void keyWritten(bool gemini, const QString &typed, const std::optional<SecretError> &error);
    QString keyPlaceholder(bool gemini) const;
    void checkCloudKey(bool gemini, bool typed);
    void setInstalled(const QStringList &installed);
    void setAccountInfo(const std::optional<AccountInfo> &info);
    void setSignedInEmail(const QString &email);
    void setBusy(bool busy);
    void setCodeSent(bool sent);
    QString codeDigits() const;
    QString typedEmail() const;

    const SettingsPage::Value m_page;
    const SettingsServices m_services;
    const bool m_accountOnly;
    QString m_provider;
    QString m_model;
    QString m_url;
    KeyDraft m_geminiDraft;
    QString m_geminiModel;
    KeyDraft m_grokDraft;
    QString m_grokModel;
    bool m_restoreClipboard;
    QStringList m_enabledLanguages;
    QString m_explainLanguage;
    QString m_accountURL;
    QString m_accountEmail;
    QString m_signedInEmail;
    QString m_code;
    bool m_codeSent = false;
    std::optional<AccountInfo> m_accountInfo;
    bool m_busy = false;
    QStringList m_installed;
    QString m_status;
    QString m_saveProblem;
};
