/*
 * Reads the icon from the model at request time and ignores the id, so the serial in the address
 * only makes a new icon a new request.
 */
#include "SourceIconProvider.h"

#include "ChatViewModel.h"

SourceIconProvider::SourceIconProvider(const ChatViewModel &model)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_model(model)
{
}

QImage SourceIconProvider::requestImage(const QString &, QSize *size, const QSize &requestedSize)
{
    QImage icon = m_model.sourceAppIcon();
    if (requestedSize.isValid() && !icon.isNull())
        icon = icon.scaled(requestedSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (size)
        *size = icon.size();
    return icon;
}
