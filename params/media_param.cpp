#include "params/media_param.h"

#include <algorithm>

MediaParam::~MediaParam() {
  for (MediaControl* control : controls_) control->Detach();
}

void MediaParam::Remove(MediaControl* control) {
  const auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it != controls_.end()) controls_.erase(it);
}

void MediaParam::NotifyChanged(MediaControl* sender) {
  // By index: a control may attach or remove controls while it runs.
  for (std::size_t i = 0; i < controls_.size(); ++i) controls_[i]->OnChanged(sender);
}
