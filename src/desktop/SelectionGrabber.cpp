#include "SelectionGrabber.h"

#include "Accessibility.h"
#include "Clock.h"
#include "CopySelectionJob.h"
#include "InputEvent.h"
#include "Platform.h"
#include "Screens.h"
#include "Workspace.h"

#include <QSet>
#include <QTextBoundaryFinder>

namespace {

namespace Attr {
const QString focusedElement = QStringLiteral("AXFocusedUIElement");
const QString selectedTextRange = QStringLiteral("AXSelectedTextRange");
const QString boundsForRange = QStringLiteral("AXBoundsForRange");
const QString position = QStringLiteral("AXPosition");
const QString size = QStringLiteral("AXSize");
const QString selectedText = QStringLiteral("AXSelectedText");
const QString role = QStringLiteral("AXRole");
const QString webArea = QStringLiteral("AXWebArea");
const QString parent = QStringLiteral("AXParent");
const QString selectedTextMarkerRange = QStringLiteral("AXSelectedTextMarkerRange");
const QString stringForTextMarkerRange = QStringLiteral("AXStringForTextMarkerRange");
const QString value = QStringLiteral("AXValue");
} // namespace Attr

constexpr int webAreaSearchDepth = 25;
constexpr int mouseWalkDepth = 5;
constexpr qreal maxTopStrip = 24;

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

AXElementPtr elementAttribute(const AXElementPtr &element, const QString &name)
{
    const auto read = element->attribute(name);
    return read ? read->element() : nullptr;
}

std::optional<QString> textAttribute(const AXElementPtr &element, const QString &name)
{
    const auto read = element->attribute(name);
    return read ? read->text() : std::nullopt;
}

} // namespace

SelectionGrabber::SelectionGrabber(Platform &platform, QObject *parent) : QObject(parent), m_platform(platform) {}

FocusContext SelectionGrabber::capture() const
{
    FocusContext context;
    context.app = m_platform.workspace().frontmostApplication();

    const AXElementPtr focused = elementAttribute(m_platform.accessibility().systemWide(), Attr::focusedElement);
    if (!focused) {
        context.selectedText = textUnderMouse();
        return context;
    }

    context.caretRect = caretBounds(focused);
    if (!context.caretRect)
        context.caretRect = elementTopFrame(focused);

    context.selectedText = readSelection(focused);
    if (context.selectedText) {
        context.selectionEditable = focused->isAttributeSettable(Attr::value).value_or(false);
    } else {
        context.selectedText = textUnderMouse();
        context.selectionEditable = false;
    }
    return context;
}

std::optional<QRectF> SelectionGrabber::caretBounds(const AXElementPtr &element) const
{
    const auto range = element->attribute(Attr::selectedTextRange);
    if (!range || !range->isValue())
        return std::nullopt;
    const auto bounds = element->parameterizedAttribute(Attr::boundsForRange, *range);
    const auto rect = bounds ? bounds->rect() : std::nullopt;
    if (!rect || !(rect->height() > 0) || rect->topLeft() == QPointF(0, 0))
        return std::nullopt;
    return toAppKitRect(*rect);
}

std::optional<QRectF> SelectionGrabber::elementTopFrame(const AXElementPtr &element) const
{
    const auto positionValue = element->attribute(Attr::position);
    const auto sizeValue = element->attribute(Attr::size);
    const auto origin = positionValue ? positionValue->point() : std::nullopt;
    const auto extent = sizeValue ? sizeValue->size() : std::nullopt;
    if (!origin || !extent || !(extent->height() > 0))
        return std::nullopt;
    return toAppKitRect(QRectF(*origin, QSizeF(extent->width(), std::min(extent->height(), maxTopStrip))));
}

double SelectionGrabber::primaryHeight() const
{
    const auto screens = m_platform.screens().screens();
    return screens.isEmpty() ? 0.0 : screens.first().frame.height();
}

QRectF SelectionGrabber::toAppKitRect(const QRectF &rect) const
{
    // QRectF::bottom() is y + height: the rectangle's maxY.
    return QRectF(rect.left(), primaryHeight() - rect.bottom(), rect.width(), rect.height());
}

std::optional<QString> SelectionGrabber::readSelection(const AXElementPtr &element) const
{
    const QString fromAttribute = textAttribute(element, Attr::selectedText).value_or(QString()).trimmed();
    const QString fromWebArea = webAreaSelection(element).value_or(QString());
    const QString chosen = graphemeCount(fromWebArea) > graphemeCount(fromAttribute) ? fromWebArea : fromAttribute;
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<QString> SelectionGrabber::webAreaSelection(const AXElementPtr &element) const
{
    // Each step up is a round trip to the application, while the panel waits.
    if (!m_platform.accessibility().hasTextMarkers())
        return std::nullopt;
    AXElementPtr current = element;
    AXElementPtr area;
    for (int examined = 0; examined < webAreaSearchDepth && current; ++examined) {
        if (textAttribute(current, Attr::role) == Attr::webArea) {
            area = current;
            break;
        }
        current = elementAttribute(current, Attr::parent);
    }
    if (!area)
        return std::nullopt;

    const auto markers = area->attribute(Attr::selectedTextMarkerRange);
    if (!markers)
        return std::nullopt;
    const auto string = area->parameterizedAttribute(Attr::stringForTextMarkerRange, *markers);
    const auto text = string ? string->text() : std::nullopt;
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> SelectionGrabber::textUnderMouse() const
{
    const QPointF mouse = m_platform.screens().mouseLocation();
    const auto x = float(mouse.x());
    const auto y = float(primaryHeight() - mouse.y());
    AXElementPtr current = m_platform.accessibility().elementAtPosition(x, y);
    for (int examined = 0; examined < mouseWalkDepth && current; ++examined) {
        if (auto text = readSelection(current))
            return text;
        current = elementAttribute(current, Attr::parent);
    }
    return std::nullopt;
}

void SelectionGrabber::noteSelectionGesture(const InputEvent &event)
{
    const bool drag = event.type == InputEvent::Type::leftMouseDragged;
    const bool multiClick = event.type == InputEvent::Type::leftMouseUp && event.clickCount > 1;
    if (!drag && !multiClick)
        return;
    std::optional<qint32> pid;
    if (const auto app = m_platform.workspace().frontmostApplication())
        pid = app->processId;
    m_lastSelectionGesture = Gesture{m_platform.clock().now(), pid};
}

bool SelectionGrabber::isExcludedEditor(const QString &identifier)
{
    // These editors copy the whole line when nothing is selected. An
    // application is known by its bundle identifier on macOS and by its
    // WM_CLASS class on Linux; JetBrains IDEs name theirs by product.
    static const QSet<QString> editors = {
        // macOS bundle identifiers
        QStringLiteral("com.microsoft.VSCode"), QStringLiteral("com.todesktop.230313mzl4w4u92"),
        QStringLiteral("dev.zed.Zed"), QStringLiteral("com.sublimetext.4"), QStringLiteral("com.sublimetext.3"),
        // Linux WM_CLASS classes: VS Code, VSCodium, Cursor, Sublime Text, Zed
        QStringLiteral("Code"), QStringLiteral("VSCodium"), QStringLiteral("Cursor"), QStringLiteral("Sublime_text"),
        QStringLiteral("Zed"),
    };
    return editors.contains(identifier) || identifier.startsWith(QStringLiteral("com.jetbrains."))
           || identifier.startsWith(QStringLiteral("jetbrains-"));
}

bool SelectionGrabber::shouldTryCopy(const std::optional<RunningApp> &app) const
{
    if (!app || !app->identifier)
        return false;
    if (app->identifier == m_platform.workspace().ownIdentifier())
        return false;
    if (isExcludedEditor(*app->identifier))
        return false;
    if (!m_lastSelectionGesture || !m_lastSelectionGesture->processId
        || *m_lastSelectionGesture->processId != app->processId)
        return false;
    const double age = double(m_lastSelectionGesture->at.msecsTo(m_platform.clock().now())) / 1000.0;
    return age < gestureWindow;
}

void SelectionGrabber::copySelection(QObject *context, Completion completion)
{
    auto *job = new CopySelectionJob(m_platform, this);
    job->start(context, std::move(completion));
}
