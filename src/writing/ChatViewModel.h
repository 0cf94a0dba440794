#pragma once

#include "ChatMessage.h"
#include "Config.h"
#include "SettingsError.h"
#include "Tone.h"
#include "Typewriter.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

class BackendError;
class Pasteboard;
class StreamJob;

// The state behind the floating panel: what the user asked for, in which mode,
// tone and language, the text being generated and what happens to it, and
// the explanation of a received message. The panel's view binds to the
// properties and calls the operations; the coordinator owns one instance,
// calls `begin` each time the panel opens and sets the callbacks.
//
// Each request is a job owned by the model. A cancelled request changes
// nothing when it ends; only `stop` itself may end a request as done.
class ChatViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString command READ command WRITE setCommand NOTIFY commandChanged FINAL)
    Q_PROPERTY(QString result READ result WRITE setResult NOTIFY resultChanged FINAL)
    Q_PROPERTY(QUrl buyURL READ buyURL NOTIFY buyURLChanged FINAL)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QString failureText READ failureText NOTIFY phaseChanged FINAL)
    Q_PROPERTY(Mode mode READ mode NOTIFY modeChanged FINAL)
    Q_PROPERTY(QString sourceMessage READ sourceMessage NOTIFY sourceMessageChanged FINAL)
    Q_PROPERTY(QString explanation READ explanation NOTIFY explanationChanged FINAL)
    Q_PROPERTY(bool explaining READ explaining NOTIFY explainingChanged FINAL)
    Q_PROPERTY(QVariant explainError READ explainErrorValue NOTIFY explainErrorChanged FINAL)
    Q_PROPERTY(int focusToken READ focusToken NOTIFY focusTokenChanged FINAL)
    Q_PROPERTY(QVariant justCopied READ justCopiedValue NOTIFY justCopiedChanged FINAL)
    Q_PROPERTY(QString tone READ toneName NOTIFY toneChanged FINAL)
    Q_PROPERTY(bool waitingLong READ waitingLong NOTIFY waitingLongChanged FINAL)
    Q_PROPERTY(QVariant serverOnline READ serverOnlineValue NOTIFY serverOnlineChanged FINAL)
    Q_PROPERTY(bool fromSelection READ fromSelection NOTIFY fromSelectionChanged FINAL)
    Q_PROPERTY(QString sourceAppName READ sourceAppName WRITE setSourceAppName NOTIFY sourceAppNameChanged FINAL)
    Q_PROPERTY(QImage sourceAppIcon READ sourceAppIcon WRITE setSourceAppIcon NOTIFY sourceAppIconChanged FINAL)
    Q_PROPERTY(QVariant usage READ usage NOTIFY usageChanged FINAL)
    Q_PROPERTY(bool canUse READ canUse NOTIFY canUseChanged FINAL)
    // What the panel's last action left for the user to do ("Copied — press
    // Ctrl+V" where Varnelo cannot paste); empty otherwise.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged FINAL)
    // Varnelo cannot paste for the user here: Use copies the result instead.
    Q_PROPERTY(bool pastesByHand READ pastesByHand NOTIFY pastesByHandChanged FINAL)

public:
    enum class Phase { idle, generating, done, failed };
    Q_ENUM(Phase)
    enum class Mode { rewrite, reply };
    Q_ENUM(Mode)
    enum class CopyTarget { input, output };
    Q_ENUM(CopyTarget)

    // Fetches the account's status for the usage display. Calls `done` with
    // the status when it arrives, never on failure. Supplied by the account
    // service; without one, usage stays unknown.
    using UsageFetcher = std::function<void(QObject *context, std::function<void(const QVariant &)> done)>;

    // `pasteboard` is the general pasteboard that copies go to; it must
    // outlive the model.
    explicit ChatViewModel(Pasteboard &pasteboard, QObject *parent = nullptr);
    ~ChatViewModel() override;

    // Callbacks set by the coordinator.
    std::function<void(const QString &)> onUse;
    std::function<void()> onClose;
    std::function<void()> onAIChange;
    std::function<void()> onModeChange;
    std::function<void()> onOpenSettings;

    void setUsageFetcher(UsageFetcher fetcher) { m_usageFetcher = std::move(fetcher); }

    QString command() const { return m_command; }
    void setCommand(const QString &command);
    QString result() const { return m_result; }
    void setResult(const QString &result);
    QUrl buyURL() const { return m_buyURL; }
    Phase phase() const { return m_phase; }
    QString failureText() const { return m_failureText; }
    Mode mode() const { return m_mode; }
    QString sourceMessage() const { return m_sourceMessage; }
    QString explanation() const { return m_explanation; }
    bool explaining() const { return m_explaining; }
    std::optional<QString> explainError() const { return m_explainError; }
    int focusToken() const { return m_focusToken; }
    std::optional<CopyTarget> justCopied() const { return m_justCopied; }
    std::optional<Tone> tone() const { return m_tone; }
    bool waitingLong() const { return m_waitingLong; }
    std::optional<bool> serverOnline() const { return m_serverOnline; }
    void setServerOnline(std::optional<bool> online);
    bool fromSelection() const { return m_fromSelection; }
    QString sourceAppName() const { return m_sourceAppName; }
    void setSourceAppName(const QString &name);
    QImage sourceAppIcon() const { return m_sourceAppIcon; }
    void setSourceAppIcon(const QImage &icon);
    QVariant usage() const { return m_usage; }
    bool canUse() const;

    // Asks the input field to take the keyboard focus.
    Q_INVOKABLE void requestFocus();

    // Resets the panel for a new use with the captured selection (empty when
    // none). A selection that cannot be edited opens Reply mode and starts
    // the explanation.
    Q_INVOKABLE void begin(const QString &selectedText, bool editable);
    // Starts a rewrite or reply request (Return). Nothing happens in Rewrite
    // mode without an idea.
    Q_INVOKABLE void generate();
    // Ends the running request, keeping what arrived.
    Q_INVOKABLE void stop();
    void selectTone(Tone tone);
    Q_INVOKABLE void selectTone(const QString &toneName);
    Q_INVOKABLE void toggleMode();
    // A choice the settings store cannot keep ends the request and shows the
    // store's sentence as the failure; the next choice that is kept takes it
    // away again.
    Q_INVOKABLE void selectOutputLanguage(const QString &id);
    // Also answers whether the choice was kept, for callers outside the panel.
    std::optional<SettingsError> selectChoice(Config::Provider provider,
                                              const std::optional<QString> &geminiModel = std::nullopt);
    Q_INVOKABLE void selectChoice(const QString &choiceID);
    void copy(CopyTarget target);
    Q_INVOKABLE void copy(int target) { copy(static_cast<CopyTarget>(target)); }
    // Hands the finished text on: pasted by the coordinator in Rewrite mode,
    // left on the clipboard in Reply mode.
    Q_INVOKABLE void use();
    QString notice() const { return m_notice; }
    // Shown until the panel begins again or generates.
    void setNotice(const QString &notice);
    bool pastesByHand() const { return m_pastesByHand; }
    void setPastesByHand(bool byHand);
    Q_INVOKABLE void refreshUsage();
    // Starts the explanation of the received message in the explanation language.
    Q_INVOKABLE void explain();
    // Ends the explanation request when the panel closes.
    Q_INVOKABLE void cancelExplanation();
    Q_INVOKABLE void openSettings();

signals:
    // Settings the view reads from the store are about to change.
    void settingsWillChange();

    void commandChanged();
    // `piece` was added to the end of the result; resultChanged follows. A
    // view that already shows the result before the piece may append it
    // instead of reading the whole result again.
    void resultAppended(const QString &piece);
    void resultChanged();
    void buyURLChanged();
    void phaseChanged();
    void modeChanged();
    void sourceMessageChanged();
    void explanationChanged();
    void explainingChanged();
    void explainErrorChanged();
    void focusTokenChanged();
    void justCopiedChanged();
    void toneChanged();
    void waitingLongChanged();
    void serverOnlineChanged();
    void fromSelectionChanged();
    void sourceAppNameChanged();
    void sourceAppIconChanged();
    void usageChanged();
    void canUseChanged();
    void noticeChanged();
    void pastesByHandChanged();

private:
    // Adds a piece revealed by the typewriter to the end of the result.
    void appendResult(const QString &piece);
    void updateCanUse();
    void setPhase(Phase phase, const QString &failureText = {});
    // Shows the store's answer to a choice of the panel.
    void showSettingsAnswer(const std::optional<SettingsError> &error);
    void setBuyURL(const QUrl &url);
    void setMode(Mode mode);
    void setSourceMessage(const QString &text);
    void setExplanation(const QString &text);
    void setExplaining(bool explaining);
    void setExplainError(const std::optional<QString> &error);
    void setJustCopied(std::optional<CopyTarget> target);
    void setTone(std::optional<Tone> tone);
    void setWaitingLong(bool waiting);
    void setFromSelection(bool fromSelection);
    void setUsage(const QVariant &usage);

    QVariant explainErrorValue() const;
    QVariant justCopiedValue() const;
    QString toneName() const;
    QVariant serverOnlineValue() const;

    // The request.
    void cancelTask();
    void onRequestFinished();
    void onRequestFailed(const BackendError &error);
    void handleAccountFailure(const BackendError &error);
    void regenerateIfAsked();

    // The explanation.
    void cancelExplainTask();
    void onExplanationFinished();

    Pasteboard &m_pasteboard;
    UsageFetcher m_usageFetcher;

    QString m_command;
    QString m_result;
    QUrl m_buyURL;
    Phase m_phase = Phase::idle;
    QString m_failureText;
    bool m_failureIsSettings = false; // the failure shown is a choice the store did not keep
    Mode m_mode = Mode::rewrite;
    QString m_sourceMessage;
    QString m_explanation;
    bool m_explaining = false;
    std::optional<QString> m_explainError;
    int m_focusToken = 0;
    std::optional<CopyTarget> m_justCopied;
    QString m_notice;
    bool m_pastesByHand = false;
    quint64 m_copySerial = 0;
    std::optional<Tone> m_tone;
    bool m_waitingLong = false;
    std::optional<bool> m_serverOnline;
    bool m_fromSelection = false;
    QString m_sourceAppName;
    QImage m_sourceAppIcon;
    QVariant m_usage;
    bool m_canUse = false;

    Typewriter m_resultTyper;
    Typewriter m_explainTyper;

    QPointer<StreamJob> m_task;
    QTimer m_waitTimer;  // the 3-second waiting note
    QTimer m_drainTimer; // waits for the result's typewriter to empty after the stream ended
    QPointer<StreamJob> m_explainTask;
    QTimer m_explainDrainTimer;
};
