/*
 * Sorts Qt's reply errors into a few kinds and gives each kind a sentence for the user. fromReply
 * classifies the code through transportCase and keeps Qt's text for unclassified errors alone,
 * which description later puts into its sentence. The kinds for an overlong line or an unreadable
 * reply never come from transportCase; they have to be passed to the constructor.
 */
#include "NetworkError.h"

#include "DisplayText.h"

NetworkError::NetworkError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
{
}

NetworkError::Kind NetworkError::transportCase(QNetworkReply::NetworkError code)
{
    switch (code) {
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return Kind::notConnected;
    case QNetworkReply::HostNotFoundError:
        return Kind::cannotFindHost;
    case QNetworkReply::ConnectionRefusedError:
        return Kind::cannotConnect;
    case QNetworkReply::RemoteHostClosedError:
        return Kind::connectionLost;
    case QNetworkReply::TimeoutError:
        return Kind::timedOut;
    // Codes without a case of their own land here, HTTP status errors such as ContentNotFoundError
    // included.
    default:
        return Kind::other;
    }
}

NetworkError NetworkError::fromReply(QNetworkReply::NetworkError code, const QString &qtText)
{
    const Kind kind = transportCase(code);
    // Equality compares the detail too, so dropping Qt's text makes two errors of the same known
    // kind equal.
    return NetworkError(kind, kind == Kind::other ? qtText : QString());
}

QString NetworkError::description() const
{
    switch (m_kind) {
    case Kind::notConnected:
        return QStringLiteral("The Internet connection appears to be offline.");
    case Kind::cannotFindHost:
        return QStringLiteral("A server with the specified hostname could not be found.");
    case Kind::cannotConnect:
        return QStringLiteral("Could not connect to the server.");
    case Kind::connectionLost:
        return QStringLiteral("The network connection was lost.");
    case Kind::timedOut:
        return QStringLiteral("The request timed out.");
    case Kind::lineTooLong:
        // The size stated here matches LineSplitter::defaultMaxLineLength; change both together.
        return QStringLiteral("The server sent a line longer than 1 MiB, so the request was stopped.");
    case Kind::badResponse:
        return QStringLiteral("The server's reply couldn't be read because it isn't in the correct format.");
    case Kind::other:
        break;
    }
    // A default-constructed error gets here as well, with no detail to show.
    if (m_detail.isEmpty())
        return QStringLiteral("The request failed.");
    // Qt's text may name the address, password and all.
    return QStringLiteral("The request failed (%1).").arg(DisplayText::withoutUserInfoIn(m_detail));
}
