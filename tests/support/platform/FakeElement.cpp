/*
 * Serves scripted attributes from tables keyed by name. The failing marks are checked before a
 * stored value or answer is used, so fail() hides an entry without erasing it, and a later set()
 * or answer() for that name lifts the mark. The setters return the element itself, so calls can be
 * chained.
 */
#include "FakeElement.h"

std::optional<AXValue> FakeElement::attribute(const QString &name) const
{
    const auto found = m_values.constFind(name);
    if (m_failing.contains(name) || found == m_values.cend())
        return std::nullopt;
    return *found;
}

std::optional<AXValue> FakeElement::parameterizedAttribute(const QString &name, const AXValue &parameter) const
{
    if (m_failing.contains(name) || !m_answers.contains(name))
        return std::nullopt;
    return m_answers.value(name)(parameter);
}

std::optional<bool> FakeElement::isAttributeSettable(const QString &name) const
{
    // A name never set reads as false; nullopt comes back only if setSettable() stored it. Failing
    // marks have no effect here.
    return m_settable.value(name, false);
}

FakeElement &FakeElement::set(const QString &name, const AXValue &value)
{
    m_failing.remove(name);
    m_values.insert(name, value);
    return *this;
}

FakeElement &FakeElement::fail(const QString &name)
{
    m_failing.insert(name);
    return *this;
}

FakeElement &FakeElement::answer(const QString &name, Answer answer)
{
    m_failing.remove(name);
    m_answers.insert(name, std::move(answer));
    return *this;
}

FakeElement &FakeElement::setSettable(const QString &name, std::optional<bool> settable)
{
    m_settable.insert(name, settable);
    return *this;
}

FakeElement &FakeElement::setParent(const AXElementPtr &parent)
{
    return set(QStringLiteral("AXParent"), AXValue(parent));
}
