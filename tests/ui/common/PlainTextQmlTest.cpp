// Every text item of Varnelo's views says that it shows plain text: Qt
// Quick otherwise guesses, and lays out as a page (fetching its images)
// whatever looks like markup, such as a model name or a message from a
// server. The QML sources are read as text, so an item added without the
// format fails here before any hostile text reaches it.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// "File.qml:line" for each Text, Label, TextEdit or TextArea whose own
// properties (one level into its braces) set no textFormat.
QStringList itemsWithoutFormat(const QString &path, const QString &source)
{
    static const QRegularExpression opener(
        QStringLiteral(R"(^\s*(?:[\w.]+:\s*)?(?:Text|Label|TextEdit|TextArea)\s*\{)"));
    static const QRegularExpression format(QStringLiteral(R"(^\s*textFormat\s*:)"));
    const QStringList lines = source.split(QLatin1Char('\n'));
    QStringList found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!opener.match(lines[i]).hasMatch())
            continue;
        bool hasFormat = lines[i].contains(QLatin1String("textFormat"));
        int depth = 0;
        for (qsizetype j = i; j < lines.size() && !hasFormat; ++j) {
            const int before = depth;
            depth += int(lines[j].count(QLatin1Char('{'))) - int(lines[j].count(QLatin1Char('}')));
            if (j > i && before == 1 && format.match(lines[j]).hasMatch())
                hasFormat = true;
            if (depth <= 0) // the item's closing brace, or an item on one line
                break;
        }
        if (!hasFormat)
            found.append(QStringLiteral("%1:%2").arg(path).arg(i + 1));
    }
    return found;
}

TEST(PlainTextQml, EveryTextItemShowsPlainText)
{
    QStringList missing;
    int files = 0;
    QDirIterator it(QStringLiteral(VARNELO_SOURCE_DIR "/src"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        missing += itemsWithoutFormat(path, QString::fromUtf8(file.readAll()));
        ++files;
    }
    EXPECT_GT(files, 30) << "the QML sources were not found";
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(PlainTextQml, TheCheckFindsAnItemWithoutFormat)
{
    const QString source = QStringLiteral("Item {\n"
                                          "    Text {\n"
                                          "        text: server.name\n"
                                          "        Text { textFormat: Text.PlainText }\n"
                                          "    }\n"
                                          "    contentItem: Label { text: model.name }\n"
                                          "    TextEdit {\n"
                                          "        textFormat: TextEdit.PlainText\n"
                                          "    }\n"
                                          "}\n");
    EXPECT_EQ(itemsWithoutFormat(QStringLiteral("View.qml"), source),
              (QStringList{QStringLiteral("View.qml:2"), QStringLiteral("View.qml:6")}));
}

} // namespace
