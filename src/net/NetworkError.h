#pragma once

#include <QMetaType>
#include <QNetworkReply>
#include <QString>

// A failure of the transport itself (or of reading what it delivered), kept
// with its kind so each client can apply its own mapping rules. Its
// description is a finished sentence for the user.
class NetworkError
{
public:
    enum class Kind {
        notConnected,   // no network at all
        cannotFindHost, // the host name does not resolve
        cannotConnect,  // nothing accepts connections at the address
        connectionLost, // the connection broke
        timedOut,       // no data within the request's timeout
        lineTooLong,    // the reply held a line longer than the reader accepts
        badResponse,    // the reply could not be decoded
        other,          // anything else; keeps the network stack's own text
    };

    NetworkError() = default;
    explicit NetworkError(Kind kind, QString detail = {});

    // The one place where Qt's network errors become transport cases:
    //   TemporaryNetworkFailureError, NetworkSessionFailedError,
    //   BackgroundRequestNotAllowedError             -> notConnected
    //   HostNotFoundError                            -> cannotFindHost
    //   ConnectionRefusedError                       -> cannotConnect
    //   RemoteHostClosedError                        -> connectionLost
    //   TimeoutError                                 -> timedOut
    //   everything else                              -> other
    static Kind transportCase(QNetworkReply::NetworkError code);
    static NetworkError fromReply(QNetworkReply::NetworkError code, const QString &qtText);

    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    QString description() const;

    friend bool operator==(const NetworkError &, const NetworkError &) = default;

private:
    Kind m_kind = Kind::other;
    QString m_detail;
};
