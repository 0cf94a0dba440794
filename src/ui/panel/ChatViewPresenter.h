#pragma once

#include "ChatViewModel.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>



// Everything the chat view shows that is not a field of the model itself:
// titles, help texts, placeholders and enabled states as functions of the
// model's fields, of the backend settings and of the output-language list,
// and the view's actions on the model. The view binds to these and calls the
// operations; it decides nothing itself.
//
// Each field of the model renews only what is derived from it: the result
// (revealed many times a second while a request runs) renews
// copyOutputEnabled alone, the idea the entries that depend on it, and
// changed() everything else, the entries read from the settings included.
class ChatViewPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The panel creates its presenter.")

    // The model the view binds its text fields and flags to.
    Q_PROPERTY(ChatViewModel *model READ model CONSTANT FINAL)
    Q_PROPERTY(bool panelVisible READ panelVisible NOTIFY panelVisibleChanged FINAL)

    Q_PROPERTY(bool idle READ idle NOTIFY changed FINAL)
    Q_PROPERTY(bool generating READ generating NOTIFY changed FINAL)
    // Generating, and no text has arrived yet (the spinner's time).
    Q_PROPERTY(bool awaitingText READ awaitingText NOTIFY awaitingTextChanged FINAL)
    Q_PROPERTY(bool showsResult READ showsResult NOTIFY changed FINAL)
    Q_PROPERTY(bool failed READ failed NOTIFY changed FINAL)
    Q_PROPERTY(bool reply READ reply NOTIFY changed FINAL)

    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString headerHelp READ headerHelp NOTIFY changed FINAL)
    Q_PROPERTY(QUrl sourceIconUrl READ sourceIconUrl NOTIFY changed FINAL)

    Q_PROPERTY(QString inputSymbol READ inputSymbol NOTIFY changed FINAL)
    Q_PROPERTY(QString inputSymbolHelp READ inputSymbolHelp NOTIFY changed FINAL)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed FINAL)
    Q_PROPERTY(bool showsPlaceholder READ showsPlaceholder NOTIFY commandStateChanged FINAL)
    Q_PROPERTY(bool copyInputEnabled READ copyInputEnabled NOTIFY commandStateChanged FINAL)
    Q_PROPERTY(bool inputCopied READ inputCopied NOTIFY changed FINAL)
    Q_PROPERTY(bool outputCopied READ outputCopied NOTIFY changed FINAL)
    Q_PROPERTY(bool copyOutputEnabled READ copyOutputEnabled NOTIFY copyOutputEnabledChanged FINAL)
    Q_PROPERTY(bool showsModePicker READ showsModePicker NOTIFY changed FINAL)

    Q_PROPERTY(QString explainError READ explainError NOTIFY explanationStateChanged FINAL)
    Q_PROPERTY(bool translating READ translating NOTIFY explanationStateChanged FINAL)

    Q_PROPERTY(QString keysLine READ keysLine CONSTANT FINAL)
    Q_PROPERTY(QString hintLine READ hintLine NOTIFY changed FINAL)
    Q_PROPERTY(QString replyButtonTitle READ replyButtonTitle NOTIFY commandStateChanged FINAL)
    Q_PROPERTY(QString replyCaption READ replyCaption NOTIFY commandStateChanged FINAL)

    Q_PROPERTY(QString statusState READ statusState NOTIFY changed FINAL)
    Q_PROPERTY(QString statusHelp READ statusHelp NOTIFY changed FINAL)
    Q_PROPERTY(bool showsModelMenu READ showsModelMenu NOTIFY changed FINAL)
    Q_PROPERTY(QString modelMenuLabel READ modelMenuLabel NOTIFY changed FINAL)
    Q_PROPERTY(QString modelMenuHelp READ modelMenuHelp NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList choices READ choices NOTIFY changed FINAL)
    Q_PROPERTY(QString languageLabel READ languageLabel NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList languages READ languages NOTIFY changed FINAL)
    Q_PROPERTY(bool showsUsage READ showsUsage NOTIFY changed FINAL)
    Q_PROPERTY(QVariant fiveHourLimit READ fiveHourLimit NOTIFY changed FINAL)
    Q_PROPERTY(QVariant weekLimit READ weekLimit NOTIFY changed FINAL)
    Q_PROPERTY(bool retryEnabled READ retryEnabled NOTIFY commandStateChanged FINAL)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY changed FINAL)
    Q_PROPERTY(bool canUse READ canUse NOTIFY canUseChanged FINAL)

public:
    // Opens an address in the default browser ("Buy a plan").
    using UrlOpener = std::function<void(const QUrl &)>;

    ChatViewPresenter(ChatViewModel &model, UrlOpener openUrl, QObject *parent = nullptr);

    ChatViewModel *model() const { return &m_model; }
    bool panelVisible() const { return m_panelVisible; }
    void setPanelVisible(bool visible);

    bool idle() const;
    bool generating() const;
    bool awaitingText() const { return m_awaitingText; }
    bool showsResult() const;
    bool failed() const;
    bool reply() const;

    QString headerTitle() const;
    QString headerHelp() const;
    QUrl sourceIconUrl() const;

    QString inputSymbol() const;
    QString inputSymbolHelp() const;
    QString placeholder() const;
    bool showsPlaceholder() const;
    bool copyInputEnabled() const;
    bool inputCopied() const;
    bool outputCopied() const;
    bool copyOutputEnabled() const;
    bool showsModePicker() const;

    QString explainError() const;
    bool translating() const;

    QString keysLine() const;
    QString hintLine() const;
    QString replyButtonTitle() const;
    QString replyCaption() const;

    QString statusState() const;
    QString statusHelp() const;
    bool showsModelMenu() const;
    QString modelMenuLabel() const;
    QString modelMenuHelp() const;
    QVariantList choices() const;
    QString languageLabel() const;
    QVariantList languages() const;
    bool showsUsage() const;
    QVariant fiveHourLimit() const;
    QVariant weekLimit() const;
    bool retryEnabled() const;
    QString primaryTitle() const;
    bool canUse() const;

    // The user's actions.
    Q_INVOKABLE void close();
    Q_INVOKABLE void openBuyURL();
    Q_INVOKABLE void pickMode(bool reply);
    Q_INVOKABLE void copyInput();
    Q_INVOKABLE void copyOutput();

    // Reads the settings again (they may have changed while the panel was hidden).
    void refresh();

signals:
    void changed();
    // The idea, the phase or the mode changed.
    void commandStateChanged();
    void explanationStateChanged();
    void copyOutputEnabledChanged();
    void awaitingTextChanged();
    void canUseChanged();
    void panelVisibleChanged();

private:
    // Renews the entries that follow the result.
    void updateResultState();

    ChatViewModel &m_model;
    UrlOpener m_openUrl;
    bool m_panelVisible = false;
    bool m_copyOutputEnabled = false;
    bool m_awaitingText = false;
    int m_iconSerial = 0;
};
