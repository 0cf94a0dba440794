/*
 * Passes the call to whichever error type the variant holds now.
 */
#include "BackendError.h"

QString BackendError::description() const
{
    return std::visit([](const auto &error) { return error.description(); }, m_error);
}
