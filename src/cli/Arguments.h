#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <stdexcept>

// A mistake in how the command line was written: unknown subcommand, option,
// key or value. Its message is one finished sentence for the user.
class UsageError : public std::runtime_error
{
public:
    explicit UsageError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
    QString message() const { return QString::fromStdString(what()); }
};

// The options one subcommand accepts: flags stand alone ("--dry-run"),
// valued options take the next argument or "=value" ("--tone formal").
struct OptionSpec
{
    QSet<QString> flags;
    QSet<QString> valued;
};

// A subcommand's arguments after parsing: positionals in order, the flags
// given, and the last value of each valued option.
class Arguments
{
public:
    // Throws UsageError for an option `accepted` does not name, or a valued
    // option without a value. "--" ends option parsing.
    static Arguments parse(const QStringList &args, const OptionSpec &accepted);

    const QStringList &positionals() const { return m_positionals; }
    bool flag(const QString &name) const { return m_flags.contains(name); }
    bool has(const QString &name) const { return m_values.contains(name); }
    QString value(const QString &name) const { return m_values.value(name); }

    // Throws UsageError when there are more than `max` positionals.
    void expectAtMost(qsizetype max, const QString &command) const;

private:
    QStringList m_positionals;
    QSet<QString> m_flags;
    QMap<QString, QString> m_values;
};
