/*
 * Builds keyring and settings-file failures through named factories and turns each into a sentence
 * for the user. Only refused() and settingsFile() carry a detail: description() works the first
 * into its own sentence and returns the second as it is.
 */
#include "SecretError.h"

SecretError::SecretError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
{
}

SecretError SecretError::locked()
{
    return {Kind::locked, {}};
}

SecretError SecretError::gone()
{
    return {Kind::gone, {}};
}

SecretError SecretError::refused(const QString &detail)
{
    return {Kind::refused, detail};
}

SecretError SecretError::notKept()
{
    return {Kind::notKept, {}};
}

SecretError SecretError::settingsFile(const QString &description)
{
    return {Kind::settingsFile, description};
}

QString SecretError::description() const
{
    switch (m_kind) {
    case Kind::locked:
        return QStringLiteral("The desktop keyring is locked, so Varnelo can't use your keys or your sign-in. "
                              "Unlock it when asked and try again.");
    case Kind::gone:
        return QStringLiteral("The desktop keyring stopped answering, so nothing was changed. "
                              "Start it again (signing in to the desktop again does) and try again.");
    case Kind::refused: {
        // The detail lands inside parentheses, so outer blanks and closing full stops go first: "
        // Access denied.. " becomes "(Access denied)". A detail made only of full stops ends up
        // empty and takes the sentence without parentheses.
        QString detail = m_detail.trimmed();
        while (detail.endsWith(QLatin1Char('.')))
            detail.chop(1);
        return detail.isEmpty() ? QStringLiteral("The desktop keyring refused the request, so nothing was changed.")
                                : QStringLiteral("The desktop keyring refused the request (%1), so nothing was changed.")
                                      .arg(detail);
    }
    case Kind::notKept:
        return QStringLiteral("The desktop keyring did not keep what Varnelo stored in it, so nothing was changed.");
    case Kind::settingsFile:
        return m_detail;
    }
    return {};
}
