// Controls: observers attached to one parameter. When the parameter's value changes, every attached
// control's OnChanged runs, in the order the controls were attached.
#pragma once

class MediaControl {
 public:
  MediaControl() = default;
  MediaControl(const MediaControl&) = delete;
  MediaControl& operator=(const MediaControl&) = delete;
  virtual ~MediaControl() = default;

  // Called by a parameter that is being destroyed: forget it.
  virtual void Detach() {}
  // The sender is passed through from the parameter and ignored by every control of the player.
  virtual void OnChanged(MediaControl* sender) = 0;
};

// A control that watches one parameter of type P. It attaches itself when made and removes itself
// from the parameter when destroyed, unless the parameter went first and detached it.
template <class P>
class MediaControlT : public MediaControl {
 public:
  explicit MediaControlT(P& param) : param_(&param) { param.Attach(this); }
  ~MediaControlT() override {
    if (param_ != nullptr) param_->Remove(this);
  }
  void Detach() override { param_ = nullptr; }
  P* Param() const { return param_; }

 protected:
  P* param_;
};
