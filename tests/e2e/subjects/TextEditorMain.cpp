// A plain text editor for the end-to-end tests: one text area in a window
// whose title names it. It writes its state (text, selection and where the
// selection is on screen) as JSON to the report file after every change, so
// tests can compare what Varnelo read with what the editor itself knows.
//
//   varnelo-e2e-editor --title T --text TEXT [--select START,END] [--read-only]
//                      [--report FILE] [--at X Y]
#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTextBlock>

namespace {

// Shows one text area set up from the command line and keeps a JSON description of it in the
// report file. main() applies the options first and connects the signals afterwards, so the setup
// itself writes no report; from then on each connected signal runs writeReport(), which rebuilds
// the whole description from the editor. Rectangles are converted to global coordinates before
// rectObject() turns them into JSON, so they can be compared with positions measured from outside
// the window.
QJsonObject rectObject(const QRect &rect)
{
    return {{QStringLiteral("x"), rect.x()}, {QStringLiteral("y"), rect.y()},
            {QStringLiteral("width"), rect.width()}, {QStringLiteral("height"), rect.height()}};
}

void writeReport(const QPlainTextEdit &editor, const QString &path)
{
    // Without --report the value is empty and the editor runs without writing anything.
    if (path.isEmpty())
        return;
    const QTextCursor cursor = editor.textCursor();
    // Separate cursors are used because cursorRect() measures a cursor's position, and moving
    // these leaves the user's selection alone. selectionStart() is never greater than
    // selectionEnd(), even for a selection made backwards.
    QTextCursor start(editor.document());
    start.setPosition(cursor.selectionStart());
    QTextCursor end(editor.document());
    end.setPosition(cursor.selectionEnd());
    const QRect startRect = editor.cursorRect(start);
    const QRect endRect = editor.cursorRect(end);
    const QPoint offset = editor.viewport()->mapToGlobal(QPoint(0, 0));
    // This is the box around the two caret rectangles, moved from viewport to global coordinates.
    // For a selection over several lines it spans their height, but its width only reaches from
    // one caret to the other, so longer lines between them can stick out. With no selection both
    // carets coincide and it is the caret itself.
    const QRect selection = startRect.united(endRect).translated(offset);
    QJsonObject report{
        {QStringLiteral("text"), editor.toPlainText()},
        {QStringLiteral("selectionStart"), cursor.selectionStart()},
        {QStringLiteral("selectionEnd"), cursor.selectionEnd()},
        {QStringLiteral("selectionRect"), rectObject(selection)},
        {QStringLiteral("viewport"), rectObject(QRect(offset, editor.viewport()->size()))},
    };
    // QSaveFile writes to a temporary file and replaces the target on commit(), so a test that
    // reads at any moment finds a complete report, old or new.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(report).toJson());
        file.commit();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("varnelo-e2e-editor"));
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("title"), QStringLiteral("Window title."), QStringLiteral("title")});
    parser.addOption({QStringLiteral("text"), QStringLiteral("Initial text."), QStringLiteral("text")});
    parser.addOption({QStringLiteral("select"), QStringLiteral("Selection START,END."), QStringLiteral("range")});
    parser.addOption({QStringLiteral("read-only"), QStringLiteral("The text cannot be edited.")});
    parser.addOption({QStringLiteral("report"), QStringLiteral("State file."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("at"), QStringLiteral("Window position X,Y."), QStringLiteral("pos")});
    parser.process(app);

    QPlainTextEdit editor;
    editor.setWindowTitle(parser.value(QStringLiteral("title")));
    editor.setPlainText(parser.value(QStringLiteral("text")));
    editor.setReadOnly(parser.isSet(QStringLiteral("read-only")));
    // This comes after setReadOnly(), which sets interaction flags of its own; the keyboard flag
    // keeps selecting with the keys possible in read-only text.
    if (editor.isReadOnly())
        editor.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont font = editor.font();
    font.setPointSize(14);
    editor.setFont(font);
    // A missing option gives an empty string, which splits into one part, so the size test skips
    // it.
    const QStringList range = parser.value(QStringLiteral("select")).split(QLatin1Char(','));
    if (range.size() == 2) {
        QTextCursor cursor = editor.textCursor();
        // The first number is the anchor and the second the caret: "3,7" selects four characters
        // with the caret at 7, while "7,3" selects the same ones with the caret at 3.
        cursor.setPosition(range[0].toInt());
        cursor.setPosition(range[1].toInt(), QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
    }
    // Both coordinates come in one value with a comma, such as "100,50".
    const QStringList at = parser.value(QStringLiteral("at")).split(QLatin1Char(','));
    editor.resize(560, 320);
    if (at.size() == 2)
        editor.move(at[0].toInt(), at[1].toInt());

    const QString report = parser.value(QStringLiteral("report"));
    const auto update = [&editor, report] { writeReport(editor, report); };
    QObject::connect(&editor, &QPlainTextEdit::textChanged, &editor, update);
    QObject::connect(&editor, &QPlainTextEdit::cursorPositionChanged, &editor, update);
    QObject::connect(&editor, &QPlainTextEdit::selectionChanged, &editor, update);
    // Scrolling and redrawing can move the selection on screen without changing the text or the
    // cursor; this signal covers those cases.
    QObject::connect(&editor, &QPlainTextEdit::updateRequest, &editor, update);
    editor.show();
    return app.exec();
}
