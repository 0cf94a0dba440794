/*
 * Splits a subcommand's words into positionals, flags and valued options in one pass from left to
 * right, throwing UsageError at the first mistake so that no half-parsed result reaches the
 * caller.
 */
#include "Arguments.h"

Arguments Arguments::parse(const QStringList &args, const OptionSpec &accepted)
{
    Arguments parsed;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (optionsEnded || !arg.startsWith(QStringLiteral("--")) || arg == QStringLiteral("-")) {
            parsed.m_positionals << arg;
            continue;
        }
        if (arg == QStringLiteral("--")) {
            optionsEnded = true;
            continue;
        }
        QString name = arg.mid(2);
        QString inlineValue;
        // Only the first "=" splits: "--message=a=b" gives message the value "a=b", and
        // "--message=" gives an empty value that still counts as given.
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        const bool hasInline = eq >= 0;
        if (hasInline) {
            inlineValue = name.mid(eq + 1);
            name = name.left(eq);
        }
        if (accepted.flags.contains(name)) {
            if (hasInline)
                throw UsageError(QStringLiteral("The option --%1 takes no value.").arg(name));
            parsed.m_flags.insert(name);
        } else if (accepted.valued.contains(name)) {
            if (hasInline) {
                parsed.m_values.insert(name, inlineValue);
            } else {
                if (i + 1 >= args.size())
                    throw UsageError(QStringLiteral("The option --%1 needs a value.").arg(name));
                // The next argument is taken whatever it looks like, even with leading dashes, and
                // ++i keeps the loop from parsing it again.
                parsed.m_values.insert(name, args.at(++i));
            }
        } else {
            throw UsageError(QStringLiteral("Unknown option --%1.").arg(name));
        }
    }
    return parsed;
}

// Parsing itself sets no limit on positionals, so a command calls this afterwards with its own
// maximum.
void Arguments::expectAtMost(qsizetype max, const QString &command) const
{
    if (m_positionals.size() > max) {
        throw UsageError(QStringLiteral("Too many arguments for \"%1\"; put text with spaces in quotes.")
                             .arg(command));
    }
}
