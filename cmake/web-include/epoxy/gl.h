#pragma once
// The web build has no libepoxy: WebGL2 is OpenGL ES 3.0, whose entry points emscripten links
// directly. This header stands in for <epoxy/gl.h> so the renderer's includes stay the same.
#include <GLES3/gl3.h>

// Desktop GL calls with an exact ES 3.0 equivalent.
#ifndef CC_WEB_NO_GL_COMPAT
static inline void glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
#endif

// WebGL2 has no border colour: the shadow map's border clamp becomes an edge clamp, and the border
// colour itself is not set. The mesh shader treats points outside the map as lit and fades the
// shadow out towards its edge, so the edge texels are never what decides.
#ifndef CC_WEB_NO_GL_COMPAT
#ifndef GL_CLAMP_TO_BORDER
#define GL_CLAMP_TO_BORDER GL_CLAMP_TO_EDGE
#endif
#ifndef GL_TEXTURE_BORDER_COLOR
#define GL_TEXTURE_BORDER_COLOR 0x1004
#endif
static inline void ccWebTexParameterfv(GLenum target, GLenum name, const GLfloat* values) {
  if (name != GL_TEXTURE_BORDER_COLOR) glTexParameterfv(target, name, values);
}
#define glTexParameterfv ccWebTexParameterfv
#endif
