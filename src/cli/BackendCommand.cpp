/*
 * Answers two questions about the backends: start rejects any argument, begins an asynchronous
 * check or listing and returns, and the job's signal later prints the outcome and emits finished.
 */
#include "BackendCommand.h"

#include "Arguments.h"
#include "BackendError.h"
#include "Backends.h"
#include "Config.h"
#include "ConnectionCheck.h"
#include "Console.h"
#include "ModelListJob.h"
#include "OllamaClient.h"

BackendCommand::BackendCommand(QString command, QObject *parent)
    : QObject(parent)
    , m_command(std::move(command))
{
}

bool BackendCommand::handles(const QString &command)
{
    return command == QStringLiteral("check") || command == QStringLiteral("models");
}

void BackendCommand::start(const QStringList &args)
{
    // The empty spec makes any option an error and the zero any positional; the throw comes before
    // a job exists, so finished is not emitted then.
    Arguments::parse(args, {}).expectAtMost(0, m_command);

    if (m_command == QStringLiteral("check")) {
        // Captured by value below, so the printed line names the provider current when the check
        // began.
        const QString name = Config::statusName(Config::currentProvider());
        ConnectionCheck *check = Backends::checkCurrent(this);
        connect(check, &ConnectionCheck::finished, this, [this, name](bool online) {
            Console::outLine(online ? QStringLiteral("\u25CF ") + name + QStringLiteral(": ready")
                                    : QStringLiteral("\u25CB ") + name + QStringLiteral(": not connected"));
            emit finished(online ? 0 : 1);
        });
        return;
    }

    // Reached for any command but "check", so a name added to handles needs its own branch above.
    ModelListJob *job = OllamaClient::installedModels(this);
    connect(job, &ModelListJob::finished, this, [this](const QStringList &models) {
        for (const QString &model : models)
            Console::outLine(model);
        emit finished(0);
    });
    connect(job, &ModelListJob::failed, this, [this](const BackendError &error) {
        Console::errLine(error.description());
        emit finished(1);
    });
}
