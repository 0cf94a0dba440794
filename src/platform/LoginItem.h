#pragma once

#include <QString>

#include <optional>

// Whether Varnelo starts when the user logs in.
class LoginItem
{
public:
    enum class Status { notRegistered, enabled, requiresApproval, notFound, unsupported };

    virtual ~LoginItem() = default;

    virtual Status status() const = 0;
    // Each returns the platform's description of the failure, or nothing on success.
    virtual std::optional<QString> registerItem() = 0;
    virtual std::optional<QString> unregisterItem() = 0;
};
