#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "params/bound_control.h"
#include "params/scaled_param.h"

namespace {

template <class P>
void ReadFromValue(P& param, unsigned int value) {
  ArchiveWriter writer;
  writer.WriteUInt(value);
  ResourceBuffer buffer(writer.Bytes());
  ArchiveReader reader(buffer);
  param.Read(reader);
}

TEST(ScaledParam, ResultFollowsTheValue) {
  UINTSclaleTo<float> percent(0, 0.01f, 0.0f);
  ReadFromValue(percent, 50);
  EXPECT_FLOAT_EQ(percent.Result(), 0.5f);

  struct ByteCase {
    unsigned int value;
    float scale, offset;
    unsigned char result;
  };
  for (const ByteCase& c : {ByteCase{100, 2, 0, 200}, ByteCase{200, 2, 0, 144}, ByteCase{3, 1, 0.5f, 3}}) {
    UINTSclaleTo<unsigned char> p(0, c.scale, c.offset);
    ReadFromValue(p, c.value);
    EXPECT_EQ(p.Result(), c.result) << c.value << " x " << c.scale << " + " << c.offset;
  }

  // The result is right from construction on, also when the document stores the default value.
  UINTSclaleTo<float> level(25, -0.005f, 0.5f);
  EXPECT_FLOAT_EQ(level.Result(), 0.375f);
  ReadFromValue(level, 25);
  EXPECT_FLOAT_EQ(level.Result(), 0.375f);
  level.Set(0);
  EXPECT_FLOAT_EQ(level.Result(), 0.5f);

  MediaFloat<unsigned int> f(10, 0.1f);
  EXPECT_FLOAT_EQ(f.Result(), 1.0f);
}

TEST(SpeedParam, IntegratesClampedSteps) {
  struct Case {
    float at;
    float step, phase, lastTime;
  };
  for (const Case& c : {Case{10.1f, 0.2f, 1.2f, 10.1f}, Case{11.0f, 0.4f, 1.4f, 11.0f}, Case{9.0f, 0.0f, 1.0f, 9.0f}}) {
    MediaSpeedParam speed(100, 0.02f);  // result 2.0
    speed.Update(9.7f);                 // the first step is clamped to 0.2 s: phase 0.4
    speed.Update(9.9f);                 // phase 0.8
    speed.Update(10.0f);                // phase 1.0 at last time 10.0
    ASSERT_NEAR(speed.Phase(), 1.0f, 1e-5f);
    speed.Update(c.at);
    EXPECT_NEAR(speed.Step(), c.step, 1e-4f) << c.at;
    EXPECT_NEAR(speed.Phase(), c.phase, 1e-4f) << c.at;
    EXPECT_EQ(speed.LastTime(), c.lastTime) << c.at;
  }
}

// Records what runs, in order.
struct Recorder {
  std::vector<std::string> calls;
  void OnCount(unsigned int v) { calls.push_back("count " + std::to_string(v)); }
  void OnAny() { calls.push_back("any"); }
  void OnInt(int v) { calls.push_back("int " + std::to_string(v)); }
};

TEST(ParamControls, NotifyInAttachmentOrderAndOnlyOnChange) {
  Recorder recorder;
  UINTSclaleTo<float> param(1, 2.0f);
  // Bound controls come after the undo control and the derived value, so they see the new result.
  auto first = BindMethod<unsigned int, Recorder>(param, recorder, &Recorder::OnCount);
  struct ResultProbe final : MediaControlT<MediaParam> {
    ResultProbe(UINTSclaleTo<float>& p, std::vector<std::string>& log) : MediaControlT(p), scaled(&p), calls(&log) {}
    void OnChanged(MediaControl*) override { calls->push_back("result " + std::to_string(int(scaled->Result()))); }
    UINTSclaleTo<float>* scaled;
    std::vector<std::string>* calls;
  } probe(param, recorder.calls);
  auto last = BindMethod(static_cast<MediaParam&>(param), recorder, &Recorder::OnAny);

  param.Set(5);
  param.Set(5);  // unchanged: nothing runs
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"count 5", "result 10", "any"}));
  EXPECT_EQ(param.Undo().Current(), 5u);

  // Reading silently runs nothing; ReadNotify runs the controls.
  MediaParamT<unsigned int> plain;
  auto bound = BindMethod<unsigned int, Recorder>(plain, recorder, &Recorder::OnCount);
  recorder.calls.clear();
  ArchiveWriter writer;
  writer.WriteUInt(7);
  writer.WriteUInt(8);
  ResourceBuffer buffer(writer.Bytes());
  ArchiveReader reader(buffer);
  plain.Read(reader);
  EXPECT_TRUE(recorder.calls.empty());
  EXPECT_EQ(plain.Get(), 7u);
  plain.ReadNotify(reader);
  EXPECT_EQ(recorder.calls, (std::vector<std::string>{"count 8"}));
}

// Either side may go first; the sanitizer build shows that nothing touches freed memory.
TEST(ParamControls, DestructionInEitherOrderDetaches) {
  Recorder recorder;
  std::unique_ptr<MediaControl> control;
  {
    auto param = std::make_unique<MediaParamT<int>>();
    control = BindMethod<int, Recorder>(*param, recorder, &Recorder::OnInt);
    param.reset();  // the parameter first: the control is detached
  }
  control.reset();  // then the control: it must not reach the dead parameter

  auto param = std::make_unique<MediaParamT<unsigned int>>();
  auto bound = BindMethod<unsigned int, Recorder>(*param, recorder, &Recorder::OnCount);
  bound.reset();  // the control first: it leaves the parameter's list
  param->Set(3);  // and is not called
  EXPECT_TRUE(recorder.calls.empty());
}

}  // namespace
