// Sprites on llvmpipe: N sprites sharing one texture, each moved every frame,
// drawn (a) through one CCSpriteBatchNode, (b) as separate sprites, and (c) by
// a hand-written baseline that writes the same quads into one buffer and
// draws them with one call. All run in one process, on one headless 640 x 960
// surface, with the heap kept (platform::keepHeap), so their ratios hold on a
// noisy machine: each round draws one frame of each in turn, and the figures
// are medians over the rounds. A frame is clear, draw, present and glFinish.
//
// Printed per N: time per frame, the engine's own CPU time per sprite (moving
// the sprites and computing their quads, without the GL call), and the ratios
// of (a) and (b) to (c).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCScene.h"
#include "CCShaderCache.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCTexture2D.h"
#include "CCTextureAtlas.h"
#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCGLView.h"
#include "Support/CCArray.h"
#include "Support/kmGL.h"
#include "ccGLStateCache.h"
#include "platform/AutoreleasePool.h"
#include "platform/Memory.h"
#include "platform/TaskQueue.h"
#include "tools/HeadlessDirector.h"

using platform::Ptr;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kSide = 8;  // points: 16 x 16 pixels at scale 2

std::unique_ptr<platform::GLSurface> gSurface;
Ptr<CCGLView> gView;
CCDirectorIOS* gDirector = nullptr;
Ptr<CCTexture2D> gTexture;

struct Measured {
  double frameMs = 0;
  double engineNsPerSprite = 0;
};
std::map<std::pair<char, int>, Measured> gResults;

// The position of sprite i in frame f: every sprite moves every frame.
inline CGPoint positionOf(int i, int frame) {
  return CGPoint{float((i * 37 + frame * 3) % 312) + 4, float((i * 91 + frame * 2) % 472) + 4};
}

void setUp() {
  tools::HeadlessDirector headless = tools::startHeadlessDirector();
  gSurface = std::move(headless.surface);
  gView = headless.view;
  gDirector = headless.director;
  std::vector<uint8_t> pixels(16 * 16 * 4, 255);
  for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 1] = uint8_t(i);  // some texture detail
  gTexture = CCTexture2D::textureWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CGSizeMake(16, 16));
}

// Per-frame timings of one contender, kept whole so that medians can be taken.
struct Samples {
  std::vector<double> frame, engine;
  void add(double frameSeconds, double engineSeconds) {
    frame.push_back(frameSeconds);
    engine.push_back(engineSeconds);
  }
  static double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  }
};

// Draws a scene the way the director's frame does: clear, visit, present.
void drawSceneFrame(CCScene* scene) {
  glClear(GL_COLOR_BUFFER_BIT);
  kmGLPushMatrix();
  scene->visit();
  kmGLPopMatrix();
  gSurface->present();
  // present() only flushes: finish, so that a frame's time holds its own
  // rasterization and not a neighbour's.
  glFinish();
}

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// (a) One batch node.
class BatchContender {
 public:
  explicit BatchContender(int n) : n_(n) {
    scene_ = CCScene::node();
    batch_ = CCSpriteBatchNode::batchNodeWithTexture(gTexture.get(), unsigned(n));
    scene_->addChild(batch_.get());
    for (int i = 0; i < n; ++i) {
      Ptr<CCSprite> s = CCSprite::spriteWithTexture(gTexture.get());
      s->setPosition(positionOf(i, 0));
      batch_->addChild(s.get());
      sprites_.push_back(s.get());
    }
  }
  void frame(int f, Samples& out) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n_; ++i) sprites_[size_t(i)]->setPosition(positionOf(i, f));
    // The batch's draw runs this same pass; run here it is timed alone, and
    // the draw then finds every quad clean.
    for (CCSprite* s : sprites_) s->updateTransform();
    const double engine = since(t0);
    drawSceneFrame(scene_.get());
    out.add(since(t0), engine);
  }

 private:
  int n_;
  Ptr<CCScene> scene_;
  Ptr<CCSpriteBatchNode> batch_;
  std::vector<CCSprite*> sprites_;  // not owned: the batch holds them
};

// (b) Separate sprites, one draw call each.
class SeparateContender {
 public:
  explicit SeparateContender(int n) : n_(n) {
    scene_ = CCScene::node();
    for (int i = 0; i < n; ++i) {
      Ptr<CCSprite> s = CCSprite::spriteWithTexture(gTexture.get());
      s->setPosition(positionOf(i, 0));
      scene_->addChild(s.get());
      sprites_.push_back(s.get());
    }
  }
  void frame(int f, Samples& out) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n_; ++i) sprites_[size_t(i)]->setPosition(positionOf(i, f));
    // Self-rendered sprites compute their transforms during the visit,
    // between their GL calls: only the move is timed as the engine's own.
    const double engine = since(t0);
    drawSceneFrame(scene_.get());
    out.add(since(t0), engine);
  }

 private:
  int n_;
  Ptr<CCScene> scene_;
  std::vector<CCSprite*> sprites_;  // not owned: the scene holds them
};

// (c) The baseline: the same quads written by hand into one buffer, one draw.
class BaselineContender {
 public:
  explicit BaselineContender(int n) : n_(n), wide_(unsigned(n) > CCTextureAtlas::kMaxQuadsWithShortIndices) {
    quads_.resize(size_t(n));
    std::vector<GLushort> shortIndices;
    std::vector<GLuint> longIndices;
    const ccColor4B white{255, 255, 255, 255};
    for (int i = 0; i < n; ++i) {
      const GLuint b = GLuint(i) * 4;
      for (GLuint k : {b, b + 1, b + 2, b + 3, b + 2, b + 1}) {
        if (wide_)
          longIndices.push_back(k);
        else
          shortIndices.push_back(GLushort(k));
      }
      ccV3F_C4B_T2F_Quad& q = quads_[size_t(i)];
      q.bl = {vertex3(0, 0, 0), white, tex2(0, 1)};
      q.br = {vertex3(0, 0, 0), white, tex2(1, 1)};
      q.tl = {vertex3(0, 0, 0), white, tex2(0, 0)};
      q.tr = {vertex3(0, 0, 0), white, tex2(1, 0)};
    }
    glGenBuffers(2, buffers_);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads_.size() * sizeof(quads_[0])), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    if (wide_)
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(longIndices.size() * 4), longIndices.data(), GL_STATIC_DRAW);
    else
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(shortIndices.size() * 2), shortIndices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    program_ = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);
  }
  ~BaselineContender() { glDeleteBuffers(2, buffers_); }

  void frame(int f, Samples& out) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n_; ++i) {
      const CGPoint p = positionOf(i, f);
      const float x1 = p.x - kSide / 2, y1 = p.y - kSide / 2, x2 = x1 + kSide, y2 = y1 + kSide;
      ccV3F_C4B_T2F_Quad& q = quads_[size_t(i)];
      q.bl.vertices = vertex3(x1, y1, 0);
      q.br.vertices = vertex3(x2, y1, 0);
      q.tl.vertices = vertex3(x1, y2, 0);
      q.tr.vertices = vertex3(x2, y2, 0);
    }
    const double engine = since(t0);
    glClear(GL_COLOR_BUFFER_BIT);
    program_->use();
    program_->setUniformsForBuiltins();
    glStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glStateBindTexture2D(gTexture->name());
    glStateEnableVertexAttribs(kCCAttribFlagPosColorTex);
    glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(quads_.size() * sizeof(quads_[0])), quads_.data());
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(0));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(12));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(16));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    glDrawElements(GL_TRIANGLES, n_ * 6, wide_ ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    gSurface->present();
    glFinish();
    out.add(since(t0), engine);
  }

 private:
  int n_;
  bool wide_;
  std::vector<ccV3F_C4B_T2F_Quad> quads_;
  GLuint buffers_[2] = {0, 0};
  CCGLProgram* program_ = nullptr;  // not owned: the shader cache's
};

// One round = one frame of each contender, in turn, so that a busy moment of
// the machine falls on all three alike; medians over the rounds.
void BM_Sprites(benchmark::State& state) {
  const int n = int(state.range(0));
  platform::AutoreleasePool pool;
  BatchContender a(n);
  SeparateContender b(n);
  BaselineContender c(n);
  Samples sa, sb, sc;
  int f = 0;
  for (auto _ : state) {
    ++f;
    a.frame(f, sa);
    b.frame(f, sb);
    c.frame(f, sc);
  }
  Measured& ma = gResults[{'a', n}];
  Measured& mb = gResults[{'b', n}];
  Measured& mc = gResults[{'c', n}];
  ma = {Samples::median(sa.frame) * 1e3, Samples::median(sa.engine) * 1e9 / n};
  mb = {Samples::median(sb.frame) * 1e3, Samples::median(sb.engine) * 1e9 / n};
  mc = {Samples::median(sc.frame) * 1e3, Samples::median(sc.engine) * 1e9 / n};
  state.counters["a_ms"] = ma.frameMs;
  state.counters["b_ms"] = mb.frameMs;
  state.counters["c_ms"] = mc.frameMs;
  state.counters["a/c"] = ma.frameMs / mc.frameMs;
  state.counters["b/c"] = mb.frameMs / mc.frameMs;
  state.counters["a_engine_ns"] = ma.engineNsPerSprite;
}

// (a) without drawing: the same move and quad pass with warm caches, to tell
// the engine's arithmetic from the cache misses a frame's GL work causes.
void BM_BatchEngineOnly(benchmark::State& state) {
  const int n = int(state.range(0));
  platform::AutoreleasePool pool;
  Ptr<CCSpriteBatchNode> batch = CCSpriteBatchNode::batchNodeWithTexture(gTexture.get(), unsigned(n));
  std::vector<CCSprite*> sprites;  // not owned: the batch holds them
  for (int i = 0; i < n; ++i) {
    Ptr<CCSprite> s = CCSprite::spriteWithTexture(gTexture.get());
    batch->addChild(s.get());
    sprites.push_back(s.get());
  }
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (int i = 0; i < n; ++i) sprites[size_t(i)]->setPosition(positionOf(i, frame));
    for (CCSprite* s : sprites) s->updateTransform();
  }
  state.counters["engine_ns_per_sprite"] =
      benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void printSummary() {
  std::printf("\nMedians over interleaved rounds (a batch, b separate sprites, c hand-written baseline):\n");
  std::printf("%8s | %28s | %30s | %14s\n", "sprites", "ms per frame (a / b / c)", "engine ns per sprite (a/b/c)",
              "a/c    b/c");
  for (int n : {1000, 10000, 50000}) {
    const Measured a = gResults[{'a', n}], b = gResults[{'b', n}], c = gResults[{'c', n}];
    std::printf("%8d | %8.2f / %8.2f / %7.2f | %8.1f / %8.1f / %8.1f | %5.2f  %6.2f\n", n, a.frameMs, b.frameMs,
                c.frameMs, a.engineNsPerSprite, b.engineNsPerSprite, c.engineNsPerSprite, a.frameMs / c.frameMs,
                b.frameMs / c.frameMs);
  }
  std::printf("(b)'s engine figure is the move only: its transforms run inside the visit, between GL calls.\n");
}

}  // namespace

int main(int argc, char** argv) {
  // Before the first GL context: every contender runs with the heap kept.
  platform::keepHeap();
  setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
  platform::AutoreleasePool pool;
  setUp();
  for (int n : {1000, 10000, 50000}) {
    benchmark::RegisterBenchmark("engine_only", BM_BatchEngineOnly)
        ->Arg(n)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("sprites_a_b_c", BM_Sprites)
        ->Arg(n)
        ->Iterations(n >= 50000   ? 5
                     : n >= 10000 ? 20
                                  : 60)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  printSummary();
  benchmark::Shutdown();
  CCDirector::purgeSharedDirector();
  gTexture.reset();
  gView.reset();
  gSurface.reset();
  return 0;
}
