#pragma once

#include "AccountBilling.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <optional>

class Account;
class AccountJob;

// The Billing tab: the current plan, the plans on sale and the payments,
// loaded afresh each time the page is shown. Website pages (buying a plan,
// the dashboard) open through signed-in links; while one is being opened
// every website button is disabled.
class BillingViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loaded READ loaded NOTIFY billingChanged FINAL)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged FINAL)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged FINAL)
    Q_PROPERTY(bool opening READ opening NOTIFY openingChanged FINAL)
    Q_PROPERTY(QString planName READ planName NOTIFY billingChanged FINAL)
    Q_PROPERTY(QString badge READ badge NOTIFY billingChanged FINAL)
    Q_PROPERTY(QString description READ description NOTIFY billingChanged FINAL)
    Q_PROPERTY(QString plansHeader READ plansHeader NOTIFY billingChanged FINAL)
    // Each: "title", "price", "button", "path".
    Q_PROPERTY(QVariantList plans READ plans NOTIFY billingChanged FINAL)
    // Each: "title", "detail", "amount", "badge", "color" ("green", "orange", "red", "secondary").
    Q_PROPERTY(QVariantList payments READ payments NOTIFY billingChanged FINAL)

public:
    // `account` must outlive the model.
    explicit BillingViewModel(const Account &account, QObject *parent = nullptr);

    // Texts of the page, for any billing data.
    static QString badgeFor(const QString &state);
    static QString descriptionFor(const AccountBilling::Current &current);
    static QString priceLine(const AccountBilling::Plan &plan);
    static QVariantMap paymentRow(const AccountBilling::Payment &payment);
    // The status badge of a payment: text and colour name.
    static std::pair<QString, QString> paymentBadge(const QString &status);

    bool loaded() const { return m_billing.has_value(); }
    bool loading() const { return !m_billing && m_error.isEmpty(); }
    QString error() const { return m_error; }
    bool opening() const { return m_opening; }
    QString planName() const;
    QString badge() const;
    QString description() const;
    QString plansHeader() const;
    QVariantList plans() const;
    QVariantList payments() const;

    // The page was shown: fetch the billing data.
    Q_INVOKABLE void load();
    // Opens a page of the website ("/dashboard", a plan's page) signed in.
    Q_INVOKABLE void openPage(const QString &path);

signals:
    void billingChanged();
    void loadingChanged();
    void errorChanged();
    void openingChanged();

private:
    void setError(const QString &error);
    void setOpening(bool opening);

    const Account &m_account;
    std::optional<AccountBilling> m_billing;
    QString m_error;
    bool m_opening = false;
    QPointer<AccountJob> m_loadJob;
};
