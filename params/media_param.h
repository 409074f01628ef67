// Parameters: the observable values in which document objects keep their settings.
//
// A parameter holds one value and a list of controls (not owned). Set() stores a new value and
// notifies the controls in attachment order; setting the value it already has does nothing. Reading a
// parameter from the document stores the value silently; a reader uses ReadNotify() instead for a
// parameter whose value feeds a bound control, so that what depends on it follows. A parameter is
// stored as its bare value, with no header.
#pragma once

#include <cstdint>
#include <vector>

#include "document/archive.h"
#include "params/media_control.h"
#include "params/param_values.h"

class MediaParam {
 public:
  MediaParam() = default;
  MediaParam(const MediaParam&) = delete;
  MediaParam& operator=(const MediaParam&) = delete;
  // Detaches every control still attached, so that none keeps a pointer to a dead parameter.
  virtual ~MediaParam();

  void Attach(MediaControl* control) { controls_.push_back(control); }
  void Remove(MediaControl* control);
  void NotifyChanged(MediaControl* sender);

 private:
  std::vector<MediaControl*> controls_;
};

template <class T>
class MediaParamTB : public MediaParam {
 public:
  MediaParamTB() = default;
  explicit MediaParamTB(const T& value) : value_(value) {}

  const T& Get() const { return value_; }
  void Set(const T& value) {
    if (value == value_) return;
    value_ = value;
    NotifyChanged(nullptr);
  }

  void Read(DS_IOF_Virtual& ar) { ReadValue(ar, value_); }
  void ReadNotify(DS_IOF_Virtual& ar) {
    T value{};
    ReadValue(ar, value);
    Set(value);
  }
  void Write(DS_IOF_Virtual& ar) const { WriteValue(ar, value_); }

 protected:
  T value_{};
};

// Mirrors the value of its parameter. It is where the authoring tool keeps its editing history; the
// player only keeps the mirror, which nothing reads.
template <class T>
class UndoCtrlT final : public MediaControlT<MediaParamTB<T>> {
 public:
  explicit UndoCtrlT(MediaParamTB<T>& param) : MediaControlT<MediaParamTB<T>>(param), current_(param.Get()) {}
  void OnChanged(MediaControl*) override {
    if (this->param_ != nullptr) current_ = this->param_->Get();
  }
  const T& Current() const { return current_; }

 private:
  T current_;
};

// A value parameter with its undo control, attached as the first control.
template <class T>
class MediaParamT : public MediaParamTB<T> {
 public:
  MediaParamT() = default;
  explicit MediaParamT(const T& value) : MediaParamTB<T>(value) {}
  const UndoCtrlT<T>& Undo() const { return undo_; }

 private:
  UndoCtrlT<T> undo_{*this};
};

// An ARGB colour, stored as a DWORD.
class MediaColor final : public MediaParamT<std::uint32_t> {
 public:
  using MediaParamT::MediaParamT;
  void Read(DS_IOF_Virtual& ar) { ar.ReadDword(value_); }
  void Write(DS_IOF_Virtual& ar) const { ar.WriteDword(value_); }
};
