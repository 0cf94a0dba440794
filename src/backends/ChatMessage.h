#pragma once

#include <QList>
#include <QString>

// One message of a chat request: a role ("system", "user" or "assistant") and
// its text. Every backend sends the list unchanged as a JSON array of objects
// with the members "role" and "content".
struct ChatMessage
{
    QString role;
    QString content;
};

using ChatMessages = QList<ChatMessage>;
