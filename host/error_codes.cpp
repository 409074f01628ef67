/*
 * Turns a result code into its text through a table of string ids, falling back to 2100:
 * ErrMediaLoadResult gives 2108 and sets specific to true, while ErrDeviceResources has no entry,
 * so it gives 2100 and false.
 */
#include "host/error_codes.h"

#include <array>
#include <utility>

#include "resources/string_table.h"

std::string ErrorText(HRESULT code, bool* specific) {
  static constexpr std::array<std::pair<HRESULT, int>, 12> kTexts = {{
      {ErrNoDirect3D, 2101},
      {ErrInitFailed, 2102},
      {ErrDeviceCreate, 2103},
      {ErrNoCompatibleDevice, 2104},
      {ErrNoSuitableDevice, 2105},
      {ErrNeedsHardwareFeature, 2106},
      {ErrNeedsFeatureInMode, 2107},
      {ErrMediaLoadResult, 2108},
      {ErrResetFailed, 2109},
      {E_OUTOFMEMORY, 2110},
      {D3DERR_OUTOFVIDEOMEMORY, 2111},
      {ErrNoPreview, 2112},
  }};
  int id = 2100;
  for (const auto& [c, text] : kTexts) {
    if (c == code) id = text;
  }
  if (specific != nullptr) *specific = id != 2100;
  return std::string(LoadString(id));
}
