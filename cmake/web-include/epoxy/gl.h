#pragma once
// The web build has no libepoxy: WebGL2 is OpenGL ES 3.0, whose entry points emscripten links
// directly. This header stands in for <epoxy/gl.h> so the renderer's includes stay the same.
#include <GLES3/gl3.h>

// Desktop GL calls with an exact ES 3.0 equivalent.
#ifndef CC_WEB_NO_GL_COMPAT
static inline void glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
#endif
