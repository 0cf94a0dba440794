#pragma once

#include <QVariant>

#include <functional>

class QObject;

// The account status as the chat panel's usage display fetches it.
namespace AccountUsage {

// Fetches the account's status for `context` and calls `done` with it
// (a QVariant holding Account::Info) on success only, and only while
// `context` still exists. Failures are silent.
using Fetcher = std::function<void(QObject *context, std::function<void(const QVariant &)> done)>;

// A fetcher that runs Account::fetchInfo.
Fetcher fetcher();

} // namespace AccountUsage
