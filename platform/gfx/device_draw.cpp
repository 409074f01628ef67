// Drawing: the vertex stream, the output states (blending, culling), and the fixed-function program's
// key and uniforms, all read from the state caches at every draw.
#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gfx/device.h"
#include "platform/gfx/fixed_function.h"
#include "platform/gfx/gl_program.h"
#include "platform/gfx/vertex_format.h"

namespace {

// Any value without a case of its own, D3DBLEND_ONE included, becomes GL_ONE. A new factor in
// scene code needs a case here first.
GLenum BlendFactor(DWORD value) {
  switch (value) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    default: return GL_ONE;
  }
}

// Operations without a case act as SELECTARG1, so their second argument is not looked at.
StageOp ToOp(DWORD op) {
  switch (op) {
    case D3DTOP_DISABLE: return StageOp::Disable;
    case D3DTOP_MODULATE: return StageOp::Modulate;
    case D3DTOP_BUMPENVMAP: return StageOp::BumpEnvMap;
    default: return StageOp::SelectArg1;
  }
}

// The mask keeps the argument selector and drops the modifier bits above it, so a modified
// argument reads as the plain one. Selectors without a case read the stage's current colour.
StageArg ToArg(DWORD arg) {
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: return StageArg::Diffuse;
    case D3DTA_TEXTURE: return StageArg::Texture;
    case D3DTA_TFACTOR: return StageArg::Factor;
    default: return StageArg::Current;
  }
}

// Direct3D 9 drivers treat an operation that reads the texture of a stage without one as
// SELECTARG1(CURRENT): the stage passes on what it got. Pictures that failed to load rely on it.
void WithoutTexture(StageOp& op, StageArg& arg1, StageArg& arg2) {
  // SELECTARG1 and MODULATE both read the first argument, but the second counts for MODULATE
  // alone, and BUMPENVMAP reads the texture whatever its arguments are. MODULATE(TEXTURE, DIFFUSE)
  // thus becomes SELECTARG1(CURRENT), while SELECTARG1(DIFFUSE) stays as it is.
  const bool reads = op == StageOp::BumpEnvMap || arg1 == StageArg::Texture ||
                     (op == StageOp::Modulate && arg2 == StageArg::Texture);
  if (op != StageOp::Disable && reads) {
    op = StageOp::SelectArg1;
    arg1 = StageArg::Current;
  }
}

// Unpacks a D3DCOLOR, laid out as 0xAARRGGBB, into red, green, blue, alpha: 0x80FF0000 gives (1,
// 0, 0, 0.502). A negative location means that the program has no such uniform, and the value is
// skipped.
void ColorUniform(GLint location, D3DCOLOR c) {
  if (location < 0) return;
  glUniform4f(location, static_cast<float>((c >> 16) & 0xFF) / 255.0f, static_cast<float>((c >> 8) & 0xFF) / 255.0f,
              static_cast<float>(c & 0xFF) / 255.0f, static_cast<float>(c >> 24) / 255.0f);
}

void ColorUniform(GLint location, const D3DCOLORVALUE& c) {
  if (location >= 0) glUniform4f(location, c.r, c.g, c.b, c.a);
}

void Rgb(GLint location, const D3DCOLORVALUE& c) {
  if (location >= 0) glUniform3f(location, c.r, c.g, c.b);
}

// Direct3D's matrices go in unchanged: GLSL reads the rows as columns, so `M * v` is Direct3D's v × M.
void MatrixUniform(GLint location, const D3DXMATRIX& m) {
  if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, &m.m[0][0]);
}

// With a buffer bound, GL takes its pointer arguments as byte offsets into that buffer; this makes
// the cast for them.
void* ByteOffset(std::size_t offset) { return reinterpret_cast<void*>(offset); }

}  // namespace

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
  return Draw(type, startVertex, primitiveCount, false, 0);
}

// The caller's vertex range is ignored, because Draw finds the real lowest and highest index by
// scanning the index buffer.
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, int baseVertexIndex, UINT, UINT, UINT startIndex,
                                     UINT primitiveCount) {
  return Draw(type, startIndex, primitiveCount, true, baseVertexIndex);
}

// Checks everything before it touches GL, then sets the vertex stream, the output states and the
// program, and draws last. A lost device, a lost target or zero primitives gives D3D_OK, so frame
// code runs on undisturbed; an unsupported type, a bad vertex format, a missing buffer or a range
// outside the buffers gives D3DERR_INVALIDCALL.
HRESULT Device::Draw(D3DPRIMITIVETYPE type, UINT first, UINT primitiveCount, bool indexed, int baseVertex) {
  if (!Drawable() || primitiveCount == 0) return D3D_OK;
  GLenum mode = GL_TRIANGLES;
  UINT count = 0;
  switch (type) {
    case D3DPT_TRIANGLELIST: mode = GL_TRIANGLES; count = primitiveCount * 3; break;
    // Each strip triangle after the first adds one vertex: 4 triangles take 6 vertices here,
    // against 12 as a list.
    case D3DPT_TRIANGLESTRIP: mode = GL_TRIANGLE_STRIP; count = primitiveCount + 2; break;
    case D3DPT_POINTLIST: mode = GL_POINTS; count = primitiveCount; break;
    default: return D3DERR_INVALIDCALL;
  }
  const Texture* target = renderTarget_ ? renderTarget_->texture_.get() : nullptr;
  if (!target || !target->glFramebuffer_) return D3D_OK;  // the target is lost: nothing to draw into
  const VertexLayout layout = DescribeFvf(fvf_);
  if (!layout.valid || !stream_ || !stream_->glBuffer_) return D3DERR_INVALIDCALL;
  if (indexed && (!indices_ || !indices_->glBuffer_)) return D3DERR_INVALIDCALL;

  // Reads past the end of a buffer are not caught by GL; catch them here, from the system-memory copies.
  const UINT stride = streamStride_ ? streamStride_ : layout.size;
  // The sizes are unsigned, so an offset at or past the end must give 0 rather than a wrapped
  // difference.
  const std::size_t vertexBytes = stream_->bytes_.size() > streamOffset_ ? stream_->bytes_.size() - streamOffset_ : 0;
  // The last vertex needs its layout.size bytes but not the padding up to the next stride. With
  // stride 32, size 24 and 88 bytes the count is (88 + 32 - 24) / 32 = 3: the third vertex starts
  // at 64 and ends at 88. A stride shorter than the vertex gives 0, which makes the draw fail
  // below.
  const std::size_t vertexCount = stride >= layout.size && stride > 0 ? (vertexBytes + stride - layout.size) / stride : 0;
  if (indexed) {
    const std::size_t indexCount = indices_->bytes_.size() / 2;
    // The sum is made in size_t so that a large start index does not wrap in 32 bits.
    if (std::size_t{first} + count > indexCount) return D3DERR_INVALIDCALL;
    // Both start at the opposite extreme, so the first index read replaces them. The scan runs
    // over all the indices of the draw, on every indexed draw.
    std::uint16_t highest = 0, lowest = 0xFFFF;
    for (UINT i = 0; i < count; ++i) {
      std::uint16_t index;
      std::memcpy(&index, indices_->bytes_.data() + (std::size_t{first} + i) * 2, 2);
      highest = std::max(highest, index);
      lowest = std::min(lowest, index);
    }
    // Signed 64-bit arithmetic lets a negative base work: lowest index 2 with base -3 gives vertex
    // -1 and is refused. Highest index 23 with base 100 needs at least 124 vertices.
    if (static_cast<long long>(lowest) + baseVertex < 0 ||
        static_cast<long long>(highest) + baseVertex >= static_cast<long long>(vertexCount)) {
      return D3DERR_INVALIDCALL;
    }
  } else if (std::size_t{first} + count > vertexCount) {
    return D3DERR_INVALIDCALL;
  }

  BindVertexStream(layout);
  ApplyOutputState();
  // Between an effect's BeginPass and EndPass its own program draws; the stream and output states
  // set above serve both paths.
  if (effectProgram_) {
    ApplyEffectBuiltins(*effectProgram_, layout, target->levels_[0].width, target->levels_[0].height);
  } else {
    ApplyFixedFunction(layout, target->levels_[0].width, target->levels_[0].height);
  }
  if (indexed) {
    // The element array binding is part of the vertex array object, so it has to come after
    // BindVertexStream has bound that object.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_->glBuffer_);
    // The start is given in bytes, two per index: first = 6 starts at byte 12. GL adds baseVertex
    // to each index it fetches.
    glDrawElementsBaseVertex(mode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, ByteOffset(std::size_t{first} * 2),
                             baseVertex);
  } else {
    glDrawArrays(mode, static_cast<GLint>(first), static_cast<GLsizei>(count));
  }
  return D3D_OK;
}

// Points the attributes at the stream for one vertex layout. One vertex array serves all draws and
// remembers what was enabled, so an attribute the layout lacks must be disabled explicitly and
// given a constant; otherwise it would go on reading with the previous draw's pointer.
void Device::BindVertexStream(const VertexLayout& layout) {
  // A stride of 0 means tightly packed vertices. Keep this the same as in Draw, whose range check
  // rests on the same stride.
  const GLsizei stride = static_cast<GLsizei>(streamStride_ ? streamStride_ : layout.size);
  const std::size_t base = streamOffset_;
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, stream_->glBuffer_);
  glEnableVertexAttribArray(kAttribPosition);
  // Pre-transformed positions carry a fourth float; for the others GL fills in w = 1.
  glVertexAttribPointer(kAttribPosition, layout.preTransformed ? 4 : 3, GL_FLOAT, GL_FALSE, stride, ByteOffset(base));

  if (layout.normalOffset >= 0) {
    glEnableVertexAttribArray(kAttribNormal);
    glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride, ByteOffset(base + layout.normalOffset));
  } else {
    glDisableVertexAttribArray(kAttribNormal);
    glVertexAttrib3f(kAttribNormal, 0.0f, 0.0f, 0.0f);
  }
  if (layout.diffuseOffset >= 0) {
    // A D3DCOLOR lies in memory as B, G, R, A.
    glEnableVertexAttribArray(kAttribDiffuse);
    // GL_BGRA swaps the bytes into RGBA order for the shader. It requires unsigned bytes with
    // normalisation on, which also maps 0..255 to 0..1.
    glVertexAttribPointer(kAttribDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          ByteOffset(base + layout.diffuseOffset));
  } else {
    // A vertex without a colour is opaque white.
    glDisableVertexAttribArray(kAttribDiffuse);
    glVertexAttrib4f(kAttribDiffuse, 1.0f, 1.0f, 1.0f, 1.0f);
  }
  const GLuint texAttributes[2] = {kAttribTex0, kAttribTex1};
  for (int i = 0; i < 2; ++i) {
    if (layout.texOffset[i] >= 0) {
      glEnableVertexAttribArray(texAttributes[i]);
      glVertexAttribPointer(texAttributes[i], 2, GL_FLOAT, GL_FALSE, stride, ByteOffset(base + layout.texOffset[i]));
    } else {
      glDisableVertexAttribArray(texAttributes[i]);
      glVertexAttrib2f(texAttributes[i], 0.0f, 0.0f);
    }
  }
}

// Each setting is written on every draw, in the off case too, because GL keeps what the last draw
// left.
void Device::ApplyOutputState() {
  if (renderStates_[D3DRS_ALPHABLENDENABLE]) {
    glEnable(GL_BLEND);
    glBlendFunc(BlendFactor(renderStates_[D3DRS_SRCBLEND]), BlendFactor(renderStates_[D3DRS_DESTBLEND]));
    // GL_MAX takes the larger of source and destination per channel and ignores the blend factors
    // set above.
    glBlendEquation(renderStates_[D3DRS_BLENDOP] == D3DBLENDOP_MAX ? GL_MAX : GL_FUNC_ADD);
  } else {
    glDisable(GL_BLEND);
  }
  // Direct3D culls by the winding seen on the screen (y down). Every target is drawn with y mirrored,
  // which turns the winding GL sees around: a triangle clockwise on the screen is counter-clockwise to
  // GL. CULL_CCW (drop counter-clockwise) therefore drops what GL calls clockwise.
  switch (renderStates_[D3DRS_CULLMODE]) {
    // Both cases cull the back face and differ only in which winding is called the front. Here
    // GL's clockwise is kept, so triangles clockwise on the screen are dropped.
    case D3DCULL_CW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CW);
      glCullFace(GL_BACK);
      break;
    case D3DCULL_CCW:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      glCullFace(GL_BACK);
      break;
    default: glDisable(GL_CULL_FACE); break;
  }
  // The state holds the bits of a float: 0x40800000 is 4.0. The lower bound matters because
  // glPointSize refuses zero and negative sizes.
  glPointSize(std::max(1.0f, std::bit_cast<float>(renderStates_[D3DRS_POINTSIZE])));
}

// Works in two steps: options that select a shader variant go into the key, then matrices, colours
// and textures are set on the program found for it. A state that alters the shader's structure
// belongs in the key, a plain number in a uniform.
void Device::ApplyFixedFunction(const VertexLayout& layout, UINT targetWidth, UINT targetHeight) {
  FixedFunctionKey key;
  key.preTransformed = layout.preTransformed;
  key.lighting = renderStates_[D3DRS_LIGHTING] && !layout.preTransformed;
  // The lighting details are filled in for lit draws only, so that light states left over from
  // other draws do not select a different program for an unlit one.
  if (key.lighting) {
    key.light0 = light0_.enabled && light0_.light.Type == D3DLIGHT_DIRECTIONAL;
    key.specular = renderStates_[D3DRS_SPECULARENABLE] != FALSE;
    key.localViewer = renderStates_[D3DRS_LOCALVIEWER] != FALSE;
    // The vertex colour replaces the material's diffuse only if all three hold: colour vertices
    // are on, the layout has a diffuse colour, and the source is COLOR1.
    key.diffuseFromVertex = renderStates_[D3DRS_COLORVERTEX] && layout.diffuseOffset >= 0 &&
                            renderStates_[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
  }
  for (int i = 0; i < 2; ++i) {
    const auto& states = stageStates_[static_cast<std::size_t>(i)];
    FixedFunctionKey::Stage& stage = key.stages[i];
    stage.colorOp = ToOp(states[D3DTSS_COLOROP]);
    stage.colorArg1 = ToArg(states[D3DTSS_COLORARG1]);
    stage.colorArg2 = ToArg(states[D3DTSS_COLORARG2]);
    stage.alphaOp = ToOp(states[D3DTSS_ALPHAOP]);
    stage.alphaArg1 = ToArg(states[D3DTSS_ALPHAARG1]);
    stage.alphaArg2 = ToArg(states[D3DTSS_ALPHAARG2]);
    // BUMPENVMAP is a colour operation only; as an alpha operation it passes alpha on.
    if (stage.alphaOp == StageOp::BumpEnvMap) stage.alphaOp = StageOp::Disable;
    // Only stage 0 can perturb a following stage.
    if (i == 1 && stage.colorOp == StageOp::BumpEnvMap) {
      stage.colorOp = StageOp::SelectArg1;
      stage.colorArg1 = StageArg::Current;
    }
    const Texture* texture = textures_[static_cast<std::size_t>(i)].get();
    // A texture that has lost its GL name or belongs to another device counts as missing. This
    // runs after the operations are translated, since WithoutTexture works on the translated
    // values.
    if (!texture || !texture->glTexture_ || texture->owner_ != this) {
      WithoutTexture(stage.colorOp, stage.colorArg1, stage.colorArg2);
      WithoutTexture(stage.alphaOp, stage.alphaArg1, stage.alphaArg2);
    }
    // The high word says how coordinates are generated, the low word which vertex set to use.
    // Value 1 takes the second set; 0, or an index above 1, takes the first. Camera-space
    // positions ignore the low word.
    const DWORD index = states[D3DTSS_TEXCOORDINDEX];
    if ((index & 0xFFFF0000u) == D3DTSS_TCI_CAMERASPACEPOSITION) {
      stage.coords = CoordSource::CameraPosition;
    } else {
      stage.coords = (index & 0xFFFF) == 1 ? CoordSource::Set1 : CoordSource::Set0;
    }
    // The mask drops flags above the low byte, such as D3DTTFF_PROJECTED; any component count
    // other than DISABLE turns the transform on.
    stage.transformed = (states[D3DTSS_TEXTURETRANSFORMFLAGS] & 0xFF) != D3DTTFF_DISABLE;
  }
  const FixedFunctionProgram* p = fixedFunction_->Get(key);
  if (!p) return;
  glUseProgram(p->program);

  // With row vectors the leftmost matrix acts first, so world comes before view.
  const D3DXMATRIX worldView = world_ * view_;
  MatrixUniform(p->worldView, worldView);
  MatrixUniform(p->projection, projection_);
  if (key.lighting && p->normalMatrix >= 0) {
    // Normals go through the inverse transpose of world × view (its 3 × 3 part).
    D3DXMATRIX inverse, normalMatrix;
    D3DXMatrixIdentity(&normalMatrix);
    // The identity set above stays when the matrix has no inverse, for example with a zero scale.
    // The inverse transpose keeps normals perpendicular under uneven scaling: a scale of 2 along x
    // multiplies the normal's x by 0.5.
    if (D3DXMatrixInverse(&inverse, nullptr, &worldView)) {
      D3DXMatrixTranspose(&normalMatrix, &inverse);
      // Transposing moves the inverse's translation into the last column; clearing it leaves the 3
      // × 3 part alone.
      for (int i = 0; i < 3; ++i) normalMatrix.m[i][3] = normalMatrix.m[3][i] = 0.0f;
      normalMatrix.m[3][3] = 1.0f;
    }
    MatrixUniform(p->normalMatrix, normalMatrix);
  }
  if (p->targetSize >= 0) glUniform2f(p->targetSize, static_cast<float>(targetWidth), static_cast<float>(targetHeight));
  MatrixUniform(p->textureMatrix[0], textureTransforms_[0]);
  MatrixUniform(p->textureMatrix[1], textureTransforms_[1]);
  if (p->bumpMatrix >= 0) {
    const auto& s0 = stageStates_[0];
    // These states also hold float bits in a DWORD, passed in the order 00, 01, 10, 11.
    glUniform4f(p->bumpMatrix, std::bit_cast<float>(s0[D3DTSS_BUMPENVMAT00]), std::bit_cast<float>(s0[D3DTSS_BUMPENVMAT01]),
                std::bit_cast<float>(s0[D3DTSS_BUMPENVMAT10]), std::bit_cast<float>(s0[D3DTSS_BUMPENVMAT11]));
  }
  ColorUniform(p->textureFactor, renderStates_[D3DRS_TEXTUREFACTOR]);
  if (key.lighting) {
    ColorUniform(p->materialDiffuse, material_.Diffuse);
    ColorUniform(p->materialAmbient, material_.Ambient);
    ColorUniform(p->materialSpecular, material_.Specular);
    ColorUniform(p->materialEmissive, material_.Emissive);
    if (p->materialPower >= 0) glUniform1f(p->materialPower, material_.Power);
    const D3DCOLOR ambient = renderStates_[D3DRS_AMBIENT];
    if (p->ambient >= 0) {
      glUniform3f(p->ambient, static_cast<float>((ambient >> 16) & 0xFF) / 255.0f,
                  static_cast<float>((ambient >> 8) & 0xFF) / 255.0f, static_cast<float>(ambient & 0xFF) / 255.0f);
    }
    // The light's direction is given in world space and lit in camera space; the shader wants the
    // unit vector towards the light.
    const D3DVECTOR& d = light0_.light.Direction;
    const D3DXVECTOR3 direction{d.x, d.y, d.z};
    D3DXVECTOR3 camera;
    // Transforming as a normal leaves the view's translation out, since a direction has no
    // position. The world matrix is not applied: it moves objects, not the light.
    D3DXVec3TransformNormal(&camera, &direction, &view_);
    D3DXVec3Normalize(&camera, &camera);
    // Direction points the way the light travels, hence the minus signs: (0, 0, 1) under an
    // identity view becomes (0, 0, -1).
    if (p->lightDirection >= 0) glUniform3f(p->lightDirection, -camera.x, -camera.y, -camera.z);
    Rgb(p->lightDiffuse, light0_.light.Diffuse);
    Rgb(p->lightSpecular, light0_.light.Specular);
    Rgb(p->lightAmbient, light0_.light.Ambient);
  }
  // Both units are set even when a stage has no usable texture; binding 0 keeps an earlier draw's
  // texture from lingering. The sampler object overrides the texture's own filter and address
  // settings. Unit 1 is left active.
  for (GLuint unit = 0; unit < 2; ++unit) {
    const Texture* texture = textures_[unit].get();
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture && texture->owner_ == this ? texture->glTexture_ : 0);
    glBindSampler(unit, samplers_[unit]);
  }
}

// Supplies only what an effect takes from the device at each draw; its textures and other uniforms
// are not set here. As the matrices are read anew each time, a SetTransform between two draws of
// one pass takes effect.
void Device::ApplyEffectBuiltins(const ProgramBinding& binding, const VertexLayout& layout, UINT targetWidth,
                                 UINT targetHeight) {
  glUseProgram(binding.program);
  MatrixUniform(binding.worldViewProj, world_ * view_ * projection_);
  if (binding.targetSize >= 0) {
    glUniform2f(binding.targetSize, static_cast<float>(targetWidth), static_cast<float>(targetHeight));
  }
  if (binding.preTransformed >= 0) glUniform1i(binding.preTransformed, layout.preTransformed ? 1 : 0);
}
