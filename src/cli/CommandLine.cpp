/*
 * Takes the program's arguments to one subcommand object and turns its outcome into a single exit
 * status. Help and version are answered at once; everything else waits for the secrets to load and
 * then goes through dispatch, which picks the class that claims the first word. Every path ends in
 * finish, which lets the first status through and emits it from the event loop. Usage mistakes
 * travel as UsageError exceptions up to dispatch, while failures of the work arrive through a
 * command's finished signal.
 */
#include "CommandLine.h"

#include "AccountCommand.h"
#include "Arguments.h"
#include "BackendCommand.h"
#include "Bundle.h"
#include "ConfigCommand.h"
#include "DiagnoseCommand.h"
#include "Console.h"
#include "SecretJob.h"
#include "Secrets.h"
#include "WriteCommand.h"

#include <QTimer>

CommandLine::CommandLine(QObject *parent)
    : QObject(parent)
{
}

// The text is written by hand and nothing here ties it to the parsers. The list of setting keys in
// particular repeats the table behind "config", so a new setting has to be added in both places.
QString CommandLine::helpText()
{
    return QStringLiteral(
        "Varnelo: turns what you mean, in any language, into finished text.\n"
        "\n"
        "Usage: varnelo\n"
        "        Starts Varnelo in the tray: double-tap Control in any text field to open its\n"
        "        panel. Only one copy runs; starting it again opens its help.\n"
        "       varnelo SUBCOMMAND [OPTIONS] [ARGUMENTS]\n"
        "\n"
        "The running Varnelo:\n"
        "  toggle   Opens the panel for the application in front, or closes it (for a\n"
        "           keyboard shortcut of your desktop).\n"
        "  settings Opens the settings window.\n"
        "  tap      Counts as one tap of Control, so two make the double tap (for a key\n"
        "           binding of your compositor, e.g. Hyprland: bindr = CTRL, Control_L,\n"
        "           exec, varnelo tap).\n"
        "\n"
        "Writing:\n"
        "  rewrite [--tone T] [--language ID] [TEXT]\n"
        "        Turns TEXT (or standard input) into finished text in the output language.\n"
        "  reply --message TEXT [--tone T] [--language ID] [IDEA]\n"
        "        Drafts a reply to a received message from your IDEA; without an idea,\n"
        "        suggests one.\n"
        "  explain [--language ID] [MESSAGE]\n"
        "        Gives the meaning of MESSAGE (or standard input) in the explanation language.\n"
        "\n"
        "  Options of the writing subcommands:\n"
        "    --tone formal|friendly|short   the tone of the text (not for explain)\n"
        "    --language ID                  en, bn, hi, ur, ar, fr, es, de, zh, ja or ms;\n"
        "                                   by default the language from the settings\n"
        "    --stream                       show the text as it arrives\n"
        "    --dry-run                      print the message list as JSON and send nothing\n"
        "    --show-request                 print the request that would be sent, keys masked,\n"
        "                                   and send nothing\n"
        "\n"
        "Backends:\n"
        "  check    Checks the current backend: \"● NAME: ready\" or \"○ NAME: not connected\".\n"
        "  models   Lists the models installed on the Ollama / office server.\n"
        "\n"
        "Account:\n"
        "  account signin EMAIL [--link]\n"
        "        Signs in to your Varnelo account: type the code from the e-mail, or with\n"
        "        --link open the link in it (Ctrl+C stops waiting; exit status 130).\n"
        "  account status          Shows the plan, its state and the usage of both limits.\n"
        "  account billing         Shows the current plan, the plans on sale and your payments.\n"
        "  account signout         Signs this computer out.\n"
        "  account open PATH       Opens a website page signed in, e.g. /dashboard.\n"
        "\n"
        "Desktop:\n"
        "  diagnose [--after SECONDS] [--json]\n"
        "        Shows what Varnelo sees: the session, the permission, the application in front,\n"
        "        its caret, selected text and whether it can be edited, and whether the copy\n"
        "        fallback would be tried. --after waits first, so you can switch windows.\n"
        "  diagnose --hotkey       Prints a line for every double tap of Control until Ctrl+C.\n"
        "\n"
        "Settings:\n"
        "  config get KEY          Shows a setting as Varnelo uses it (keys only as set / not set).\n"
        "  config set KEY VALUE    Changes a setting (true/false for switches, a comma-separated\n"
        "                          list for enabledLanguages). VALUE - reads it from standard\n"
        "                          input: use that for keys and tokens.\n"
        "  config unset KEY        Returns a setting to its default.\n"
        "  The API keys and the account token are kept in the desktop keyring when one\n"
        "  answers, otherwise in the settings file; config get on one of them says where.\n"
        "  Keys: provider, model, ollamaURL, geminiKey, geminiModel, grokKey, grokModel,\n"
        "        restoreClipboard, accountURL, accountToken, accountEmail, adoptedCloudURL,\n"
        "        outputLanguage, enabledLanguages, explainLanguage, settingsTab,\n"
        "        axStaleEntryCleared.\n"
        "\n"
        "  help, --help            Shows this text.\n"
        "  --version               Shows the version of Varnelo.\n"
        "\n"
        "Exit status: 0 on success, 1 when the work failed, 2 for a mistake on the command line.\n");
}

QString CommandLine::versionText()
{
    // A build without a version string says so rather than printing nothing.
    const QString version = Bundle::version();
    // The text ends in its own line feed, like the help text, which is why both are printed with
    // Console::out and not outLine.
    return QStringLiteral("varnelo %1\n").arg(version.isEmpty() ? QStringLiteral("?") : version);
}

void CommandLine::start(const QStringList &args)
{
    // value(0) gives an empty string for an empty list where at(0) would fail, so a start without
    // arguments takes the help branch below.
    const QString command = args.value(0);
    // Help and version are handled before the secrets are loaded, so both still work when the
    // keyring can't be used. Only the first word is looked at: "help config" prints the same full
    // text.
    if (command.isEmpty() || command == QStringLiteral("help") || command == QStringLiteral("--help")
        || command == QStringLiteral("-h")) {
        Console::out(helpText());
        finish(0);
        return;
    }
    if (command == QStringLiteral("--version")) {
        Console::out(versionText());
        finish(0);
        return;
    }
    // The keys and the sign-in are read once, before any subcommand needs
    // them. A keyring that can't be used stops everything but diagnose, which
    // reports it.
    SecretJob *load = Secrets::shared().load(this);
    // The arguments are captured by value because start has returned by the time the job reports,
    // and the caller's list may be gone.
    connect(load, &SecretJob::finished, this, [this, args] { dispatch(args); });
    connect(load, &SecretJob::failed, this, [this, args](const SecretError &error) {
        // Only the first word decides here. For diagnose the normal path is taken although the
        // load failed; any other word, even an unknown one, ends with the keyring's error and
        // status 1 rather than a usage message.
        if (DiagnoseCommand::handles(args.value(0))) {
            dispatch(args);
            return;
        }
        Console::errLine(error.description());
        finish(1);
    });
}

// Runs from a slot of the load job, so a UsageError has to be caught in here: Qt does not support
// exceptions passing out of a slot through its event loop.
void CommandLine::dispatch(const QStringList &args)
{
    const QString command = args.value(0);
    // The subcommand's own arguments without its name: "config get model" leaves "get" and
    // "model". With a single word the list is empty.
    const QStringList rest = args.mid(1);
    // The try block covers the constructors and the synchronous part of each start. An exception
    // thrown later, from a command's own callback, would not pass through here, so commands must
    // find usage mistakes before they start waiting.
    try {
        if (ConfigCommand::handles(command)) {
            // Each command is a child of this object, which keeps it alive after dispatch returns,
            // while its network or keyring work is still going on.
            run(new ConfigCommand(this), rest);
        } else if (WriteCommand::handles(command)) {
            run(new WriteCommand(command, this), rest);
        } else if (BackendCommand::handles(command)) {
            run(new BackendCommand(command, this), rest);
        } else if (AccountCommand::handles(command)) {
            run(new AccountCommand(this), rest);
        } else if (DiagnoseCommand::handles(command)) {
            run(new DiagnoseCommand(this), rest);
        } else {
            throw UsageError(QStringLiteral("Unknown subcommand \"%1\"; see varnelo --help.").arg(command));
        }
    } catch (const UsageError &error) {
        // The program name is put in front of usage mistakes only; failures of the work print
        // their own sentence. Status 2 lets a script tell a wrongly written command from one that
        // ran and failed.
        Console::errLine(QStringLiteral("varnelo: ") + error.message());
        finish(2);
    }
}

// A template because finished and start belong to each command class and not to QObject. A class
// passed here needs a finished(int) signal and a start that takes the argument list. The
// definition can stay in this source file as long as it is called only from here.
template <typename Command>
void CommandLine::run(Command *command, const QStringList &args)
{
    // Connected before start, since a quick command such as "config get" emits finished while
    // start is still running, and that signal would otherwise be lost.
    connect(command, &Command::finished, this, [this](int status) { finish(status); });
    command->start(args);
}

void CommandLine::finish(int exitStatus)
{
    // The first status wins. If a command reported 0 and then a second outcome arrived, the second
    // would be dropped and the exit status would stay 0.
    if (m_finished)
        return;
    m_finished = true;
    // Delivered from the event loop, so a caller connecting after `start`
    // still hears it.
    QTimer::singleShot(0, this, [this, exitStatus] { emit finished(exitStatus); });
}
