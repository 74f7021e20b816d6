// Which addresses may reach the system browser.
#include <gtest/gtest.h>

#include "platform/web_address.h"

// Checks isWebAddress against a table that pairs each address with the expected verdict.
TEST(WebAddress, OnlyHttpAndHttpsWithAHost) {
    struct Case { const char* url; bool accepted; };
    const Case cases[] = {
        {"https://example.org/course", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/a?b=c", true},
        {"https://", false},
        {"https:///path", false},
        {"ftp://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"example.org", false},
        {"https://exa mple.org", false},
        {"https://example.org/\"x", false},
        {"", false},
    };
    // EXPECT_EQ lets later rows run after a mismatch; the streamed address identifies the row.
    for (const Case& c : cases) EXPECT_EQ(platform::isWebAddress(c.url), c.accepted) << c.url;
}
