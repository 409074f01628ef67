/*
 * Stores the butterfly settings and flies each butterfly by a small state machine. Every frame the
 * root's animator builds the body's matrix from the present flight state, hands each wing its
 * matrix, and then lets climb, bank, heading and speed move towards their targets. Border checks
 * and random decisions change mainly those targets and the wanted wing state, so the flight bends
 * smoothly instead of jumping. All times come from the clone's effect clock.
 */
#include "objects3d/ds_butterfly_constructor.h"

#include <cmath>

#include "document/ds_iof_item.h"
#include "objects3d/transforms.h"
#include "particles/particle.h"
#include "platform/random/random.h"

namespace {

constexpr std::uint32_t kButterflyVersion = 2;

}  // namespace

// [SECTION] Constructor

DS_ButterflyConstructor::DS_ButterflyConstructor() {
  size.Set(100);
  viewFlag = true;
  mesh.Set(u"common_res.dll", 69);
}

DS_ButterflyConstructor::DS_ButterflyConstructor(const DS_ButterflyConstructor& other)
    : DS_3D_Obj_Ctrl(other),
      reserved1(other.reserved1.Get()),
      reserved2(other.reserved2.Get()),
      wingScale(other.wingScale) {
  bodyTexture.Assign(other.bodyTexture);
  bodyMesh.Assign(other.bodyMesh);
}

void DS_ButterflyConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
  bodyTexture.Read(ar);
  bodyMesh.Read(ar);
  reserved1.Read(ar);
  reserved2.Read(ar);
  // A version 1 record has no wing scale; the field then keeps its default of 1.
  if (version > 1) ar.ReadFloat(wingScale);
  ReadObjectSection(ar);
}

void DS_ButterflyConstructor::Write(DS_IOF_Virtual& ar) const {
  WriteObjectHeader(ar, u"DS_ButterflyConstructor", kButterflyVersion);
  bodyTexture.Write(ar);
  bodyMesh.Write(ar);
  reserved1.Write(ar);
  reserved2.Write(ar);
  ar.WriteFloat(wingScale);
  WriteObjectSection(ar);
}

void DS_ButterflyConstructor::BuildParts(std::vector<MeshPart>& parts) {
  parts.clear();
  parts.resize(2);
  LoadPart(parts[0], bodyMesh, bodyTexture);
  LoadPart(parts[1], mesh, texture);
  parts[1].twoSided = true;
}

void DS_ButterflyConstructor::AttachInstances(std::list<FrameTree>& instances, std::vector<MeshPart>& parts) {
  if (parts.size() < 2) return;
  // Both lists are rebuilt from nothing, since old entries may point at frames of instances that
  // are gone.
  parts[0].frames.clear();
  parts[1].frames.clear();
  for (FrameTree& instance : instances) {
    for (DS_Frame* wing : instance.Root().children) parts[1].frames.push_back(wing);
    parts[0].frames.push_back(&instance.Root());
  }
}

void DS_ButterflyConstructor::CreateInstance(FrameTree& instance) {
  DS_Frame& root = instance.Root();
  root.local = Scaling(0.5f, 0.5f, 0.5f) * RotationY(90.0f);
  auto wingA = std::make_unique<AC_ButterflyWing>();
  auto wingB = std::make_unique<AC_ButterflyWing>();
  // The root's animator keeps plain pointers to the wing animators. Moving the owning pointers
  // into the child frames below does not change the animators' addresses, so those pointers stay
  // good.
  root.animator = std::make_unique<AC_Butterfly>(*this, *wingA, *wingB);
  for (auto* wing : {&wingA, &wingB}) {
    DS_Frame& frame = instance.AddChild();
    frame.local = Scaling(wingScale, wingScale, wingScale);
    frame.animator = std::move(*wing);
  }
}

std::unique_ptr<DS_3D_Obj_Ctrl> DS_ButterflyConstructor::Clone() const {
  return std::unique_ptr<DS_3D_Obj_Ctrl>(new DS_ButterflyConstructor(*this));
}

// [SECTION] Animators

void AC_ButterflyWing::Animate(DS_Frame& frame) {
  frame.world = frame.local * matrix;
  frame.frontFace = frontFace;
}

AC_Butterfly::AC_Butterfly(DS_ButterflyConstructor& clone, AC_ButterflyWing& wingA, AC_ButterflyWing& wingB)
    : clone_(&clone), wingA_(&wingA), wingB_(&wingB) {
  position.x = RandomIn(clone.PixelLeft(), clone.PixelRight());
  position.y = RandomIn(clone.PixelTop(), clone.PixelBottom());
  const float h = RandomIn(0.0f, 360.0f);
  // Current and target start equal, so the butterfly flies straight until a border or a decision
  // turns it.
  heading = Chaser{h, h, 350.0f};
  tilt_ = RotationX(10.0f);
  mirror_ = Scaling(-1.0f, 1.0f, 1.0f);
  SizeChanged(clone.size.Get());
  sizeListener_ = BindMethod<unsigned>(clone.size, *this, &AC_Butterfly::SizeChanged);
}

void AC_Butterfly::SizeChanged(unsigned s) {
  // Size is a percentage here: 100 leaves the mesh as it is, 50 halves it.
  const float k = static_cast<float>(s) / 100.0f;
  scale_ = Scaling(k, k, k);
}

// With row vectors, a matrix multiplied on the left acts earlier. A vertex therefore meets the
// size, bob, bank, tilt, slow-flight pitch, heading, the frame's local matrix and the position, in
// that order, which is nearly the reverse of the code.
void AC_Butterfly::Animate(DS_Frame& frame) {
  const float step = clone_->step;
  D3DXMATRIX world = frame.local;
  const D3DXMATRIX turn = RotationY(heading.current);
  world = turn * world;
  const float d = heading.current - heading.target;
  // Banks into a turn while more than 5 degrees remain: from 0 towards 20, d is -20 and the bank
  // target 25. The zero rate keeps the present 50 degrees per second, so a full bank takes half a
  // second.
  if (d < -5.0f) bank.SetTarget(25.0f, 0.0f);
  if (d > 5.0f) bank.SetTarget(-25.0f, 0.0f);
  // The slower the flight, the steeper the body: no pitch from speed 100 up, 7.5 degrees at 50, 15
  // at 0.
  if (speed.current < 100.0f) world = RotationX((1.0f - speed.current / 100.0f) * 15.0f) * world;
  world = tilt_ * world;
  world = RotationZ(bank.current) * world;
  // A bank that has been reached heads back to level. While the turn lasts, the tests above set
  // the full bank again in the next frame.
  if (bank.current == bank.target) bank.SetTarget(0.0f, 0.0f);

  // The wing beat; the body bobs against the wings.
  flapAngle += step * 7.0f * flapRate;
  // The beat turns round at the limits, with the downstroke faster: -160 gives 1120 degrees per
  // step unit, 100 gives 700. The angle may pass a limit by up to one step.
  if (flapAngle > flapUpper) flapRate = -160.0f;
  if (flapAngle < flapLower) flapRate = 100.0f;
  world = Translation(0.0f, -3.0f * flapAngle / 45.0f, 0.0f) * world;
  wingA_->matrix = RotationZ(flapAngle);
  wingB_->matrix = wingA_->matrix * mirror_;
  // The second wing is a mirror image, which reverses its winding, so the two flags are opposite
  // whenever the angle is not 0.
  wingA_->frontFace = flapAngle > 0.0f;
  wingB_->frontFace = flapAngle < 0.0f;

  // Forward along the heading, up or down by the climb.
  const D3DXVECTOR3 forward{speed.current, 0.0f, 0.0f};
  D3DXVECTOR3 v;
  // Only the heading turns the motion; pitch and bank are for show. Depth is dropped below, so a
  // speed of 300 at a heading of 60 degrees moves 150 pixels per second across the picture.
  D3DXVec3TransformNormal(&v, &forward, &turn);
  v.y = climb.current;
  position += step * v;
  position.z = 0.0f;
  world = world * Translation(position.x, position.y, position.z);

  climb.Chase(step);
  bank.Chase(step);
  heading.Chase(step);
  speed.Chase(step);

  // Runs before the state test, so a border that changes the wanted state takes effect in the same
  // frame, and no random decision is made until the change is complete.
  KeepInside();
  if (state != wantedState) {
    ChangeState();
  } else if (clone_->elapsed - lastDecision > 0.25f) {
    Decide();
  }
  // The size acts on the mesh before everything else, so it changes neither the bob nor the
  // position.
  frame.world = scale_ * world;
}

// Nothing is clamped: a butterfly may leave the rectangle and is steered back, with the targets
// set anew each frame it is outside. As y grows downwards, above the top it glides down at 100,
// and below the bottom it flaps up at 190.
void AC_Butterfly::KeepInside() {
  if (position.y < clone_->PixelTop()) {
    wantedState = 1;
    climb.SetTarget(100.0f, 0.0f);
  } else if (position.y > clone_->PixelBottom()) {
    wantedState = 0;
    climb.SetTarget(-190.0f, 0.0f);
  }
  if (position.x < clone_->PixelLeft()) {
    heading.SetTarget(0.0f, 350.0f);
    speed.SetTarget(300.0f, 0.0f);
  } else if (position.x > clone_->PixelRight()) {
    heading.SetTarget(-180.0f, 350.0f);
    speed.SetTarget(300.0f, 0.0f);
  }
}

// Gliding begins only once the wings are past half of the lower limit, -27.5 degrees. Until then
// the state stays 0 and this runs again each frame, while the upper limit of 0 sends the wings
// down. The rate then shrinks a hundredfold, from -160 to -1.6, so they sink slowly.
void AC_Butterfly::ChangeState() {
  if (wantedState == 1) {
    flapUpper = 0.0f;
    if (flapAngle < flapLower * 0.5f) {
      state = 1;
      flapRate = -std::fabs(flapRate) / 100.0f;
    }
    return;
  }
  state = 0;
  flapUpper = -flapLower;
  // A slow butterfly gets a strong upstroke. Otherwise the first stroke is random, and its upper
  // bound rises with speed: 0 at 150, 50 at 300.
  flapRate = speed.current <= 20.0f ? 160.0f : RandomIn(-160.0f, speed.current / 3.0f - 50.0f);
}

void AC_Butterfly::Decide() {
  switch (SceneRand() % 5) {
    case 0:
      wantedState = 0;
      climb.SetTarget(RandomIn(-190.0f, 0.0f), 0.0f);
      break;
    case 1:
      wantedState = 1;
      climb.SetTarget(RandomIn(100.0f, 150.0f), 0.0f);
      break;
    case 2:
      wantedState = 0;
      speed.SetTarget(RandomIn(-25.0f, 300.0f), 0.0f);
      break;
    default:
      // Remainders 3 and 4 both come here, so two decisions in five are about turning. A new turn
      // waits for flapping flight and for the end of the last turn; the new heading lies around 0
      // (right) or 180 (left).
      if (state == 0 && heading.current == heading.target) {
        const float r = RandomIn(50.0f, 350.0f);
        if ((SceneRand() & 1) != 0) {
          heading.SetTarget(RandomIn(-25.0f, 25.0f), r);
        } else {
          heading.SetTarget(RandomIn(155.0f, 205.0f), r);
        }
      }
      break;
  }
  // Set even when no turn was started, so the next try is again a quarter of a second away.
  lastDecision = clone_->elapsed;
}
