#include "PermissionModel.h"

#include "AccessibilityPermission.h"

#include <QTimer>

PermissionModel::PermissionModel(AccessibilityPermission &permission, QObject *parent)
    : QObject(parent), m_permission(permission), m_trustTimer(new QTimer(this))
{
    m_trustTimer->setInterval(trustCheckIntervalMs);
    connect(m_trustTimer, &QTimer::timeout, this, &PermissionModel::checkTrust);
}

QString PermissionModel::title() const
{
    return m_permission.texts().title;
}

QString PermissionModel::heading() const
{
    return m_permission.texts().heading;
}

QString PermissionModel::message() const
{
    return m_permission.texts().message;
}

QString PermissionModel::hint() const
{
    return m_permission.texts().hint;
}

QString PermissionModel::quitLabel() const
{
    return m_permission.texts().quitLabel;
}

QString PermissionModel::resetLabel() const
{
    return m_permission.texts().resetLabel;
}

QString PermissionModel::openSettingsLabel() const
{
    return m_permission.texts().openSettingsLabel;
}

bool PermissionModel::isWatching() const
{
    return m_trustTimer->isActive();
}

void PermissionModel::checkAtLaunch()
{
    if (m_permission.isPermitted())
        return;
    m_permission.clearStaleEntryOnce();
    m_permission.requestPermission();
    show();
}

void PermissionModel::show()
{
    setVisible(true);
    emit raiseRequested();
    const bool wasWatching = isWatching();
    m_trustTimer->start();
    if (!wasWatching)
        emit watchingChanged();
}

void PermissionModel::openSettings()
{
    setVisible(false);
    m_permission.requestPermission();
    m_permission.openAccessibilityPane();
}

void PermissionModel::repair()
{
    setVisible(false);
    m_permission.resetPermission();
    m_permission.requestPermission();
    m_permission.openAccessibilityPane();
}

void PermissionModel::quit()
{
    emit quitRequested();
}

void PermissionModel::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    m_visible = visible;
    emit visibleChanged();
}

void PermissionModel::checkTrust()
{
    if (!m_permission.isPermitted())
        return;
    m_trustTimer->stop();
    emit watchingChanged();
    setVisible(false);
    emit permissionGranted();
}
