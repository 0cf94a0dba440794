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
    return QStringLiteral("Varnelo needs permission");
}

QString PermissionModel::heading() const
{
    return QStringLiteral("Allow Varnelo in Accessibility");
}

QString PermissionModel::message() const
{
    return QStringLiteral("Varnelo needs this to paste your text into other apps when you press Use. ")
           + m_permission.grantInstructions() + QStringLiteral(" Then come back and press Use again.");
}

QString PermissionModel::hint() const
{
    return QStringLiteral("Already turned on and Varnelo still asks? "
                          "Click Reset Permission, then turn Varnelo on again.");
}

QString PermissionModel::quitLabel() const
{
    return QStringLiteral("Quit Varnelo");
}

QString PermissionModel::resetLabel() const
{
    return QStringLiteral("Reset Permission");
}

QString PermissionModel::openSettingsLabel() const
{
    return QStringLiteral("Open System Settings");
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
