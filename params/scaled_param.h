// Parameters with a derived value: the stored unsigned integer drives result = offset + scale × value,
// computed in floating point. The owner gives scale and offset when it makes the parameter; they are
// never stored. The result is computed when the parameter is made and again on every change, and a
// read from the document goes through Set, so the result always matches the value.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "params/media_param.h"

template <class E>
class UINTSclaleTo : public MediaParamT<unsigned int>, public MediaControlT<MediaParamT<unsigned int>> {
 public:
  explicit UINTSclaleTo(unsigned int value = 0, float scale = 1.0f, float offset = 0.0f)
      : MediaParamT<unsigned int>(value), MediaControlT<MediaParamT<unsigned int>>(static_cast<MediaParamT<unsigned int>&>(*this)),
        scale_(scale),
        offset_(offset) {
    Derive();
  }

  // A copy takes the value, the scale and the offset; not the controls attached to `other`.
  UINTSclaleTo(const UINTSclaleTo& other) : UINTSclaleTo(other.Get(), other.scale_, other.offset_) {}
  UINTSclaleTo& operator=(const UINTSclaleTo&) = delete;

  E Result() const { return result_; }
  float Scale() const { return scale_; }
  float Offset() const { return offset_; }

  void Read(DS_IOF_Virtual& ar) { ReadNotify(ar); }
  void OnChanged(MediaControl*) override { Derive(); }

 private:
  void Derive() {
    const float sum = offset_ + scale_ * static_cast<float>(value_);
    if constexpr (std::is_same_v<E, unsigned char>) {
      // Truncated toward zero, low byte kept. Out-of-range sums are clamped before the conversion,
      // which would otherwise be undefined.
      const double clamped = std::isfinite(sum) ? std::clamp(static_cast<double>(sum), -1e18, 1e18) : 0.0;
      result_ = static_cast<unsigned char>(static_cast<std::int64_t>(clamped) & 0xFF);
    } else {
      result_ = static_cast<E>(sum);
    }
  }

  float scale_;
  float offset_;
  E result_{};
};

template <class T>
class MediaFloat;

// The same as UINTSclaleTo<float>.
template <>
class MediaFloat<unsigned int> final : public UINTSclaleTo<float> {
 public:
  using UINTSclaleTo<float>::UINTSclaleTo;
};

// A speed that its owner integrates into a running phase: once per frame Update(t) advances the phase
// by result × (t − last time), with the elapsed time clamped to 0.2 s and a clock that went back
// giving no step. The phase and last time start at 0; a copy carries the running clock on.
class MediaSpeedParam final : public UINTSclaleTo<float> {
 public:
  using UINTSclaleTo<float>::UINTSclaleTo;

  void Update(float time) {
    if (lastTime_ > time) lastTime_ = time;
    step_ = std::min(time - lastTime_, 0.2f);
    step_ = Result() * step_;
    phase_ += step_;
    lastTime_ = time;
  }

  float Step() const { return step_; }
  float Phase() const { return phase_; }
  float LastTime() const { return lastTime_; }

 private:
  float step_ = 0.0f;
  float phase_ = 0.0f;
  float lastTime_ = 0.0f;
};
