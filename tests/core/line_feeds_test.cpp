#include "core/text_format.h"

#include <gtest/gtest.h>

namespace {

TEST(ToLineFeeds, EveryKindOfBreakBecomesOneLineFeed) {
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"", ""},
        {"one line", "one line"},
        {"a\rb", "a\nb"},
        {"a\r\nb", "a\nb"},          // a pair is one break, not two
        {"a\nb", "a\nb"},            // line feeds stay
        {"a\n\rb", "a\n\nb"},        // a feed before a return is two breaks
        {"a\r\rb\r", "a\n\nb\n"},    // empty lines and a trailing break are kept
        {"\r\n\r\n", "\n\n"},
    };
    int index = 0;
    for (const auto &c : cases)
        EXPECT_EQ(textformat::ToLineFeeds(QString::fromLatin1(c.text)).toStdString(), c.expected) << "case " << index++;
}

} // namespace
