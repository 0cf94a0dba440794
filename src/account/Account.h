#pragma once

#include "AccountBilling.h"
#include "AccountInfo.h"
#include "AccountLimit.h"
#include "CloudError.h"

#include <QMetaType>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class AccountJob;
class Platform;
struct PreparedRequest;
class SystemInfo;

// The client of Varnelo's account service (the product website): e-mail
// sign-in with a code or a link, sign-out, signed-in website pages, and the
// account's status and billing data. The token and e-mail live in the
// settings ("accountToken", "accountEmail"); sign-in and sign-out are
// announced through Notifications.
//
// Every operation returns a job (see AccountJob) owned by `parent`; its
// `finished` carries the result named below, its `failed` a CloudError whose
// description is the user's sentence. A job whose owner gives up (cancel or
// destroy) reports nothing. An unusable website address fails every request
// before any traffic.
class Account
{
public:
    using Info = AccountInfo;
    using Limit = AccountLimit;
    using Billing = AccountBilling;
    // Opens an address in the user's default browser; false when nothing started.
    using BrowserOpener = std::function<bool(const QUrl &)>;

    // What openWebLink did with the website's answer.
    enum class PageOpening {
        opened,    // the browser was started with the page
        noAddress, // the answer held no web address
        noBrowser, // no browser could be started
    };

    // What a started link sign-in returns.
    struct LinkStart
    {
        QString message;
        std::optional<QString> waitKey;
    };

    // `systemInfo` identifies the computer and must outlive the Account.
    Account(const SystemInfo &systemInfo, BrowserOpener openInBrowser);
    // The platform's system information and its workspace's browser.
    explicit Account(Platform &platform);

    // The website address (Config::accountURL) with `path` appended as path
    // components; nullopt when the address does not parse or its scheme does
    // not begin with "http".
    static std::optional<QUrl> websiteURL(const QString &path);
    // "Enter the Varnelo website address first."
    static CloudError addressMissing();
    // A verify answer without a token: "The website accepted the code but sent no sign-in."
    static CloudError noSignIn();

    // The shared request step; the result is the response's QJsonObject.
    static AccountJob *send(const PreparedRequest &request, QObject *parent = nullptr);

    // Asks the website to e-mail a six-digit code. Result: the message to
    // show (QString).
    static AccountJob *startCode(const QString &email, QObject *parent = nullptr);
    // Asks the website to e-mail a sign-in link. Result: LinkStart.
    AccountJob *startLink(const QString &email, QObject *parent = nullptr) const;
    // Checks the code; on success stores the token and e-mail and posts
    // "MorvantaSignedIn". Result: Info. An answer without a token fails with
    // noSignIn() and changes nothing.
    AccountJob *verify(const QString &email, const QString &code, QObject *parent = nullptr) const;
    // Waits (polling every 2 seconds) until the link was used, then stores
    // the token and e-mail and posts "MorvantaSignedIn" with "link". Result:
    // none. Cancel it to stop waiting; nothing is stored afterwards.
    AccountJob *waitForLink(const QString &waitKey, QObject *parent = nullptr) const;
    // Signs out (see SignOutJob); never fails. Result: none.
    static AccountJob *signOut(QObject *parent = nullptr);
    // Asks the website for a signed-in address of the page `next` (e.g.
    // "/dashboard") and opens it in the browser. Result: PageOpening; an
    // answer without a web address opens nothing and is no failure.
    AccountJob *openWebLink(const QString &next, QObject *parent = nullptr) const;

    // The account's status. Result: Info. Without a token: signedOut.
    static AccountJob *fetchInfo(QObject *parent = nullptr);
    // The billing data. Result: Billing. Without a token: signedOut.
    static AccountJob *fetchBilling(QObject *parent = nullptr);

    // 64 lower-case hexadecimal digits identifying this computer; empty when
    // its hardware identifier cannot be read. Never stored.
    QString deviceID() const;
    static QString deviceIDFor(const std::optional<QString> &hardwareUUID);
    // How the website lists this computer: the platform's name, " · " and the
    // computer's name (or the platform's name again when it has none).
    QString deviceLabel() const;
    static QString deviceLabelFor(const std::optional<QString> &computerName);

private:
    const SystemInfo &m_systemInfo;
    BrowserOpener m_openInBrowser;
};

Q_DECLARE_METATYPE(Account::LinkStart)
Q_DECLARE_METATYPE(Account::PageOpening)
