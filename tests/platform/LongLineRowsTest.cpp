#include "platform/LongLineRows.h"
#include "platform/ByteMarkTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace vorpel {
namespace {

// A line whose characters cycle through the alphabet, so that a character lost, doubled or
// moved across a row break shows in the text.
QString lineOf(qsizetype length)
{
    QString line;
    line.reserve(length);
    for (qsizetype i = 0; i < length; ++i)
        line += QChar(static_cast<char16_t>(u'a' + i % 26));
    return line;
}

// Each block of the document as its length and whether it goes on the line before it.
using Rows = std::vector<std::pair<qsizetype, bool>>;

Rows rowsOf(const QTextDocument& document)
{
    Rows rows;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        rows.emplace_back(block.text().size(), isContinuationRow(block));
    return rows;
}

TEST(LongLineRows, lineLongerThanTheLimit_isShownAsRowsAndGivenBackWhole)
{
    const QString pairAtTheCut =
        lineOf(kRowLength - 1) + QString::fromUcs4(U"\U00020B9F") + lineOf(kLongLineLength);
    const struct {
        const char* name;
        QString text;
        Rows rows;
    } cases[] = {
        {"short lines", QStringLiteral("FILE=A\nFILE=B\n"), {{6, false}, {6, false}, {0, false}}},
        {"a line as long as the limit",
         lineOf(kLongLineLength) + QStringLiteral("\nB"),
         {{kLongLineLength, false}, {1, false}}},
        {"one character more, among short lines",
         QStringLiteral("A\n") + lineOf(kLongLineLength + 1) + QStringLiteral("\nB"),
         {{1, false},
          {kRowLength, false},
          {kRowLength, true},
          {kRowLength, true},
          {kRowLength, true},
          {1, true},
          {1, false}}},
        {"two long lines, the last without a line end",
         lineOf(kLongLineLength + 2) + QStringLiteral("\n") + lineOf(kLongLineLength + 3),
         {{kRowLength, false},
          {kRowLength, true},
          {kRowLength, true},
          {kRowLength, true},
          {2, true},
          {kRowLength, false},
          {kRowLength, true},
          {kRowLength, true},
          {kRowLength, true},
          {3, true}}},
        {"a surrogate pair where a row would end",
         pairAtTheCut,
         {{kRowLength - 1, false},
          {kRowLength, true},
          {kRowLength, true},
          {kRowLength, true},
          {kRowLength, true},
          {2, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteMarkTextEdit edit;
        edit.setPlainTextInRows(c.text);
        EXPECT_EQ(rowsOf(*edit.document()), c.rows);
        EXPECT_EQ(edit.plainTextInLines(), c.text);
        // Showing a text as rows is no edit.
        EXPECT_FALSE(edit.document()->isModified());
        EXPECT_FALSE(edit.document()->isUndoAvailable());
    }
}

QImage shown(ByteMarkTextEdit& edit)
{
    edit.resize(300, 120);
    return edit.grab().toImage();
}

TEST(LongLineRows, ordinaryText_looksAsBeforeAndARowThatGoesOnIsMarked)
{
    const QString ordinary = QStringLiteral("FILE=C:\\NC\\A.NC\n;comment\n\nFILE=B");
    ByteMarkTextEdit inRows;
    ByteMarkTextEdit plain;
    for (ByteMarkTextEdit* edit : {&inRows, &plain})
        edit->setLineWrapMode(QPlainTextEdit::NoWrap); // as the list editor shows its text
    inRows.setPlainTextInRows(ordinary);
    plain.setPlainText(ordinary);
    EXPECT_EQ(shown(inRows), shown(plain));
    EXPECT_EQ(inRows.plainTextInLines(), plain.toPlainText());

    // The rows of one long line, and the same rows as lines of their own, each scrolled to the
    // end of its second row. The row that goes on has room after its last character (the rows
    // are the widest text: without it the mark would lie past the right end of the scrolling)
    // and the mark is drawn there.
    const QString line = QStringLiteral("ab") + lineOf(kLongLineLength);
    inRows.setPlainTextInRows(line);
    QString asLines = line;
    for (qsizetype at = kRowLength * 4; at > 0; at -= kRowLength)
        asLines.insert(at, QLatin1Char('\n'));
    plain.setPlainText(asLines);
    EXPECT_EQ(inRows.toPlainText(), plain.toPlainText());
    for (ByteMarkTextEdit* edit : {&inRows, &plain}) {
        edit->resize(300, 120);
        edit->show(); // scroll bars follow the layout only in a shown box
        QApplication::processEvents();
        QTextCursor endOfRow = edit->textCursor();
        endOfRow.setPosition(edit->document()->findBlockByNumber(1).position()
                             + static_cast<int>(kRowLength));
        edit->setTextCursor(endOfRow);
        edit->ensureCursorVisible();
        QApplication::processEvents();
    }
    const auto rowWidth = [](ByteMarkTextEdit& edit) {
        const QTextLayout* layout = edit.document()->findBlockByNumber(1).layout();
        return layout->lineCount() > 0 ? layout->lineAt(0).naturalTextWidth() : 0.0;
    };
    EXPECT_GT(rowWidth(plain), 0.0);
    EXPECT_GT(rowWidth(inRows), rowWidth(plain));

    const QImage image = inRows.viewport()->grab().toImage();
    const QRect caret = inRows.cursorRect();
    const QColor paper = inRows.palette().color(QPalette::Base);
    int inked = 0;
    for (int x = caret.left() - 5; x <= caret.left() - 2; ++x) {
        for (int y = caret.top(); y <= caret.bottom(); ++y)
            inked += image.pixelColor(x, y) != paper ? 1 : 0;
    }
    EXPECT_GT(inked, 0);
}

// The text "first", a long line (four full rows and one of five characters), "last", with
// the caret placed by the test.
class LongLineEditTest : public ::testing::Test {
protected:
    LongLineEditTest() { edit.setPlainTextInRows(original); }

    // The caret at an offset within a block (row), selecting from another place if given.
    void select(int anchorRow, int anchorOffset, int row, int offset)
    {
        const QTextDocument& document = *edit.document();
        QTextCursor caret = edit.textCursor();
        caret.setPosition(document.findBlockByNumber(anchorRow).position() + anchorOffset);
        caret.setPosition(document.findBlockByNumber(row).position() + offset,
                          QTextCursor::KeepAnchor);
        edit.setTextCursor(caret);
    }
    void caretAt(int row, int offset) { select(row, offset, row, offset); }
    // The user selects the whole text of a row and deletes it; the caret stays in the row.
    void emptyRow(int row)
    {
        select(row, 0, row, edit.document()->findBlockByNumber(row).length() - 1);
        key(Qt::Key_Delete);
    }
    void key(Qt::Key key, const QString& text = {}, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&edit, &press);
    }
    void undoAll()
    {
        while (edit.document()->isUndoAvailable())
            edit.undo();
    }
    static QString withLine(const QString& line)
    {
        return QStringLiteral("first\n") + line + QStringLiteral("\nlast");
    }

    const QString line = lineOf(kLongLineLength + 5);
    const QString original = withLine(line);
    ByteMarkTextEdit edit;
};

TEST_F(LongLineEditTest, editsBesideARowBreak_changeTheLineAsInOneLongRow_andUndoBringsItBack)
{
    const Rows rowsAtStart = rowsOf(*edit.document());
    ASSERT_EQ(rowsAtStart.size(), 7u);
    const int row = static_cast<int>(kRowLength);
    const struct {
        const char* name;
        std::function<void()> act;
        QString expected;
    } cases[] = {
        {"Enter at the end of a row",
         [&] {
             caretAt(1, row);
             key(Qt::Key_Return, QStringLiteral("\r"));
         },
         withLine(line.left(row) + QStringLiteral("\n") + line.mid(row))},
        {"Enter at the start of the row that goes on",
         [&] {
             caretAt(2, 0);
             key(Qt::Key_Return, QStringLiteral("\r"));
         },
         withLine(line.left(row) + QStringLiteral("\n") + line.mid(row))},
        {"a character typed at the end of a row",
         [&] {
             caretAt(1, row);
             key(Qt::Key_X, QStringLiteral("X"));
         },
         withLine(line.left(row) + QStringLiteral("X") + line.mid(row))},
        {"Backspace at the start of the row that goes on",
         [&] {
             caretAt(2, 0);
             key(Qt::Key_Backspace);
         },
         withLine(line.left(row - 1) + line.mid(row))},
        {"Delete at the end of a row",
         [&] {
             caretAt(1, row);
             key(Qt::Key_Delete);
         },
         withLine(line.left(row) + line.mid(row + 1))},
        {"a selection across a row break, deleted",
         [&] {
             select(1, row - 6, 2, 6);
             key(Qt::Key_Delete);
         },
         withLine(line.left(row - 6) + line.mid(row + 6))},
        // A row the user emptied starts after a row break: what is typed there must not take
        // the row break's format, or the line break typed would vanish on saving.
        {"Enter typed into a row the user emptied",
         [&] {
             emptyRow(2);
             key(Qt::Key_Y, QStringLiteral("Y"));
             key(Qt::Key_Return, QStringLiteral("\r"));
             key(Qt::Key_Z, QStringLiteral("Z"));
         },
         withLine(line.left(row) + QStringLiteral("Y\nZ") + line.mid(2 * row))},
        {"Enter typed over a selection ending in an emptied row",
         [&] {
             emptyRow(2);
             select(1, 3, 2, 0);
             key(Qt::Key_Return, QStringLiteral("\r"));
         },
         withLine(line.left(3) + QStringLiteral("\n") + line.mid(2 * row))},
        {"two lines pasted into a row the user emptied",
         [&] {
             emptyRow(2);
             QGuiApplication::clipboard()->setText(QStringLiteral("P\nQ"));
             edit.paste();
         },
         withLine(line.left(row) + QStringLiteral("P\nQ") + line.mid(2 * row))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        EXPECT_EQ(edit.plainTextInLines(), c.expected);
        EXPECT_TRUE(edit.document()->isModified());
        undoAll();
        EXPECT_EQ(edit.plainTextInLines(), original);
        EXPECT_EQ(rowsOf(*edit.document()), rowsAtStart);
    }
}

// Every press of Delete or Backspace beside a row break takes exactly one character of the
// line, also where the row next to the caret was emptied: the emptied rows go with it.
TEST_F(LongLineEditTest, deleteAndBackspaceBesideEmptiedRows_removeOneCharacterEach)
{
    const int row = static_cast<int>(kRowLength);
    const struct {
        const char* name;
        std::vector<int> emptied; // rows the user emptied first
        int caretRow;
        int caretOffset;
        Qt::Key key;
        QString expected;
    } cases[] = {
        {"Delete at a row's end, the next row whole", {}, 1, row, Qt::Key_Delete,
         withLine(line.left(row) + line.mid(row + 1))},
        {"Delete at a row's end, the next row empty", {2}, 1, row, Qt::Key_Delete,
         withLine(line.left(row) + line.mid(2 * row + 1))},
        {"Delete at a row's end, the next two rows empty", {2, 3}, 1, row, Qt::Key_Delete,
         withLine(line.left(row) + line.mid(3 * row + 1))},
        {"Delete at a row's end, the rest of the line empty", {5}, 4, row, Qt::Key_Delete,
         QStringLiteral("first\n") + line.left(4 * row) + QStringLiteral("last")},
        {"Backspace at a row's start, the row before whole", {}, 3, 0, Qt::Key_Backspace,
         withLine(line.left(2 * row - 1) + line.mid(2 * row))},
        {"Backspace at a row's start, the row before empty", {2}, 3, 0, Qt::Key_Backspace,
         withLine(line.left(row - 1) + line.mid(2 * row))},
        {"Backspace at a row's start, the two rows before empty", {2, 3}, 4, 0, Qt::Key_Backspace,
         withLine(line.left(row - 1) + line.mid(3 * row))},
        {"Backspace at a row's start, the line's first row empty", {1}, 2, 0, Qt::Key_Backspace,
         QStringLiteral("first") + line.mid(row) + QStringLiteral("\nlast")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int emptied : c.emptied)
            emptyRow(emptied);
        caretAt(c.caretRow, c.caretOffset);
        key(c.key);
        EXPECT_EQ(edit.plainTextInLines(), c.expected);
        undoAll();
        EXPECT_EQ(edit.plainTextInLines(), original);
    }

    // Pressed again and again, each press takes the next character across the emptied row.
    emptyRow(2);
    caretAt(1, row);
    for (int press = 1; press <= 3; ++press)
        key(Qt::Key_Delete);
    EXPECT_EQ(edit.plainTextInLines(), withLine(line.left(row) + line.mid(2 * row + 3)));
}

// The first End stops at the row's end; the second reaches the end of the line, where typed text
// goes at the line's real end. Home likewise towards the line's start; with Shift they select.
TEST_F(LongLineEditTest, endAndHomeAtARowsEdge_goOnToTheLinesEnds)
{
    caretAt(2, 7);
    key(Qt::Key_End);
    EXPECT_EQ(edit.textCursor().position(), edit.document()->findBlockByNumber(3).position() - 1);
    key(Qt::Key_End);
    key(Qt::Key_X, QStringLiteral("X"));
    EXPECT_EQ(edit.plainTextInLines(), withLine(line + QStringLiteral("X")));
    key(Qt::Key_End); // at the line's end already: it stays
    key(Qt::Key_Y, QStringLiteral("Y"));
    EXPECT_EQ(edit.plainTextInLines(), withLine(line + QStringLiteral("XY")));
    undoAll();

    caretAt(3, 2);
    key(Qt::Key_Home);
    key(Qt::Key_Home);
    key(Qt::Key_W, QStringLiteral("W"));
    EXPECT_EQ(edit.plainTextInLines(), withLine(QStringLiteral("W") + line));
    undoAll();

    caretAt(4, 0);
    key(Qt::Key_End, {}, Qt::ShiftModifier);
    key(Qt::Key_End, {}, Qt::ShiftModifier);
    edit.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line.mid(3 * kRowLength));
}

TEST_F(LongLineEditTest, copyAcrossARowBreak_holdsTheLineWhole)
{
    const int row = static_cast<int>(kRowLength);
    select(1, row - 3, 3, 2);
    edit.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), line.mid(row - 3, row + 5));

    // Across a line break the copy keeps it; within a row it is the plain copy.
    select(0, 3, 1, 2);
    edit.copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("st\n") + line.left(2));

    // A cut across row breaks pasted back where it was gives the line back.
    select(1, 10, 4, 1);
    edit.cut();
    EXPECT_EQ(edit.plainTextInLines(), withLine(line.left(10) + line.mid(3 * row + 1)));
    edit.paste();
    EXPECT_EQ(edit.plainTextInLines(), original);
}

// A line made long by a paste or by typing is cut into rows as the same line loaded would be;
// the text is what was pasted or typed, and one undo takes it back.
TEST(LongLineRows, pasteOrTypingThatMakesALineLong_cutsItIntoRowsAsALoadedLine)
{
    const QString pasted = lineOf(3 * kLongLineLength + 7);
    const QString nearlyLong = lineOf(kLongLineLength);
    const struct {
        const char* name;
        QString before;
        int caret;
        std::function<void(ByteMarkTextEdit&)> act;
        QString expected;
    } cases[] = {
        {"a long line pasted inside a short one",
         QStringLiteral("first\nlast"),
         2,
         [&](ByteMarkTextEdit& edit) {
             QGuiApplication::clipboard()->setText(pasted);
             edit.paste();
         },
         QStringLiteral("fi") + pasted + QStringLiteral("rst\nlast")},
        {"lines pasted, a long one among them",
         QStringLiteral("first\nlast"),
         6,
         [&](ByteMarkTextEdit& edit) {
             QGuiApplication::clipboard()->setText(QStringLiteral("a\n") + pasted
                                                   + QStringLiteral("\nb\n"));
             edit.paste();
         },
         QStringLiteral("first\na\n") + pasted + QStringLiteral("\nb\nlast")},
        {"one character typed at the end of a line as long as the limit",
         QStringLiteral("first\n") + nearlyLong,
         static_cast<int>(6 + kLongLineLength),
         [](ByteMarkTextEdit& edit) {
             QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("Z"));
             QApplication::sendEvent(&edit, &press);
         },
         QStringLiteral("first\n") + nearlyLong + QStringLiteral("Z")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ByteMarkTextEdit edit;
        edit.setPlainTextInRows(c.before);
        QTextCursor caret = edit.textCursor();
        caret.setPosition(c.caret);
        edit.setTextCursor(caret);
        c.act(edit);

        EXPECT_EQ(edit.plainTextInLines(), c.expected);
        ByteMarkTextEdit loaded;
        loaded.setPlainTextInRows(c.expected);
        EXPECT_EQ(rowsOf(*edit.document()), rowsOf(*loaded.document()));

        edit.undo();
        EXPECT_EQ(edit.plainTextInLines(), c.before);
        EXPECT_EQ(edit.document()->blockCount(), static_cast<int>(c.before.count(u'\n') + 1));
    }
}

} // namespace
} // namespace vorpel
