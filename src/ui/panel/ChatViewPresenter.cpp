/*
 * Turns the chat model and the settings in Config and OutputLanguage into the strings, flags and
 * lists a view binds to, and passes the view's actions back to the model. Most getters work out
 * their answer on the spot, and the signals tell the view when to ask again. Those signals are
 * split so that a field that changes often, such as a result growing piece by piece, does not
 * renew everything. refresh() sends them together, for values that changed without a signal.
 */
#include "ChatViewPresenter.h"

#include "AccountInfo.h"
#include "Config.h"
#include "OutputLanguage.h"
#include "SourceIconProvider.h"

#include <QVariantMap>

#include <algorithm>
#include <iterator>

using Phase = ChatViewModel::Phase;
using Mode = ChatViewModel::Mode;
using CopyTarget = ChatViewModel::CopyTarget;

namespace {

// Whether `text` is white space only, as trimmed() would leave it empty. Asked
// of the whole result with every revealed piece, so it stops at the first
// other character instead of copying a text that ends in a space.
bool blank(const QString &text)
{
    // An empty text counts as blank too, since all_of holds when there is nothing to test.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

} // namespace

// The model is kept by reference and must outlive the presenter. The opener may be empty;
// openBuyURL() checks before calling it.
ChatViewPresenter::ChatViewPresenter(ChatViewModel &model, UrlOpener openUrl, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_openUrl(std::move(openUrl))
{
    // The fields with entries of their own are listed here; every other field
    // of the model renews everything through changed().
    const QMetaMethod ownEntries[] = {
        QMetaMethod::fromSignal(&ChatViewModel::resultChanged),
        QMetaMethod::fromSignal(&ChatViewModel::commandChanged),
        QMetaMethod::fromSignal(&ChatViewModel::explanationChanged),
        QMetaMethod::fromSignal(&ChatViewModel::explainErrorChanged),
        QMetaMethod::fromSignal(&ChatViewModel::canUseChanged),
    };
    // The model's properties are found at run time, so a new one with a notify signal is followed
    // without a change here. Starting at propertyOffset() leaves out inherited properties,
    // QObject's objectName among them.
    const QMetaObject *meta = m_model.metaObject();
    const QMetaMethod redraw = QMetaMethod::fromSignal(&ChatViewPresenter::changed);
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.hasNotifySignal()
            && std::find(std::begin(ownEntries), std::end(ownEntries), property.notifySignal()) == std::end(ownEntries))
            connect(&m_model, property.notifySignal(), this, redraw);
    }
    // The model menu, the language list and the status name come from settings, not from the
    // model's fields, so this signal has to renew the view as well.
    connect(&m_model, &ChatViewModel::settingsWillChange, this, &ChatViewPresenter::changed);
    connect(&m_model, &ChatViewModel::sourceAppIconChanged, this, [this] { ++m_iconSerial; });

    // Retry also depends on the phase and the mode.
    connect(this, &ChatViewPresenter::changed, this, &ChatViewPresenter::commandStateChanged);
    connect(&m_model, &ChatViewModel::commandChanged, this, &ChatViewPresenter::commandStateChanged);
    connect(&m_model, &ChatViewModel::explanationChanged, this, &ChatViewPresenter::explanationStateChanged);
    connect(&m_model, &ChatViewModel::explainErrorChanged, this, &ChatViewPresenter::explanationStateChanged);
    connect(&m_model, &ChatViewModel::canUseChanged, this, &ChatViewPresenter::canUseChanged);
    // A streamed result grows many times a second; the copy button only
    // hears of it when it turns usable or unusable.
    m_copyOutputEnabled = !blank(m_model.result());
    // Both cached flags get their starting values before updateResultState() is connected, because
    // it signals only a difference from them.
    m_awaitingText = generating() && m_model.result().isEmpty();
    connect(&m_model, &ChatViewModel::resultChanged, this, &ChatViewPresenter::updateResultState);
    // The phase matters as well as the result: a generation that starts with an empty result
    // begins the wait without any change to the result.
    connect(&m_model, &ChatViewModel::phaseChanged, this, &ChatViewPresenter::updateResultState);
}

void ChatViewPresenter::updateResultState()
{
    const bool enabled = !blank(m_model.result());
    // As a result grows from nothing to "Hi" and then "Hi there", the flag turns true at "Hi" and
    // is signalled once; the next piece changes nothing.
    if (enabled != m_copyOutputEnabled) {
        m_copyOutputEnabled = enabled;
        emit copyOutputEnabledChanged();
    }
    // This asks for an empty result, not a blank one: a first piece holding just a line break ends
    // the wait, although copying stays disabled.
    const bool awaiting = generating() && m_model.result().isEmpty();
    if (awaiting != m_awaitingText) {
        m_awaitingText = awaiting;
        emit awaitingTextChanged();
    }
}

void ChatViewPresenter::refresh()
{
    // This also sets off commandStateChanged through the constructor's connection, so that signal
    // needs no line of its own here.
    emit changed();
    emit explanationStateChanged();
    // The cached flags are announced again without being worked out again; updateResultState()
    // keeps them current.
    emit copyOutputEnabledChanged();
    emit awaitingTextChanged();
    emit canUseChanged();
}

void ChatViewPresenter::setPanelVisible(bool visible)
{
    // A repeated value is dropped, so the signal stands for a real change of visibility.
    if (m_panelVisible == visible)
        return;
    m_panelVisible = visible;
    emit panelVisibleChanged();
}

bool ChatViewPresenter::idle() const { return m_model.phase() == Phase::idle; }
bool ChatViewPresenter::generating() const { return m_model.phase() == Phase::generating; }
bool ChatViewPresenter::showsResult() const
{
    // A failed generation does not show the result, whatever text has arrived by then.
    return m_model.phase() == Phase::generating || m_model.phase() == Phase::done;
}
bool ChatViewPresenter::failed() const { return m_model.phase() == Phase::failed; }
bool ChatViewPresenter::reply() const { return m_model.mode() == Mode::reply; }

QString ChatViewPresenter::headerTitle() const
{
    // Without an app name the title falls back to the program's own name, while headerHelp() gives
    // no text at all.
    const QString name = m_model.sourceAppName();
    return name.isEmpty() ? QStringLiteral("Varnelo") : name;
}

QString ChatViewPresenter::headerHelp() const
{
    const QString name = m_model.sourceAppName();
    return name.isEmpty() ? QString() : QStringLiteral("Varnelo will paste into ") + name;
}

QUrl ChatViewPresenter::sourceIconUrl() const
{
    // Without an icon the URL is empty, so the image provider is not asked for one.
    if (m_model.sourceAppIcon().isNull())
        return {};
    return QUrl(QStringLiteral("image://") + SourceIconProvider::name + QLatin1Char('/')
                + QString::number(m_iconSerial));
}

QString ChatViewPresenter::inputSymbol() const
{
    // Reply mode is tested first, so a reply begun from selected text shows the reply symbol and
    // not the text cursor.
    if (reply())
        return QStringLiteral("reply");
    return m_model.fromSelection() ? QStringLiteral("text-cursor") : QStringLiteral("sparkles");
}

QString ChatViewPresenter::inputSymbolHelp() const
{
    return m_model.fromSelection() ? QStringLiteral("Selected text: Use replaces it") : QString();
}

QString ChatViewPresenter::placeholder() const
{
    return reply() ? QStringLiteral("What do you want to say? (any language, or leave empty)")
                   : QStringLiteral("Type your message in any language\u2026");
}

// A single space already hides the placeholder, yet leaves copyInputEnabled() false, because that
// one ignores white space.
bool ChatViewPresenter::showsPlaceholder() const { return m_model.command().isEmpty(); }
bool ChatViewPresenter::copyInputEnabled() const { return !blank(m_model.command()); }
bool ChatViewPresenter::copyOutputEnabled() const { return m_copyOutputEnabled; }
bool ChatViewPresenter::inputCopied() const { return m_model.justCopied() == CopyTarget::input; }
bool ChatViewPresenter::outputCopied() const { return m_model.justCopied() == CopyTarget::output; }
bool ChatViewPresenter::showsModePicker() const { return m_model.fromSelection(); }

// A missing error becomes an empty string for the view. translating() tests the optional itself,
// so an error with an empty text still ends the wait.
QString ChatViewPresenter::explainError() const { return m_model.explainError().value_or(QString()); }

bool ChatViewPresenter::translating() const
{
    // Waiting is inferred from having neither an error nor an explanation, so this is also true
    // before the first explanation arrives and again once the model has cleared both.
    return !m_model.explainError() && m_model.explanation().isEmpty();
}

QString ChatViewPresenter::keysLine() const
{
    return QStringLiteral("\u21A9  generate   \u00B7   Ctrl+\u21A9  use   \u00B7   esc  close");
}

QString ChatViewPresenter::hintLine() const
{
    if (!m_model.fromSelection())
        return QStringLiteral("The result appears below. You can edit it before using it.");
    // This wording has to agree with primaryTitle(), which also says Copy instead of Use when
    // pastesByHand() holds.
    return m_model.pastesByHand()
               ? QStringLiteral("Your selected text is in the box. Copy puts the new version on the clipboard for you "
                                "to paste over it.")
               : QStringLiteral("Your selected text is in the box. Use replaces it with the new version.");
}

QString ChatViewPresenter::replyButtonTitle() const
{
    // The caption below uses the same test, so title and caption switch together: white space
    // alone counts as no idea, and both offer a suggestion.
    return blank(m_model.command()) ? QStringLiteral("Suggest a reply") : QStringLiteral("Write my reply");
}

QString ChatViewPresenter::replyCaption() const
{
    return blank(m_model.command())
        ? QStringLiteral("Type what you want to say above, in any language, or get a suggestion. \u21A9 works too.")
        : QStringLiteral("Varnelo turns your idea into a full reply. \u21A9 works too.");
}

QString ChatViewPresenter::statusState() const
{
    // An absent value means the state is not known, which the view is told apart from offline.
    const std::optional<bool> online = m_model.serverOnline();
    if (!online)
        return QStringLiteral("unknown");
    return *online ? QStringLiteral("online") : QStringLiteral("offline");
}

QString ChatViewPresenter::statusHelp() const
{
    // Comparing the optional with false holds just for a known offline state; an absent value is
    // unequal to false and gets the plain name. Writing !serverOnline() would test for absence
    // instead.
    if (m_model.serverOnline() == false)
        return QStringLiteral("Can't connect to ") + Config::statusName(Config::currentProvider());
    return Config::statusName(Config::currentProvider());
}

bool ChatViewPresenter::showsModelMenu() const { return !Config::accountOnly(); }

QString ChatViewPresenter::modelMenuLabel() const
{
    // There is no default case, so a compiler can warn when a provider is added without a label.
    // Ollama leaves the switch for the label after it.
    switch (Config::currentProvider()) {
    case Config::Provider::gemini:
        // A Gemini model with a different name gets the Lite label, so a new model needs its own
        // test here.
        return Config::geminiModel() == QLatin1String("gemini-3.8-flash") ? QStringLiteral("Gemini 3.8")
                                                                           : QStringLiteral("Gemini Lite");
    case Config::Provider::grok:
        return QStringLiteral("Grok");
    case Config::Provider::account:
        return QStringLiteral("Cloud");
    case Config::Provider::ollama:
        break;
    }
    return QStringLiteral("Office server");
}

QString ChatViewPresenter::modelMenuHelp() const
{
    return QStringLiteral("AI model: ") + Config::modelDescription();
}

QVariantList ChatViewPresenter::choices() const
{
    // The list is built anew on each call, with the selection as it is at that moment. QML reads
    // the entries by key, so a renamed key must be changed in the views too.
    QVariantList list;
    for (const Config::Choice &choice : Config::choices()) {
        list << QVariantMap{
            {QStringLiteral("id"), choice.id},
            {QStringLiteral("label"), Config::choiceLabel(choice.provider, choice.geminiModel)},
            {QStringLiteral("selected"), Config::isSelected(choice.provider, choice.geminiModel)},
        };
    }
    return list;
}

QString ChatViewPresenter::languageLabel() const { return OutputLanguage::current().label; }

QVariantList ChatViewPresenter::languages() const
{
    // Read once before the loop, so the entries are all compared with the same language.
    const OutputLanguage current = OutputLanguage::current();
    QVariantList list;
    for (const QString &id : OutputLanguage::enabledIDs()) {
        const OutputLanguage language = OutputLanguage::find(id);
        list << QVariantMap{
            {QStringLiteral("id"), language.id},
            {QStringLiteral("label"), language.label},
            {QStringLiteral("selected"), language == current},
        };
    }
    return list;
}

bool ChatViewPresenter::showsUsage() const
{
    // Account-only mode is also what hides the model menu, so the menu and the usage do not show
    // together. Until the model holds account information there is nothing to show.
    return Config::accountOnly() && m_model.usage().canConvert<AccountInfo>();
}

QVariant ChatViewPresenter::fiveHourLimit() const
{
    // When the model holds no account information, value() gives a default-constructed one, so the
    // view gets that one's limit instead of an undefined value. weekLimit() works the same way.
    return QVariant::fromValue(m_model.usage().value<AccountInfo>().fiveHour);
}

QVariant ChatViewPresenter::weekLimit() const
{
    return QVariant::fromValue(m_model.usage().value<AccountInfo>().week);
}

bool ChatViewPresenter::retryEnabled() const
{
    // There is nothing to repeat before a first run, and a running one must end first; done and
    // failed get past this test.
    if (m_model.phase() == Phase::idle || m_model.phase() == Phase::generating)
        return false;
    // A reply can be retried with an empty command, which asks for a suggestion; a rewrite needs
    // some text to work on.
    return reply() || !blank(m_model.command());
}

QString ChatViewPresenter::primaryTitle() const
{
    // Control is this desktop's shortcut modifier, where a Mac has the Command key.
    return reply() || m_model.pastesByHand() ? QStringLiteral("Copy  Ctrl+\u21A9") : QStringLiteral("Use  Ctrl+\u21A9");
}

bool ChatViewPresenter::canUse() const { return m_model.canUse(); }

void ChatViewPresenter::close()
{
    // The callback may be unset, and then closing does nothing.
    if (m_model.onClose)
        m_model.onClose();
}

void ChatViewPresenter::openBuyURL()
{
    // Without a valid address or an opener the click is ignored.
    if (m_model.buyURL().isValid() && m_openUrl)
        m_openUrl(m_model.buyURL());
}

void ChatViewPresenter::pickMode(bool pickReply)
{
    // The model offers a toggle and not a setter, so picking the current mode must do nothing: a
    // second click on reply would otherwise switch back to rewriting.
    if (pickReply != reply())
        m_model.toggleMode();
}

// The model does the copying for both buttons; inputCopied() and outputCopied() read from its
// justCopied() which of the two was copied last.
void ChatViewPresenter::copyInput() { m_model.copy(CopyTarget::input); }
void ChatViewPresenter::copyOutput() { m_model.copy(CopyTarget::output); }
