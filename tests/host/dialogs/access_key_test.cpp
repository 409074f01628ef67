/*
 * Checks how StripAccessKey turns a label with access-key marks into the text shown.
 */
#include <gtest/gtest.h>

#include "host/dialogs/access_key.h"

namespace {

TEST(AccessKey, MarksAreDroppedAndDoubledAmpersandsKeptOnce) {
  // In "&&&Help" the first two ampersands give one and the third, a mark, is dropped. A lone
  // ampersand at the end marks nothing and stays.
  const std::pair<const char*, const char*> cases[] = {
      {"&Display Settings...", "Display Settings..."},
      {"Show &images in reverse order", "Show images in reverse order"},
      {"Display &nothing on this monitor", "Display nothing on this monitor"},
      {"Get More Screensavers", "Get More Screensavers"},
      {"Fish && Chips", "Fish & Chips"},
      {"&&&Help", "&Help"},
      {"trailing &", "trailing &"},
      {"", ""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(StripAccessKey(text), shown) << text;
}

}  // namespace
