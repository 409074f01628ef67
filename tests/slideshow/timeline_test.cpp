// The slide show's timeline against the application time: which slide is current after each update and
// how dark the fade overlay is.
#include <gtest/gtest.h>

#include <vector>

#include "show_fixtures.h"

namespace {

struct SlideTimes {
  unsigned fadeIn, display, fadeOut;
};

struct Step {
  float time;     // application time of the update, seconds
  int slide;      // index of the current slide after it
  int alpha;      // fade overlay alpha after it, 0 … 255
};

struct Scenario {
  const char* name;
  std::vector<SlideTimes> slides;
  std::vector<Step> steps;
};

int CurrentIndex(const DS_SlideShow_Light& show) {
  for (std::size_t i = 0; i < show.slides.size(); ++i) {
    if (show.slides[i] == show.currentSlide) return static_cast<int>(i);
  }
  return -1;
}

TEST(TimelineTest, SlidesChangeInOrderLoopAndFadeThroughBlack) {
  const std::vector<Scenario> scenarios = {
      {"four slides without fades, 180 s each: the first comes back after the fourth",
       {{0, 180, 0}, {0, 180, 0}, {0, 180, 0}, {0, 180, 0}},
       {{2.0f, 0, 0}, {182.0f, 0, 0}, {182.5f, 1, 0}, {362.5f, 1, 0}, {362.625f, 2, 0}, {542.75f, 3, 0},
        {722.875f, 0, 0}, {902.875f, 0, 0}, {903.0f, 1, 0}}},
      {"fade-in 1, display 10, fade-out 1, shown from t0 = 1.5",
       {{0, 1, 0}, {1, 10, 1}},
       {{0.0f, 0, 0},
        {1.5f, 1, 0},      // the change: elapsed 0 with the previous slide's fade-in 0 gives no fade
        {2.0f, 1, 127},    // t0 + 0.5: half way in
        {6.5f, 1, 0},      // t0 + 5: shown
        {13.0f, 1, 127},   // t0 + 11.5: half way out
        {13.5f, 1, 255},   // t0 + 12: black, still this slide
        {13.5078125f, 0, 255},  // first update past t0 + 12: the change, with this slide's fade-in 1 → black
        {14.0f, 0, 0}}},
      {"a single slide never changes and never fades",
       {{1, 1, 1}},
       {{0.0f, 0, 0}, {2.5f, 0, 0}, {100.0f, 0, 0}, {1000.0f, 0, 0}}},
      {"the first slide starts with its fade-in already over",
       {{1, 10, 1}, {1, 10, 1}},
       {{7.0f, 0, 0}, {7.25f, 0, 0}, {17.5f, 0, 127}, {18.0f, 0, 255}, {18.25f, 1, 255}, {18.5f, 1, 191}}},
      {"a jump over several slide lengths changes the slide once per update",
       {{0, 10, 0}, {0, 10, 0}, {0, 10, 0}},
       {{0.0f, 0, 0}, {100.0f, 1, 0}, {100.5f, 1, 0}, {111.0f, 2, 0}, {121.5f, 0, 0}}},
      {"a clock that goes back before the slide's start shows black, never a wrapped alpha",
       {{2, 10, 2}, {2, 10, 2}},
       {{10.0f, 0, 0}, {5.0f, 0, 255}, {9.0f, 0, 127}, {12.0f, 0, 0}}},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    DS_SlideShow_Light show;
    for (const SlideTimes& t : scenario.slides) show.slides.push_back(MakeSlide(t.fadeIn, t.display, t.fadeOut));
    show.BuildSlides();
    for (const Step& step : scenario.steps) {
      show.Update(step.time);
      EXPECT_EQ(CurrentIndex(show), step.slide) << "at t = " << step.time;
      EXPECT_EQ(show.FadeAlpha(), step.alpha) << "at t = " << step.time;
    }
  }
}

// Counts the updates it receives.
class CountingObject final : public DS_ABObj {
 public:
  void Render(DS_2D_Light&) override {}
  void Update(float) override { ++updates; }
  void Reposition() override {}
  int updates = 0;
};

TEST(TimelineTest, OnlyTheCurrentSlideIsUpdatedAndANewCurrentSlideRestartsItsCamera) {
  DS_SlideShow_Light show;
  std::vector<std::shared_ptr<CountingObject>> counters;
  for (int i = 0; i < 3; ++i) {
    show.slides.push_back(MakeSlide(0, 10, 0));
    counters.push_back(std::make_shared<CountingObject>());
    show.slides.back()->objects.push_back(counters.back());
  }
  EXPECT_EQ(show.FadeAlpha(), 0);
  show.Render();  // nothing to draw before the first update, and no crash
  show.RestoreDeviceResources();

  show.Update(0.0f);
  show.Update(5.0f);
  EXPECT_EQ(counters[0]->updates, 2);
  EXPECT_EQ(counters[1]->updates, 0);
  EXPECT_TRUE(show.slides[0]->layer->IsRunning());
  EXPECT_FALSE(show.slides[1]->layer->IsRunning());

  show.Update(10.5f);
  EXPECT_EQ(counters[0]->updates, 2) << "the slide switched away from keeps its state, untouched";
  EXPECT_EQ(counters[1]->updates, 1);
  EXPECT_TRUE(show.slides[1]->layer->IsRunning());
  EXPECT_TRUE(show.slides[0]->layer->IsRunning()) << "switching away does nothing to a slide";
}

TEST(TimelineTest, AShowWithoutSlidesIgnoresUpdatesInsteadOfCrashing) {
  DS_SlideShow_Light show;
  show.Update(1.0f);
  show.Render();
  show.ReleaseVolatileResources();
  show.RestoreDeviceResources();
  EXPECT_EQ(show.currentSlide, nullptr);
}

}  // namespace
