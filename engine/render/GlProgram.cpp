/*
 * Builds a program in one pass, compile, attach, link, and hands it to the caller, who owns it.
 * Errors are logged but never stop the sequence, so a stage that fails to compile also fails the
 * link and gives two messages.
 */
#include "engine/render/GlProgram.h"

#include <string>

#include "engine/core/Log.h"

namespace cc {

namespace {

GLuint CompileStage(GLenum type, const char* source) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    LogError(std::string("render: shader does not compile: ") + log);
  }
  return s;
}

}  // namespace

GLuint LinkProgram(const char* vertexSource, const char* fragmentSource) {
  GLuint p = glCreateProgram();
  GLuint v = CompileStage(GL_VERTEX_SHADER, vertexSource), f = CompileStage(GL_FRAGMENT_SHADER, fragmentSource);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only marked for deletion here; GL frees them together with the program.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    LogError(std::string("render: shader program does not link: ") + log);
  }
  return p;
}

}  // namespace cc
