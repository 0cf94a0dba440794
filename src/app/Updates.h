#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class HttpExchange;
class QTimer;

// Looks for a newer Varnelo in the update feed the build was configured with
// (none in an ordinary build: such a copy is updated by the package manager).
// The feed is a JSON object {"version": "1.2.3", "page": "https://..."}; a
// newer version is only announced with its download page, which opens in the
// browser. Nothing is ever downloaded or run.
class Updates : public QObject
{
    Q_OBJECT
public:
    static constexpr int checkIntervalMs = 24 * 60 * 60 * 1000;

    struct Outcome
    {
        enum class Kind { noFeed, upToDate, available, failed };
        Kind kind = Kind::noFeed;
        QString version; // the feed's version (available, upToDate)
        QUrl page;       // where to get it (available)
        QString message; // the sentence for the user
    };

    // `feed` empty: no feed configured.
    Updates(const QUrl &feed, const QString &currentVersion, QObject *parent = nullptr);
    ~Updates() override;

    // The feed this build was configured with.
    static QUrl builtInFeed();

    bool hasFeed() const { return !m_feed.isEmpty(); }
    // Starts the daily check (the first one right away); nothing without a feed.
    void start();
    bool isScheduled() const;
    // "Check for Updates…": checks now and always reports.
    void checkUpdates();

signals:
    // A check ended. Scheduled checks report only a new version.
    void checked(const Updates::Outcome &outcome, bool userInitiated);

private:
    void check(bool userInitiated);
    void conclude(const QByteArray &body, int status);
    void report(Outcome outcome);

    QUrl m_feed;
    QString m_currentVersion;
    QTimer *m_timer;
    QPointer<HttpExchange> m_exchange;
    QByteArray m_body;
    int m_status = 0;
    bool m_userInitiated = false;
    QString m_announced; // the version a scheduled check already announced
};
Q_DECLARE_METATYPE(Updates::Outcome)
