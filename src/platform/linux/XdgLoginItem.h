#pragma once

#include "LoginItem.h"

// Starting at login through an XDG autostart entry, varnelo.desktop in the
// user's autostart folder, that runs this program. An entry another program
// hid (Hidden=true) counts as not registered; one whose program is gone as
// not found.
class XdgLoginItem : public LoginItem
{
public:
    XdgLoginItem();
    // For tests: the entry's path and the program it starts.
    XdgLoginItem(QString entryPath, QString program);

    Status status() const override;
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;

    QString entryPath() const { return m_entryPath; }

private:
    QString m_entryPath;
    QString m_program;
};
