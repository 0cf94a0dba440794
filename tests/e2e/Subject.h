#pragma once

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

// An application the tests work with, started with fresh XDG folders of its
// own and stopped when the object goes away.
class Subject
{
public:
    Subject();
    ~Subject();

    void start(const QString &program, const QStringList &arguments, const QProcessEnvironment &extra = {});

    Subject(const Subject &) = delete;
    Subject &operator=(const Subject &) = delete;

    // Waits until the application shows a managed window; false on timeout.
    bool waitForWindow(int timeoutMs = 15000);
    qint32 pid() const;
    quint64 window() const { return m_window; }
    // Makes the window active and waits until it is.
    bool activate();
    QString folder() const { return m_dir.path(); }

    // The project's own editor, reporting its state to a file in its folder.
    static std::unique_ptr<Subject> editor(const QString &title, const QString &text, const QStringList &extra = {},
                                           bool accessible = true);
    static std::unique_ptr<Subject> mousepad(const QString &text);
    // Debian's Firefox showing the local page `path`, with a fresh profile,
    // its accessibility tree on and no network.
    static std::unique_ptr<Subject> firefox(const QString &path);
    // The editor's last report (empty before the first).
    QJsonObject report() const;

private:
    QTemporaryDir m_dir;
    QProcess *m_process;
    quint64 m_window = 0;
};
