#pragma once

#include "RunningApp.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QUrl;

// The desktop's applications: which one is in front, bringing one to the
// front, and opening addresses. `applicationActivated` is emitted on the main
// thread whenever another application becomes the frontmost one.
class Workspace : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // The application that receives the keyboard; absent when there is none.
    virtual std::optional<RunningApp> frontmostApplication() const = 0;
    // The running applications with the given identifier, in the platform's order.
    virtual QList<RunningApp> runningApplications(const QString &identifier) const = 0;
    // Brings the application to the front. Failures are silent.
    virtual void activate(const RunningApp &app) = 0;
    // Opens an address with its default handler (web addresses: the default
    // browser). Returns false when nothing could be started.
    virtual bool openURL(const QUrl &url) = 0;
    // The identifier under which the workspace lists Varnelo itself; absent
    // when it has none.
    virtual std::optional<QString> ownIdentifier() const = 0;

signals:
    void applicationActivated(const RunningApp &app);
};
