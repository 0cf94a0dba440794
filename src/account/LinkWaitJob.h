#pragma once

#include "AccountJob.h"

#include <QTimer>

#include <memory>

class HttpExchange;

// Waits for the sign-in link of an e-mail to be used. It asks the website
// ("api/v1/auth/wait") every 2 seconds until the answer carries a token,
// then stores the token and e-mail, posts "MorvantaSignedIn" with "link" and
// finishes. A 4xx answer fails with the website's message or the expiry
// sentence; anything else (no answer, 200 without a token, 5xx) is retried
// silently. There is no limit on the number of polls: the website ends a
// stale wait, the owner ends it by cancelling. Cancelling, during a request
// or a pause, stores nothing and sends nothing more.
class LinkWaitJob : public AccountJob
{
    Q_OBJECT

public:
    static constexpr int pollIntervalMs = 2000;

    // `device` and `deviceID` identify this computer to the website.
    LinkWaitJob(QString waitKey, QString device, QString deviceID, QObject *parent = nullptr);
    ~LinkWaitJob() override;

    // How many requests were sent so far.
    int polls() const { return m_polls; }

protected:
    void stop() override;

private:
    void poll();
    void onCompleted();
    void pause();

    QString m_waitKey;
    QString m_device;
    QString m_deviceID;
    std::unique_ptr<HttpExchange> m_exchange;
    QTimer m_pause;
    int m_status = 0;
    QByteArray m_body;
    int m_polls = 0;
};
