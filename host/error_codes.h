// The host's result codes (32-bit, HRESULT-style: negative means failure) and their texts.
#pragma once

#include <cstdint>
#include <string>

#include "document/load_error.h"
#include "platform/gfx/d3d9_types.h"

constexpr HRESULT AsResult(std::uint32_t code) { return static_cast<HRESULT>(code); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = AsResult(0x8876017C);
inline constexpr HRESULT ErrNoDirect3D = AsResult(0x82000001);
inline constexpr HRESULT ErrNoCompatibleDevice = AsResult(0x82000003);
inline constexpr HRESULT ErrNoSuitableDevice = AsResult(0x82000005);
inline constexpr HRESULT ErrNeedsHardwareFeature = AsResult(0x82000006);
inline constexpr HRESULT ErrInitFailed = AsResult(0x82000007);
inline constexpr HRESULT ErrNeedsFeatureInMode = AsResult(0x82000009);
inline constexpr HRESULT ErrMediaLoadResult = AsResult(ErrMediaLoad);
inline constexpr HRESULT ErrResetFailed = AsResult(0x8200000C);
inline constexpr HRESULT ErrDeviceResources = AsResult(0x8200000D);
inline constexpr HRESULT ErrDeviceCreate = AsResult(0x8200000E);
inline constexpr HRESULT ErrNoPreview = AsResult(0x8200000F);

// The text shown for a code; codes without their own text show the general one (2100).
// `specific` is set to whether the code had a text of its own.
std::string ErrorText(HRESULT code, bool* specific = nullptr);
