#pragma once
// Shared by the headless and the window tests: a loader context on a second
// thread uploads a 2 x 2 texture, fences it, and the surface's own context
// draws it over the whole surface; each quadrant must show its texel.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <future>
#include <thread>

#include "platform/GLSurface.h"

// A program of the two shaders with attribute 0 bound to `position`; a failed
// compilation or link fails the test.
inline GLuint linkedProgram(const char* vertex, const char* fragment, const char* position) {
  auto compile = [](GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok);
    return shader;
  };
  GLuint program = glCreateProgram();
  GLuint vs = compile(GL_VERTEX_SHADER, vertex), fs = compile(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glBindAttribLocation(program, 0, position);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  EXPECT_TRUE(ok);
  return program;
}

// A quad textured with what the loader thread uploaded.
inline GLuint texturedQuadProgram() {
  const char* vertex =
      "attribute vec2 a_position;\n"
      "varying vec2 v_uv;\n"
      "void main() { v_uv = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
  const char* fragment =
      "precision mediump float;\n"
      "varying vec2 v_uv;\n"
      "uniform sampler2D u_texture;\n"
      "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";
  return linkedProgram(vertex, fragment, "a_position");
}

inline void expectLoaderTextureDrawn(platform::GLSurface& surface) {
  auto loader = surface.createSharedContext();
  ASSERT_NE(loader, nullptr);
  // Red, green / blue, white: bottom row first, as GL stores textures.
  const uint8_t texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  struct Upload {
    GLuint texture = 0;
    std::unique_ptr<platform::GLFence> fence;
  };
  std::promise<Upload> uploaded;
  std::thread worker([&] {
    Upload result;
    if (loader->makeCurrent()) {
      glGenTextures(1, &result.texture);
      glBindTexture(GL_TEXTURE_2D, result.texture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
      result.fence = loader->insertFence();
      loader->doneCurrent();
    }
    uploaded.set_value(std::move(result));
  });
  Upload upload = uploaded.get_future().get();
  worker.join();
  ASSERT_NE(upload.texture, 0u);
  ASSERT_NE(upload.fence, nullptr);

  ASSERT_TRUE(surface.makeCurrent());
  ASSERT_TRUE(upload.fence->wait());
  GLuint program = texturedQuadProgram();
  glUseProgram(program);
  glBindTexture(GL_TEXTURE_2D, upload.texture);
  const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
  glEnableVertexAttribArray(0);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  EXPECT_TRUE(platform::GLSurface::checkGLError("draw"));

  // GL coordinates: lower left, lower right, upper left, upper right.
  const int w = surface.pixelWidth(), h = surface.pixelHeight();
  const std::pair<int, int> at[] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
  const std::array<int, 3> expected[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int i = 0; i < 4; ++i) {
    platform::Image pixel = surface.readPixels(at[i].first, at[i].second, 1, 1);
    ASSERT_FALSE(pixel.empty());
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(pixel.pixel(0, 0)[c], expected[i][c], 4) << "quadrant " << i;
  }
  glDeleteProgram(program);
  glDeleteTextures(1, &upload.texture);
  upload.fence.reset();
  loader.reset();
}
