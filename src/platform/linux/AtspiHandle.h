#pragma once

#include <QtGlobal>

typedef struct _AtspiAccessible AtspiAccessible;

// An owning reference to an AT-SPI accessible object.
class AtspiHandle
{
public:
    AtspiHandle() = default;
    // Takes over a reference the caller owns.
    static AtspiHandle adopt(AtspiAccessible *accessible);
    // Adds a reference of its own.
    static AtspiHandle retain(AtspiAccessible *accessible);
    AtspiHandle(const AtspiHandle &other);
    AtspiHandle &operator=(const AtspiHandle &other);
    AtspiHandle(AtspiHandle &&other) noexcept;
    AtspiHandle &operator=(AtspiHandle &&other) noexcept;
    ~AtspiHandle();

    AtspiAccessible *get() const { return m_accessible; }
    explicit operator bool() const { return m_accessible != nullptr; }
    // The process of the application the object belongs to; 0 when unknown.
    qint32 processId() const;

private:
    explicit AtspiHandle(AtspiAccessible *accessible) : m_accessible(accessible) {}
    AtspiAccessible *m_accessible = nullptr;
};
