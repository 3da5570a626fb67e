/*
 * Keeps a copy of the GL state last set and drops requests that match it. Setters store the new
 * value, issue the call and count it, so the copy holds only while other code leaves this state
 * alone or Invalidate() follows.
 */
#include "engine/render/GlState.h"

#include <epoxy/gl.h>

namespace cc {

namespace {
// An entry's position is its slot in mCaps, so the list must keep exactly kCaps entries.
constexpr GLenum kCapList[] = {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_SCISSOR_TEST, GL_POLYGON_OFFSET_FILL};
}  // namespace

void GlState::Invalidate() {
  // The fields are wider than unsigned, so -1 equals no GL name, not even 0.
  mProgram = mVao = mTexture = mFramebuffer = -1;
  mViewportW = mViewportH = -1;
  for (int& c : mCaps) c = -1;
  mDepthMask = -1;
  mBlendFunc = -1;
}

void GlState::UseProgram(unsigned program) {
  if (mProgram == program) return;
  mProgram = program;
  glUseProgram(program);
  ++mChanges;
}

void GlState::BindVertexArray(unsigned vao) {
  if (mVao == vao) return;
  mVao = vao;
  glBindVertexArray(vao);
  ++mChanges;
}

void GlState::BindTexture(unsigned texture) {
  if (mTexture == texture) return;
  mTexture = texture;
  // glBindTexture acts on the active unit, so unit 0 is selected first.
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  ++mChanges;
}

void GlState::BindFramebuffer(unsigned framebuffer) {
  if (mFramebuffer == framebuffer) return;
  mFramebuffer = framebuffer;
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  ++mChanges;
}

void GlState::Viewport(int width, int height) {
  if (mViewportW == width && mViewportH == height) return;
  mViewportW = width;
  mViewportH = height;
  glViewport(0, 0, width, height);
  ++mChanges;
}

int GlState::CapIndex(unsigned capability) const {
  for (int i = 0; i < kCaps; ++i)
    if (kCapList[i] == capability) return i;
  return -1;
}

void GlState::Enable(unsigned capability, bool on) {
  const int i = CapIndex(capability);
  if (i >= 0) {
    if (mCaps[i] == int(on)) return;
    mCaps[i] = int(on);
  }
  if (on) glEnable(capability);
  else glDisable(capability);
  ++mChanges;
}

void GlState::DepthMask(bool on) {
  if (mDepthMask == int(on)) return;
  mDepthMask = int(on);
  glDepthMask(on ? GL_TRUE : GL_FALSE);
  ++mChanges;
}

void GlState::AlphaBlendFunc() {
  if (mBlendFunc == 0) return;
  mBlendFunc = 0;
  // Alpha has its own factors so coverage builds up: 0.5 drawn over 0.5 leaves 0.5 + 0.5 * 0.5 =
  // 0.75, where GL_SRC_ALPHA would leave 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  ++mChanges;
}

void GlState::PremultipliedBlendFunc() {
  // Shares mBlendFunc with AlphaBlendFunc(), so switching between the two reissues the call.
  if (mBlendFunc == 1) return;
  mBlendFunc = 1;
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  ++mChanges;
}

}  // namespace cc
