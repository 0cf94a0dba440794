#pragma once

#include <QString>

// Why a secret (an API key or the account token) could not be read, kept or
// removed. description() is the sentence the user sees.
class SecretError
{
public:
    enum class Kind {
        // The keyring is locked and was not unlocked when asked.
        locked,
        // The keyring answered before and answers no more.
        gone,
        // The keyring answered with an error of its own.
        refused,
        // The value written could not be read back unchanged.
        notKept,
        // The settings file could not be written; the detail is the
        // settings store's own sentence.
        settingsFile,
    };

    static SecretError locked();
    static SecretError gone();
    static SecretError refused(const QString &detail);
    static SecretError notKept();
    static SecretError settingsFile(const QString &description);

    Kind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    QString description() const;

    friend bool operator==(const SecretError &, const SecretError &) = default;

private:
    SecretError(Kind kind, QString detail);

    Kind m_kind;
    QString m_detail;
};
