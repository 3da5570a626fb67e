#pragma once
/// A cache of the OpenGL state the renderer changes between draws: each setter issues its GL call
/// only when the value differs from the last one set, and counts the calls it issued. Internal to
/// engine/render; needs a current GL context.

namespace cc {

class GlState {
 public:
  /// Forgets every cached value (start of a frame, or after other code touched GL), so the next
  /// setter of each kind issues its call.
  void Invalidate();
  void UseProgram(unsigned program);
  void BindVertexArray(unsigned vao);
  /// The 2D texture on unit 0.
  void BindTexture(unsigned texture);
  void BindFramebuffer(unsigned framebuffer);
  void Viewport(int width, int height);
  /// glEnable / glDisable of a capability: GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_SCISSOR_TEST
  /// or GL_POLYGON_OFFSET_FILL (others pass straight through, uncached).
  void Enable(unsigned capability, bool on);
  void DepthMask(bool on);
  /// Premultiplied-friendly alpha blending for UI and labels (set once per frame at most).
  void AlphaBlendFunc();
  /// Blending of premultiplied colour (sprites: alpha covers, zero alpha adds).
  void PremultipliedBlendFunc();

  /// GL state calls issued since the last ResetCount.
  int Changes() const { return mChanges; }
  void ResetCount() { mChanges = 0; }

 private:
  static constexpr int kCaps = 5;
  int CapIndex(unsigned capability) const;

  long long mProgram = -1, mVao = -1, mTexture = -1, mFramebuffer = -1;
  int mViewportW = -1, mViewportH = -1;
  int mCaps[kCaps] = {-1, -1, -1, -1, -1};  // -1 unknown, 0 off, 1 on
  int mDepthMask = -1;
  int mBlendFunc = -1;  // -1 unknown, 0 alpha, 1 premultiplied
  int mChanges = 0;
};

}  // namespace cc
