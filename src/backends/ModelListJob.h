#pragma once

#include "BackendError.h"
#include "PreparedRequest.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class HttpExchange;

// Fetches the Ollama server's installed models. Emits exactly one of finished
// (the names, sorted by code point, duplicates kept) or failed. Cancelling
// (or destroying) it aborts the request and nothing is reported.
class ModelListJob : public QObject
{
    Q_OBJECT

public:
    // Turns a transport failure into the error reported.
    using SendFailure = std::function<BackendError(const NetworkError &)>;

    ModelListJob(const PreparedRequest &request, SendFailure sendFailure, QObject *parent = nullptr);
    ~ModelListJob() override;

    // A job that fails with `error` from the event loop without a request.
    static ModelListJob *failing(const BackendError &error, QObject *parent = nullptr);

    void cancel();

    // The sorted model names of an "api/tags" body; nullopt when it is not a JSON object.
    static std::optional<QStringList> decode(const QByteArray &body);

signals:
    void finished(const QStringList &models);
    void failed(const BackendError &error);

private:
    explicit ModelListJob(QObject *parent);
    void onCompleted();
    void onFailed(const NetworkError &error);

    std::unique_ptr<HttpExchange> m_exchange;
    SendFailure m_sendFailure;
    QByteArray m_body;
    bool m_ended = false;
};
