#pragma once

#include <QObject>

class PermissionModel;
class QQuickView;

// The window that explains the Accessibility permission, showing the
// PermissionModel: its owner raises it when the model asks, and it hides
// when the model no longer wants it. Built once, then kept hidden.
class PermissionWindow : public QObject
{
    Q_OBJECT
public:
    static constexpr int width = 460;
    static constexpr int height = 260;

    explicit PermissionWindow(PermissionModel &model, QObject *parent = nullptr);
    ~PermissionWindow() override;

    bool isVisible() const;
    // Centres the window, shows it and gives it the keyboard.
    void raise();
    QQuickView *view() const { return m_view; }

private:
    PermissionModel &m_model;
    QQuickView *m_view;
};
