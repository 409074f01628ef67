// Effects: GLSL programs with techniques, passes, pass states and parameters set by name, in the shape
// of D3DX's effects. The file format is ours (text; see effect_format.cpp).
//
// Call order, as for a D3DX effect:
//   effect->SetTechnique("MainFX"); effect->SetTexture("Mask", mask); effect->SetFloat("time", t);
//   UINT passes = 0; effect->Begin(&passes, 0);
//   for each pass: effect->BeginPass(i); draw with the device; effect->EndPass();
//   effect->End();
// Parameters set inside a pass reach the program at CommitChanges() (or the next BeginPass).
//
// Rules scene code relies on:
//   - An unknown technique or parameter name is ignored (the call answers D3DERR_INVALIDCALL and
//     changes nothing).
//   - End() puts back every render state the passes set, so effect draws leak no state.
//   - A sampler whose texture is unset or missing reads opaque white.
//   - Between BeginPass and EndPass the device draws with the pass's program instead of its fixed
//     function; the device's transforms, blending and culling still apply.
//
// Device loss: the GL programs stay through a loss and reset (see device.h); OnLostDevice() has nothing
// to drop, OnResetDevice() and Begin() build them when they are missing (an effect made while the device
// was lost). An effect may outlive its device; it then does nothing.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/effect_format.h"

struct EffectPrograms;

class Effect;
using EffectPtr = std::shared_ptr<Effect>;

// An effect from the bytes of an effect file. Null when the bytes are not our format, break its rules,
// or a pass's GLSL does not build; `errors` (optional) says why.
EffectPtr CreateEffect(Device& device, std::span<const std::uint8_t> bytes, std::string* errors = nullptr);

class Effect {
 public:
  ~Effect();
  Effect(const Effect&) = delete;
  Effect& operator=(const Effect&) = delete;

  HRESULT SetTechnique(const char* name);
  const char* GetCurrentTechniqueName() const;
  HRESULT SetTexture(const char* name, const TexturePtr& texture);
  // float: the value; vectors take it as their first component.
  HRESULT SetFloat(const char* name, float value);
  // As many components as the parameter has (1 to 4).
  HRESULT SetVector(const char* name, const D3DXVECTOR4* value);
  // Up to the parameter's size: 1 to 4 floats, or 16 for a matrix (row by row).
  HRESULT SetFloatArray(const char* name, const float* values, UINT count);
  HRESULT SetFloatArray(const char* name, std::initializer_list<float> values) {
    return SetFloatArray(name, values.begin(), static_cast<UINT>(values.size()));
  }
  HRESULT SetMatrix(const char* name, const D3DXMATRIX* value);

  // `passes` receives the number of passes of the current technique. Flags are accepted and ignored:
  // states are always restored at End().
  HRESULT Begin(UINT* passes, DWORD flags);
  HRESULT BeginPass(UINT pass);
  HRESULT CommitChanges();
  HRESULT EndPass();
  HRESULT End();

  HRESULT OnLostDevice();
  HRESULT OnResetDevice();

 private:
  friend class Device;
  friend EffectPtr CreateEffect(Device&, std::span<const std::uint8_t>, std::string*);
  struct Param {
    EffectParamDesc desc;
    TexturePtr texture;
  };

  Effect() = default;
  static EffectPtr Make(Device& device, EffectDesc desc, std::string* errors);
  Param* FindParam(const char* name);
  bool BuildGl(std::string* errors);
  void ReleaseGl();
  void Upload();

  Device* device_ = nullptr;  // null once the device is gone
  EffectDesc desc_;
  std::vector<Param> params_;
  std::unique_ptr<EffectPrograms> programs_;  // null while there are no GL objects
  std::size_t technique_ = 0;
  bool begun_ = false;
  int activePass_ = -1;
  std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> saved_;  // states to put back at End
};
