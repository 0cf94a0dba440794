#pragma once

#include "AXElement.h"

#include <QHash>
#include <QSet>

#include <functional>

// An element of a scripted accessibility tree. Each attribute holds a value of
// any kind; attributes never set read as missing, and attributes marked
// failing fail. Parameterised attributes answer through a function of the
// parameter.
class FakeElement : public AXElement
{
public:
    using Answer = std::function<std::optional<AXValue>(const AXValue &parameter)>;

    static std::shared_ptr<FakeElement> make() { return std::make_shared<FakeElement>(); }

    std::optional<AXValue> attribute(const QString &name) const override;
    std::optional<AXValue> parameterizedAttribute(const QString &name, const AXValue &parameter) const override;
    std::optional<bool> isAttributeSettable(const QString &name) const override;

    FakeElement &set(const QString &name, const AXValue &value);
    FakeElement &fail(const QString &name);
    FakeElement &answer(const QString &name, Answer answer);
    FakeElement &setSettable(const QString &name, std::optional<bool> settable);
    // Sets "AXParent" to `parent`.
    FakeElement &setParent(const AXElementPtr &parent);

private:
    QHash<QString, AXValue> m_values;
    QSet<QString> m_failing;
    QHash<QString, Answer> m_answers;
    QHash<QString, std::optional<bool>> m_settable;
};
