#pragma once

#include "CloudError.h"
#include "NetworkError.h"
#include "OllamaError.h"

#include <QMetaType>

#include <variant>

// What a failed backend request reports: a cloud error, an Ollama error, or a
// transport error passed on unchanged. description() is the user's sentence.
class BackendError
{
public:
    BackendError() = default;
    BackendError(CloudError error) : m_error(std::move(error)) {}
    BackendError(OllamaError error) : m_error(std::move(error)) {}
    BackendError(NetworkError error) : m_error(std::move(error)) {}

    // The error when it is of that type, else nullptr.
    const CloudError *cloud() const { return std::get_if<CloudError>(&m_error); }
    const OllamaError *ollama() const { return std::get_if<OllamaError>(&m_error); }
    const NetworkError *network() const { return std::get_if<NetworkError>(&m_error); }

    QString description() const;

    friend bool operator==(const BackendError &, const BackendError &) = default;

private:
    std::variant<NetworkError, CloudError, OllamaError> m_error;
};

Q_DECLARE_METATYPE(BackendError)
