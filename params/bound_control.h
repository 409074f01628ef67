// Bound controls: call a method of their owner when a parameter changes. The owner makes them in its
// constructor with BindMethod and keeps them in its own list, which deletes them when the owner goes.
#pragma once

#include <memory>

#include "params/media_param.h"

// Calls target.method(value) with the parameter's new value.
template <class T, class X>
class DS_FunLightCtrl final : public MediaControlT<MediaParamTB<T>> {
 public:
  using Method = void (X::*)(T);
  DS_FunLightCtrl(MediaParamTB<T>& param, X& target, Method method)
      : MediaControlT<MediaParamTB<T>>(param), target_(&target), method_(method) {}
  void OnChanged(MediaControl*) override {
    if (this->param_ != nullptr) (target_->*method_)(this->param_->Get());
  }

 private:
  X* target_;
  Method method_;
};

// Calls target.method() with no argument.
template <class X>
class DS_FunLightCtrl2 final : public MediaControlT<MediaParam> {
 public:
  using Method = void (X::*)();
  DS_FunLightCtrl2(MediaParam& param, X& target, Method method)
      : MediaControlT<MediaParam>(param), target_(&target), method_(method) {}
  void OnChanged(MediaControl*) override { (target_->*method_)(); }

 private:
  X* target_;
  Method method_;
};

template <class T, class X>
std::unique_ptr<MediaControl> BindMethod(MediaParamTB<T>& param, X& target, void (X::*method)(T)) {
  return std::make_unique<DS_FunLightCtrl<T, X>>(param, target, method);
}

template <class X>
std::unique_ptr<MediaControl> BindMethod(MediaParam& param, X& target, void (X::*method)()) {
  return std::make_unique<DS_FunLightCtrl2<X>>(param, target, method);
}
