/*
 * Checks that TextBuffer gives its text back with every line end as CR LF, whatever mix went in,
 * and that an appended line starts on a line of its own.
 */
#include "core/TextBuffer.h"

#include <gtest/gtest.h>

namespace vorpel {
namespace {

TEST(TextBuffer, plainText_writesEveryLineEndAsCrLf)
{
    struct Case {
        const char* text;
        const char* written;
    } cases[] = {
        {"a1\r\na2\r\n", "a1\r\na2\r\n"},
        {"a1\na2", "a1\r\na2"},
        {"a1\ra2\r", "a1\r\na2\r\n"},
        {"", ""},
        {"a\r\nb\nc\r\n", "a\r\nb\r\nc\r\n"},
        {"\r\n\r", "\r\n\r\n"},
        {"\n\r", "\r\n\r\n"},
    };
    for (const auto& c : cases) {
        TextBuffer buffer;
        buffer.setText(c.text);
        EXPECT_EQ(buffer.plainText(), c.written) << c.text;
        // takePlainText() returns the same text but leaves the buffer empty, so it has to come
        // after plainText().
        EXPECT_EQ(buffer.takePlainText(), c.written) << c.text;
        EXPECT_TRUE(buffer.empty());
    }
}

TEST(TextBuffer, appendLine_startsANewLineAfterUnterminatedText)
{
    TextBuffer buffer;
    buffer.appendLine("b1");
    buffer.appendLine("b2");
    EXPECT_EQ(buffer.plainText(), "b1\r\nb2\r\n");
    buffer.setText("a");
    buffer.appendLine("b");
    EXPECT_EQ(buffer.plainText(), "a\r\nb\r\n");
}

} // namespace
} // namespace vorpel
