#pragma once

#include "SettingsServices.h"

#include <QObject>

#include <memory>

class QQuickView;
class SignInViewModel;

// The sign-in window (an EditableWindow, 400 × 430, titled "Varnelo"). It is built once; each
// opening gives it fresh content, so it always starts at the address. A sign-in
// with the code hides it; a sign-in through the e-mail link brings it forward
// to show the confirmation.
class SignInWindow : public QObject
{
    Q_OBJECT

public:
    explicit SignInWindow(SettingsServices services, QObject *parent = nullptr);
    ~SignInWindow() override;

    void open();
    void hide();
    bool isVisible() const;

    QQuickView *window() const { return m_view.get(); }
    SignInViewModel *model() const { return m_model; }

private:
    void onSignedIn(const QString &via);

    SettingsServices m_services;
    std::unique_ptr<QQuickView> m_view;
    SignInViewModel *m_model = nullptr;
};
