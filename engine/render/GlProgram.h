#pragma once
/// Building a shader program from its two stages, for the render passes. A stage that does not
/// compile or a program that does not link is one message on stderr with the driver's log; the
/// program is returned anyway (drawing with it draws nothing).
#include <epoxy/gl.h>

namespace cc {

GLuint LinkProgram(const char* vertexSource, const char* fragmentSource);

}  // namespace cc
