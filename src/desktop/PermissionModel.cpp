#include "PermissionModel.h"

#include "AccessibilityPermission.h"

#include <QTimer>

PermissionModel::PermissionModel(AccessibilityPermission &permission, QObject *parent)
    : QObject(parent), m_permission(permission), m_trustTimer(new QTimer(this)), m_texts(permission.texts())
{
    m_trustTimer->setInterval(trustCheckIntervalMs);
    connect(m_trustTimer, &QTimer::timeout, this, &PermissionModel::checkTrust);
}

QString PermissionModel::title() const
{
    return m_texts.title;
}

QString PermissionModel::heading() const
{
    return m_texts.heading;
}

QString PermissionModel::message() const
{
    return m_texts.message;
}

QString PermissionModel::hint() const
{
    return m_texts.hint;
}

QString PermissionModel::quitLabel() const
{
    return m_texts.quitLabel;
}

QString PermissionModel::resetLabel() const
{
    return m_texts.resetLabel;
}

QString PermissionModel::openSettingsLabel() const
{
    return m_texts.openSettingsLabel;
}

QString PermissionModel::alternativeLabel() const
{
    return m_texts.alternativeLabel;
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
    refreshTexts();
    setVisible(true);
    emit raiseRequested();
    const bool wasWatching = isWatching();
    m_trustTimer->start();
    if (!wasWatching)
        emit watchingChanged();
}

void PermissionModel::openSettings()
{
    if (!m_texts.defaultStaysOpen)
        setVisible(false);
    m_permission.requestPermission();
    m_permission.openAccessibilityPane();
    setOutcome(m_permission.actionOutcome());
    refreshTexts();
}

void PermissionModel::takeAlternative()
{
    m_permission.takeAlternative();
    setOutcome(m_permission.actionOutcome());
    refreshTexts();
}

void PermissionModel::refreshTexts()
{
    PermissionTexts texts = m_permission.texts();
    if (texts == m_texts)
        return;
    m_texts = std::move(texts);
    emit textsChanged();
}

void PermissionModel::setOutcome(const QString &outcome)
{
    if (m_outcome == outcome)
        return;
    m_outcome = outcome;
    emit outcomeChanged();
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
    if (!m_permission.isPermitted()) {
        // The user may have changed the desktop's side meanwhile.
        refreshTexts();
        return;
    }
    m_trustTimer->stop();
    emit watchingChanged();
    setVisible(false);
    emit permissionGranted();
}
