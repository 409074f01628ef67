// Slides that a show takes one at a time instead of holding them all: a folder of photographs, played
// while it is still being listed, makes the slide for a picture only when that picture is next.
//
// How the show uses a feed (DS_SlideShow_Light::feed):
//   BuildSlides              First(), then Drop() and First() again until a slide's picture shows
//   while a slide plays      After(current) is the slide to show next; Drop(it) when its picture fails
//   at each change           the old slide, once no longer current or next, goes back with Retire()
// The feed keeps the slides it handed out alive only as long as the show uses them.
#pragma once

#include <cstddef>
#include <string>

#include "document/counted_ptr.h"

class DS_SlideContainer;

class SlideFeed {
 public:
  virtual ~SlideFeed() = default;

  // The first slide, built, its picture not yet read; null when there is none (Empty() says why).
  virtual CountedPtr<DS_SlideContainer> First() = 0;
  // The slide after `slide`: the same object every time until `slide` or the answer is dropped; `slide`
  // itself when it is the only one.
  virtual CountedPtr<DS_SlideContainer> After(const DS_SlideContainer& slide) = 0;
  // The slide's picture cannot be shown: it is left out from now on (with one line saying why).
  virtual void Drop(const DS_SlideContainer& slide) = 0;
  // The show no longer needs the slide.
  virtual void Retire(const DS_SlideContainer& slide) = 0;
  // The slides known so far; grows while the feed is still finding them.
  virtual std::size_t Count() = 0;
  // Why there is no slide at all.
  virtual std::string Empty() = 0;
};
