#pragma once

#include <QQuickImageProvider>

class ChatViewModel;

// Serves the source application's icon from the panel's model to the view
// as "image://source-icon/<serial>"; a new serial follows each new icon.
class SourceIconProvider : public QQuickImageProvider
{
public:
    static inline const QString name = QStringLiteral("source-icon");

    explicit SourceIconProvider(const ChatViewModel &model);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    const ChatViewModel &m_model;
};
