/*
 * Ties the reference count of an AT-SPI object to C++ lifetime: a handle that is not empty owns
 * one reference and gives it back when it is destroyed or assigned over. Copies add a reference,
 * moves pass theirs on.
 */
#include "AtspiHandle.h"

#include <atspi/atspi.h>

// A borrowed pointer needs retain() instead, or it would be released once too often.
AtspiHandle AtspiHandle::adopt(AtspiAccessible *accessible)
{
    return AtspiHandle(accessible);
}

AtspiHandle AtspiHandle::retain(AtspiAccessible *accessible)
{
    return AtspiHandle(accessible ? static_cast<AtspiAccessible *>(g_object_ref(accessible)) : nullptr);
}

AtspiHandle::AtspiHandle(const AtspiHandle &other)
    : m_accessible(other.m_accessible ? static_cast<AtspiAccessible *>(g_object_ref(other.m_accessible)) : nullptr)
{
}

AtspiHandle &AtspiHandle::operator=(const AtspiHandle &other)
{
    // The temporary takes its reference before the move assignment releases the old object.
    if (this != &other)
        *this = retain(other.m_accessible);
    return *this;
}

AtspiHandle::AtspiHandle(AtspiHandle &&other) noexcept : m_accessible(other.m_accessible)
{
    // Without this, both destructors would release the same reference.
    other.m_accessible = nullptr;
}

AtspiHandle &AtspiHandle::operator=(AtspiHandle &&other) noexcept
{
    if (this != &other) {
        if (m_accessible)
            g_object_unref(m_accessible);
        m_accessible = other.m_accessible;
        other.m_accessible = nullptr;
    }
    return *this;
}

AtspiHandle::~AtspiHandle()
{
    if (m_accessible)
        g_object_unref(m_accessible);
}

qint32 AtspiHandle::processId() const
{
    if (!m_accessible)
        return 0;
    GError *error = nullptr;
    const guint pid = atspi_accessible_get_process_id(m_accessible, &error);
    // Callers that compare process ids must treat this 0 as no match.
    if (error) {
        g_error_free(error);
        return 0;
    }
    return qint32(pid);
}
