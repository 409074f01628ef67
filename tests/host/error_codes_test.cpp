/*
 * Checks how result codes become message texts, and that string lookup gives an empty text for an
 * id without one. Codes lacking their own text share a general one, which the flag reports as not
 * specific.
 */
#include <gtest/gtest.h>

#include "host/error_codes.h"
#include "resources/string_table.h"

TEST(ErrorCodes, TextsByCodeWithTheGeneralTextForTheRest) {
  struct Case {
    HRESULT code;
    const char* text;
    bool specific;
  };
  const Case cases[] = {
      {ErrMediaLoadResult, "Could not load required media.", true},
      {ErrNoCompatibleDevice, "Could not find any compatible Direct3D devices.", true},
      {ErrNoPreview, "No preview available", true},
      {E_OUTOFMEMORY, "Not enough memory.", true},
      {ErrDeviceResources, "There was an unspecified problem with this screen saver.", false},
      {E_FAIL, "There was an unspecified problem with this screen saver.", false},
      {AsResult(0x12345678), "There was an unspecified problem with this screen saver.", false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected value, so ErrorText must set the flag in both
    // directions to pass.
    bool specific = !c.specific;
    EXPECT_EQ(ErrorText(c.code, &specific), c.text);
    EXPECT_EQ(specific, c.specific);
  }
  EXPECT_EQ(LoadString(1000), "Tessaloom");
  EXPECT_TRUE(LoadString(1).empty());
}
