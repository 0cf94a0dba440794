/*
 * Builds the user's sentence for a settings change that was not kept: the factories fill in a
 * kind, a subject and a reason, and description() picks the wording by kind.
 */
#include "SettingsError.h"

namespace {

// A system reason such as "Permission denied", without a closing full stop,
// so it can stand inside a sentence.
QString inSentence(QString reason)
{
    reason = reason.trimmed();
    // A loop, since a reason may end in several stops: "Failed..." becomes "Failed", and one made
    // only of stops ends up empty and becomes "unknown error".
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return reason.isEmpty() ? QStringLiteral("unknown error") : reason;
}

} // namespace

SettingsError::SettingsError(Kind kind, QString subject, QString reason)
    : m_kind(kind)
    , m_subject(std::move(subject))
    , m_reason(std::move(reason))
{
}

SettingsError SettingsError::unreadable(const QString &path, const QString &reason)
{
    return {Kind::unreadable, path, inSentence(reason)};
}

SettingsError SettingsError::notSaved(const QString &path, const QString &reason)
{
    return {Kind::notSaved, path, inSentence(reason)};
}

SettingsError SettingsError::outOfRange(const QString &key, qint64 value)
{
    // The rejected number takes the place of the reason, so the sentence names both key and
    // number.
    return {Kind::outOfRange, key, QString::number(value)};
}

QString SettingsError::description() const
{
    switch (m_kind) {
    case Kind::unreadable:
        return QStringLiteral("The settings file %1 could not be read (%2), so it was left as it is and "
                              "nothing was saved.")
            .arg(m_subject, m_reason);
    case Kind::notSaved:
        return QStringLiteral("The settings could not be saved to %1 (%2).").arg(m_subject, m_reason);
    case Kind::outOfRange:
        return QStringLiteral("%1 cannot hold %2: the number is too large.").arg(m_subject, m_reason);
    }
    return {};
}
