/*
 * Checks that UTF-16 text survives the trip through UTF-8, and that malformed input on either side
 * becomes U+FFFD instead of failing the conversion.
 */
#include <gtest/gtest.h>

#include "document/ds_string.h"

TEST(DsString, Utf8RoundTripAndDamagedInput) {
  const ds_string text = u"Fl\u00FC\u00DFe \u20AC \U0001F30A";
  EXPECT_TRUE(FromUtf8(ToUtf8(text)) == text);
  EXPECT_EQ(ToUtf8(u"plain"), "plain");
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");  // lone surrogate
  EXPECT_TRUE(FromUtf8("a\xC3") == u"a\uFFFD");                          // cut sequence
  EXPECT_TRUE(FromUtf8("\xFF" "b") == u"\uFFFDb");                      // invalid lead byte
}
