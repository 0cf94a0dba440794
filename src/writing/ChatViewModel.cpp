/*
 * Runs the two text streams of the chat panel: the rewrite or reply, and the explanation of a
 * received message. Each has its own job, typewriter and drain timer, so they can run side by
 * side. Pieces go from the job into the typewriter, which adds them to the shown text; when the
 * job ends, the drain timer waits for the typewriter before the text is finalised. m_task and
 * m_explainTask name the current jobs, and an end or failure reported by any other job is ignored.
 * begin() resets this state for a new selection.
 */
#include "ChatViewModel.h"

#include "BackendError.h"
#include "Backends.h"
#include "CloudError.h"
#include "Notifications.h"
#include "OutputCleaning.h"
#include "OutputLanguage.h"
#include "Pasteboard.h"
#include "Prompts.h"
#include "SettingsStore.h"
#include "StreamJob.h"
#include "WebAddress.h"

namespace {

constexpr int waitingNoteDelayMs = 3000;
constexpr int copiedStateMs = 1500;
// About sixty polls a second, so the end of typing is noticed within roughly a frame.
constexpr int drainPollMs = 16;

const QString rewriteKind = QStringLiteral("rewrite");
const QString replyKind = QStringLiteral("reply");
const QString meaningKind = QStringLiteral("meaning");

} // namespace

// The typewriters write back through these callbacks: result pieces take appendResult(), which
// also announces the piece, while the explanation is set as a whole.
ChatViewModel::ChatViewModel(Pasteboard &pasteboard, QObject *parent)
    : QObject(parent)
    , m_pasteboard(pasteboard)
    , m_resultTyper([this](const QString &piece) { appendResult(piece); })
    , m_explainTyper([this](const QString &piece) { setExplanation(m_explanation + piece); })
{
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setInterval(waitingNoteDelayMs);
    connect(&m_waitTimer, &QTimer::timeout, this, [this] {
        // The timer may fire after text has begun to show or the request has ended; the note is
        // only for a request with nothing to show yet.
        if (m_phase == Phase::generating && m_result.isEmpty())
            setWaitingLong(true);
    });

    m_drainTimer.setInterval(drainPollMs);
    connect(&m_drainTimer, &QTimer::timeout, this, [this] {
        // Started once the job has finished, so an empty typewriter here means that all of the
        // answer is visible.
        if (m_resultTyper.isEmpty()) {
            m_drainTimer.stop();
            onRequestFinished();
        }
    });

    m_explainDrainTimer.setInterval(drainPollMs);
    connect(&m_explainDrainTimer, &QTimer::timeout, this, [this] {
        if (m_explainTyper.isEmpty()) {
            m_explainDrainTimer.stop();
            onExplanationFinished();
        }
    });
}

ChatViewModel::~ChatViewModel()
{
    cancelTask();
    cancelExplainTask();
}

// --- Fields ---------------------------------------------------------------

void ChatViewModel::setCommand(const QString &command)
{
    // An equal value is not announced, so bindings do not run again for nothing and a two-way
    // binding cannot loop. Most setters below do the same.
    if (m_command == command)
        return;
    m_command = command;
    emit commandChanged();
}

void ChatViewModel::setResult(const QString &result)
{
    if (m_result == result)
        return;
    m_result = result;
    emit resultChanged();
    updateCanUse();
}

void ChatViewModel::appendResult(const QString &piece)
{
    if (piece.isEmpty())
        return;
    m_result += piece;
    // The new piece alone lets a view append it instead of replacing its whole text. m_result
    // already contains it when both signals go out.
    emit resultAppended(piece);
    emit resultChanged();
    updateCanUse();
}

void ChatViewModel::updateCanUse()
{
    // canUse() depends on the phase and the result, so the setters of both end here. m_canUse
    // holds the value last announced, and the signal goes out only when it flips.
    const bool usable = canUse();
    if (usable != m_canUse) {
        m_canUse = usable;
        emit canUseChanged();
    }
}

void ChatViewModel::setPhase(Phase phase, const QString &failureText)
{
    // The text is compared too, so a second failure with another message is still announced.
    if (m_phase == phase && m_failureText == failureText)
        return;
    m_phase = phase;
    m_failureText = failureText;
    // Every real change clears the mark, so showSettingsAnswer() has to set it after calling this.
    m_failureIsSettings = false;
    emit phaseChanged();
    updateCanUse();
}

bool ChatViewModel::canUse() const
{
    // A result of blanks alone does not count as usable.
    return m_phase == Phase::done && !m_result.trimmed().isEmpty();
}

void ChatViewModel::setBuyURL(const QUrl &url)
{
    if (m_buyURL == url)
        return;
    m_buyURL = url;
    emit buyURLChanged();
}

void ChatViewModel::setMode(Mode mode)
{
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit modeChanged();
}

void ChatViewModel::setSourceMessage(const QString &text)
{
    if (m_sourceMessage == text)
        return;
    m_sourceMessage = text;
    emit sourceMessageChanged();
}

void ChatViewModel::setExplanation(const QString &text)
{
    if (m_explanation == text)
        return;
    m_explanation = text;
    emit explanationChanged();
}

void ChatViewModel::setExplaining(bool explaining)
{
    if (m_explaining == explaining)
        return;
    m_explaining = explaining;
    emit explainingChanged();
}

void ChatViewModel::setExplainError(const std::optional<QString> &error)
{
    if (m_explainError == error)
        return;
    m_explainError = error;
    emit explainErrorChanged();
}

void ChatViewModel::setJustCopied(std::optional<CopyTarget> target)
{
    if (m_justCopied == target)
        return;
    m_justCopied = target;
    emit justCopiedChanged();
}

void ChatViewModel::setTone(std::optional<Tone> tone)
{
    if (m_tone == tone)
        return;
    m_tone = tone;
    emit toneChanged();
}

void ChatViewModel::setWaitingLong(bool waiting)
{
    if (m_waitingLong == waiting)
        return;
    m_waitingLong = waiting;
    emit waitingLongChanged();
}

void ChatViewModel::setServerOnline(std::optional<bool> online)
{
    if (m_serverOnline == online)
        return;
    m_serverOnline = online;
    emit serverOnlineChanged();
}

void ChatViewModel::setFromSelection(bool fromSelection)
{
    if (m_fromSelection == fromSelection)
        return;
    m_fromSelection = fromSelection;
    emit fromSelectionChanged();
}

void ChatViewModel::setSourceAppName(const QString &name)
{
    if (m_sourceAppName == name)
        return;
    m_sourceAppName = name;
    emit sourceAppNameChanged();
}

void ChatViewModel::setSourceAppIcon(const QImage &icon)
{
    // Announced on every call, even for an equal image.
    m_sourceAppIcon = icon;
    emit sourceAppIconChanged();
}

void ChatViewModel::setUsage(const QVariant &usage)
{
    m_usage = usage;
    emit usageChanged();
}

QVariant ChatViewModel::explainErrorValue() const
{
    // An empty optional becomes an invalid QVariant, which QML sees as undefined, so "no error"
    // differs from an empty message.
    return m_explainError ? QVariant(*m_explainError) : QVariant();
}

QVariant ChatViewModel::justCopiedValue() const
{
    return m_justCopied ? QVariant::fromValue(*m_justCopied) : QVariant();
}

QString ChatViewModel::toneName() const
{
    return m_tone ? rawValue(*m_tone) : QString();
}

QVariant ChatViewModel::serverOnlineValue() const
{
    // Three states reach QML: true, false, and undefined while the answer is not known.
    return m_serverOnline ? QVariant(*m_serverOnline) : QVariant();
}

void ChatViewModel::requestFocus()
{
    // A counter rather than a flag, so that each request is a change, even when focus was already
    // asked for.
    ++m_focusToken;
    emit focusTokenChanged();
}

// --- Opening --------------------------------------------------------------

void ChatViewModel::begin(const QString &selectedText, bool editable)
{
    setNotice(QString());
    // stop() can leave the phase at done, so it runs before the result is emptied and the phase
    // set to idle.
    stop();
    refreshUsage();
    cancelExplainTask();
    m_explainTyper.stop();

    setFromSelection(!selectedText.isEmpty());
    setResult(QString());
    setTone(std::nullopt);
    setPhase(Phase::idle);
    setExplanation(QString());
    setExplainError(std::nullopt);

    setSourceMessage(selectedText);
    // Selected text that cannot be edited is taken as a message to answer and is explained at
    // once. Editable text, or no selection, becomes the command to rewrite.
    if (m_fromSelection && !editable) {
        setMode(Mode::reply);
        setCommand(QString());
        explain();
    } else {
        setMode(Mode::rewrite);
        setCommand(selectedText);
    }
}

// --- The request ----------------------------------------------------------

void ChatViewModel::generate()
{
    setNotice(QString());
    const QString idea = m_command.trimmed();
    ChatMessages messages;
    // A reply can be written without an idea, since the source message gives the content. A
    // rewrite has nothing to work on then and returns before touching a request that is still
    // running.
    if (m_mode == Mode::reply) {
        messages = Prompts::replyMessages(m_sourceMessage, idea, m_tone, OutputLanguage::current().prompt);
    } else {
        if (idea.isEmpty())
            return;
        messages = Prompts::rewriteMessages(idea, m_tone, OutputLanguage::current());
    }
    const QString kind = m_mode == Mode::reply ? replyKind : rewriteKind;

    cancelTask();
    // Stopped before the result is emptied, or text still being typed from the previous answer
    // could land in the new one.
    m_resultTyper.stop();
    setResult(QString());
    // The link belongs to the failure of an earlier request.
    setBuyURL(QUrl());
    setPhase(Phase::generating);
    setWaitingLong(false);

    StreamJob *job = Backends::generate(messages, kind, this);
    m_task = job;
    m_waitTimer.start();
    connect(job, &StreamJob::piece, this, [this](const QString &piece) {
        // The first piece ends the waiting note, even before the typewriter has shown it.
        setWaitingLong(false);
        m_resultTyper.push(piece);
    });
    connect(job, &StreamJob::finished, this, [this, job] {
        job->deleteLater();
        // A job that was cancelled or replaced no longer matches m_task; without this test its end
        // would complete the newer request.
        if (m_task != job)
            return;
        // The answer is complete once the typewriter has revealed all of it.
        if (m_resultTyper.isEmpty())
            onRequestFinished();
        else
            m_drainTimer.start();
    });
    connect(job, &StreamJob::failed, this, [this, job](const BackendError &error) {
        job->deleteLater();
        if (m_task == job)
            onRequestFailed(error);
    });
}

void ChatViewModel::onRequestFinished()
{
    m_waitTimer.stop();
    m_task = nullptr;
    // Cleaning needs the whole answer, so it waits for the typewriter. The phase changes
    // afterwards, so canUse turns true on the cleaned text.
    setResult(cleanOutput(m_result));
    setPhase(Phase::done);
    refreshUsage();
}

void ChatViewModel::onRequestFailed(const BackendError &error)
{
    m_waitTimer.stop();
    m_task = nullptr;
    // What arrived before the failure is not left waiting in the typewriter.
    m_resultTyper.flush();
    // Comes before the phase change, so a buy link is already in place when phaseChanged goes out.
    handleAccountFailure(error);
    setPhase(Phase::failed, error.description());
}

void ChatViewModel::handleAccountFailure(const BackendError &error)
{
    const CloudError *cloud = error.cloud();
    if (!cloud)
        return;
    // The rejected token is forgotten only in account-only mode; otherwise the failure text is all
    // the user gets.
    if (cloud->kind() == CloudError::Kind::signedOut && Config::accountOnly()) {
        Config::forgetRejectedToken(this);
    } else if (cloud->kind() == CloudError::Kind::needsPlan) {
        // A link that came with the error wins. Otherwise the dashboard of the account website is
        // used, and an address that is not a web page gives no link at all.
        if (cloud->buyURL()) {
            setBuyURL(*cloud->buyURL());
        } else {
            const QUrl dashboard(Config::accountURL() + QStringLiteral("/dashboard"), QUrl::StrictMode);
            setBuyURL(WebAddress::isWebPage(dashboard) ? dashboard : QUrl());
        }
    }
}

void ChatViewModel::cancelTask()
{
    m_waitTimer.stop();
    // A finished job may still be waiting for its text to be typed; stopping this timer keeps that
    // request from completing later.
    m_drainTimer.stop();
    if (m_task) {
        m_task->cancel();
        m_task->deleteLater();
    }
    // Signals the cancelled job still sends then fail the comparison with m_task in their
    // handlers.
    m_task = nullptr;
}

void ChatViewModel::stop()
{
    cancelTask();
    m_resultTyper.flush();
    setWaitingLong(false);
    // Text that already arrived is kept and becomes usable as done; with none the panel returns to
    // idle. Other phases, such as failed, are left alone.
    if (m_phase == Phase::generating)
        setPhase(m_result.isEmpty() ? Phase::idle : Phase::done);
}

void ChatViewModel::regenerateIfAsked()
{
    // The same rule as in generate(), tested first so that a tone or language change with an empty
    // command leaves the notice and the request alone.
    if (m_mode == Mode::reply || !m_command.trimmed().isEmpty())
        generate();
}

void ChatViewModel::selectTone(Tone tone)
{
    // Choosing the selected tone again clears it, and the text is then generated without a tone.
    setTone(m_tone == tone ? std::nullopt : std::optional<Tone>(tone));
    regenerateIfAsked();
}

void ChatViewModel::selectTone(const QString &toneName)
{
    if (const auto tone = toneFromRaw(toneName))
        selectTone(*tone);
}

void ChatViewModel::toggleMode()
{
    // Without a selection there is no source message to reply to, so the mode stays at rewrite.
    if (!m_fromSelection)
        return;
    stop();
    setResult(QString());
    setPhase(Phase::idle);
    if (m_mode == Mode::reply) {
        setMode(Mode::rewrite);
        // Rewriting starts again from the selected text; edits made to an earlier command are not
        // brought back.
        setCommand(m_sourceMessage);
    } else {
        setMode(Mode::reply);
        setCommand(QString());
        // An explanation that is already there is reused instead of being requested again.
        if (m_explanation.isEmpty())
            explain();
    }
    if (onModeChange)
        onModeChange();
    requestFocus();
}

void ChatViewModel::showSettingsAnswer(const std::optional<SettingsError> &error)
{
    if (error) {
        stop();
        setPhase(Phase::failed, error->description());
        // Set after setPhase(), which clears it.
        m_failureIsSettings = true;
    } else if (m_phase == Phase::failed && m_failureIsSettings) {
        // A setting that was kept removes only a failure caused by a setting; a failed request
        // stays visible.
        setPhase(m_result.isEmpty() ? Phase::idle : Phase::done);
    }
}

void ChatViewModel::selectOutputLanguage(const QString &id)
{
    const auto error = SettingsStore::shared().setString(Config::Key::outputLanguage, id);
    emit settingsWillChange(); // the menu shows the kept language, also after a refusal
    showSettingsAnswer(error);
    // The call above may just have turned a settings failure into idle. With no result to renew,
    // no request is started.
    if (error || m_phase == Phase::idle)
        return;
    regenerateIfAsked();
}

std::optional<SettingsError> ChatViewModel::selectChoice(Config::Provider provider,
                                                         const std::optional<QString> &geminiModel)
{
    const auto providerError = Config::setProvider(provider);
    std::optional<SettingsError> error = providerError;
    // The model is stored only once the provider was kept. If the provider is kept but the model
    // refused, the error is returned, yet onAIChange still runs because the provider did change.
    if (!providerError && geminiModel)
        error = SettingsStore::shared().setString(Config::Key::geminiModel, *geminiModel);
    // The known state was that of the previous choice, so it goes back to unknown.
    if (!providerError)
        setServerOnline(std::nullopt);
    emit settingsWillChange();
    showSettingsAnswer(error);
    if (!providerError && onAIChange)
        onAIChange();
    return error;
}

void ChatViewModel::selectChoice(const QString &choiceID)
{
    for (const Config::Choice &choice : Config::choices()) {
        // An id that matches no choice changes nothing.
        if (choice.id == choiceID) {
            selectChoice(choice.provider, choice.geminiModel);
            return;
        }
    }
}

void ChatViewModel::copy(CopyTarget target)
{
    // Copying does not depend on the phase, so a half-written result can be copied too, unlike in
    // use().
    const QString text = (target == CopyTarget::input ? m_command : m_result).trimmed();
    if (text.isEmpty())
        return;
    m_pasteboard.clearContents();
    m_pasteboard.setString(text);
    setJustCopied(target);
    // Each copy shows its copied state for the full time, also when the same
    // button is pressed again before the previous one ran out.
    const quint64 serial = ++m_copySerial;
    QTimer::singleShot(copiedStateMs, this, [this, target, serial] {
        // Copying at 0 ms and again at 1000 ms gives serials 1 and 2. The timer at 1500 ms finds 2
        // and does nothing; the one at 2500 ms clears the state.
        if (m_copySerial == serial && m_justCopied == target)
            setJustCopied(std::nullopt);
    });
}

void ChatViewModel::use()
{
    if (m_phase != Phase::done)
        return;
    const QString text = m_result.trimmed();
    if (text.isEmpty())
        return;
    // A reply has no editable place to go, so it is put on the pasteboard and the panel closes. A
    // rewrite is handed to onUse.
    if (m_mode == Mode::reply) {
        m_pasteboard.clearContents();
        m_pasteboard.setString(text);
        if (onClose)
            onClose();
    } else if (onUse) {
        onUse(text);
    }
}

void ChatViewModel::setNotice(const QString &notice)
{
    if (m_notice == notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}

void ChatViewModel::setPastesByHand(bool byHand)
{
    if (m_pastesByHand == byHand)
        return;
    m_pastesByHand = byHand;
    emit pastesByHandChanged();
}

void ChatViewModel::refreshUsage()
{
    // Usage exists only for a signed-in account in account-only mode; elsewhere an old value is
    // removed, and announced only if there was one.
    if (!Config::accountOnly() || Config::accountToken().isEmpty()) {
        if (m_usage.isValid())
            setUsage(QVariant());
        return;
    }
    // The previous usage stays visible until the fetcher answers.
    if (m_usageFetcher)
        m_usageFetcher(this, [this](const QVariant &info) { setUsage(info); });
}

void ChatViewModel::openSettings()
{
    if (onOpenSettings)
        onOpenSettings();
}

// --- The explanation ------------------------------------------------------

void ChatViewModel::explain()
{
    const QString message = m_sourceMessage;
    // Pieces are added to the explanation already there: begin() empties it before calling this,
    // and toggleMode() calls only when it is empty.
    cancelExplainTask();
    setExplainError(std::nullopt);
    setExplaining(true);

    const ChatMessages messages = Prompts::explainMessages(message, OutputLanguage::explainLanguage().prompt);
    StreamJob *job = Backends::generate(messages, meaningKind, this);
    m_explainTask = job;
    connect(job, &StreamJob::piece, this, [this](const QString &piece) { m_explainTyper.push(piece); });
    connect(job, &StreamJob::finished, this, [this, job] {
        job->deleteLater();
        if (m_explainTask != job)
            return;
        if (m_explainTyper.isEmpty())
            onExplanationFinished();
        else
            m_explainDrainTimer.start();
    });
    connect(job, &StreamJob::failed, this, [this, job](const BackendError &error) {
        job->deleteLater();
        // As with m_task, a replaced job must not end the explanation that followed it.
        if (m_explainTask != job)
            return;
        m_explainTask = nullptr;
        // Flushed before the trim below, so the part that arrived is kept beside the error.
        m_explainTyper.flush();
        setExplainError(error.description());
        setExplanation(m_explanation.trimmed());
        setExplaining(false);
    });
}

void ChatViewModel::onExplanationFinished()
{
    m_explainTask = nullptr;
    // Trimmed only at the end; doing it between pieces would lose the space that separates two
    // words.
    setExplanation(m_explanation.trimmed());
    setExplaining(false);
}

void ChatViewModel::cancelExplainTask()
{
    m_explainDrainTimer.stop();
    if (m_explainTask) {
        m_explainTask->cancel();
        m_explainTask->deleteLater();
    }
    m_explainTask = nullptr;
}

void ChatViewModel::cancelExplanation()
{
    cancelExplainTask();
    // The typewriter is stopped as well, or it would go on adding text after the cancel. What is
    // already shown stays.
    m_explainTyper.stop();
    setExplaining(false);
}
