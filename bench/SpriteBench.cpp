// Sprites on llvmpipe: N sprites sharing one texture, each moved every frame,
// drawn (a) through one CCSpriteBatchNode, (b) as separate sprites, and (c) by
// a hand-written baseline that writes the same quads into one buffer and
// draws them with one call. All run in one process, on one headless 640 x 960
// surface, with the heap kept (platform::keepHeap), so their ratios hold on a
// noisy machine. A frame is clear, draw, present (which finishes the GL work).
//
// Printed per N: time per frame, the engine's own CPU time per sprite (moving
// the sprites and computing their quads, without the GL call), and the ratios
// of (a) and (b) to (c).
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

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
#include "ccGLStateCache.h"
#include "platform/AutoreleasePool.h"
#include "platform/Memory.h"
#include "platform/TaskQueue.h"
#include "platform/headless/HeadlessSurface.h"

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
  platform::SurfaceConfig config;
  config.widthPoints = 320;
  config.heightPoints = 480;
  config.scale = 2;
  config.color = platform::ColorFormat::RGBA8;
  config.depth = platform::DepthFormat::None;
  gSurface = platform::headless::createSurface(config);
  if (!gSurface) {
    std::fprintf(stderr, "no headless GL surface\n");
    std::exit(1);
  }
  platform::mainQueue().setOwnerThread(std::this_thread::get_id());
  gDirector = static_cast<CCDirectorIOS*>(CCDirector::sharedDirector());
  gView = CCGLView::viewWithSurface(gSurface.get(), CGRectMake(0, 0, 320, 480), kEAGLColorFormatRGBA8);
  gDirector->setView(gView.get());
  gDirector->setProjection(CCProjectionKindOrtho2D);
  gDirector->enableRetinaDisplay(true);
  gView->layoutIfNeeded();
  std::vector<uint8_t> pixels(16 * 16 * 4, 255);
  for (size_t i = 0; i < pixels.size(); i += 4) pixels[i + 1] = uint8_t(i);  // some texture detail
  gTexture = CCTexture2D::textureWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CGSizeMake(16, 16));
}

void showScene(CCScene* scene) {
  if (gDirector->runningScene())
    gDirector->replaceScene(scene);
  else
    gDirector->runWithScene(scene);
  gDirector->drawScene();
}

int iterationsFor(char kind, int n) {
  if (kind == 'b') return n >= 50000 ? 3 : n >= 10000 ? 10 : 40;
  return n >= 50000 ? 20 : n >= 10000 ? 40 : 100;
}

void record(char kind, int n, double frameSeconds, double engineSeconds, int frames) {
  Measured& m = gResults[{kind, n}];
  m.frameMs = frameSeconds * 1e3 / frames;
  m.engineNsPerSprite = engineSeconds * 1e9 / (double(frames) * n);
}

// (a) One batch node.
void BM_Batch(benchmark::State& state) {
  const int n = int(state.range(0));
  platform::AutoreleasePool pool;
  Ptr<CCScene> scene = CCScene::node();
  Ptr<CCSpriteBatchNode> batch = CCSpriteBatchNode::batchNodeWithTexture(gTexture.get(), unsigned(n));
  scene->addChild(batch.get());
  std::vector<CCSprite*> sprites;  // not owned: the batch holds them
  for (int i = 0; i < n; ++i) {
    Ptr<CCSprite> s = CCSprite::spriteWithTexture(gTexture.get());
    s->setPosition(positionOf(i, 0));
    batch->addChild(s.get());
    sprites.push_back(s.get());
  }
  showScene(scene.get());
  int frame = 0;
  double engine = 0, total = 0;
  for (auto _ : state) {
    ++frame;
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) sprites[size_t(i)]->setPosition(positionOf(i, frame));
    // The batch's draw runs this same pass; run here, it is timed alone and the
    // draw finds every quad clean.
    for (CCSprite* s : sprites) s->updateTransform();
    const auto t1 = Clock::now();
    gDirector->drawScene();
    const auto t2 = Clock::now();
    engine += std::chrono::duration<double>(t1 - t0).count();
    total += std::chrono::duration<double>(t2 - t0).count();
  }
  record('a', n, total, engine, frame);
  state.counters["engine_ns_per_sprite"] = gResults[{'a', n}].engineNsPerSprite;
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

// (b) Separate sprites, one draw call each.
void BM_Separate(benchmark::State& state) {
  const int n = int(state.range(0));
  platform::AutoreleasePool pool;
  Ptr<CCScene> scene = CCScene::node();
  std::vector<CCSprite*> sprites;  // not owned: the scene holds them
  for (int i = 0; i < n; ++i) {
    Ptr<CCSprite> s = CCSprite::spriteWithTexture(gTexture.get());
    s->setPosition(positionOf(i, 0));
    scene->addChild(s.get());
    sprites.push_back(s.get());
  }
  showScene(scene.get());
  int frame = 0;
  double engine = 0, total = 0;
  for (auto _ : state) {
    ++frame;
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) sprites[size_t(i)]->setPosition(positionOf(i, frame));
    // The transforms of self-rendered sprites are computed during the visit,
    // between their GL calls: only the move is timed as the engine's own.
    const auto t1 = Clock::now();
    gDirector->drawScene();
    const auto t2 = Clock::now();
    engine += std::chrono::duration<double>(t1 - t0).count();
    total += std::chrono::duration<double>(t2 - t0).count();
  }
  record('b', n, total, engine, frame);
  state.counters["engine_ns_per_sprite"] = gResults[{'b', n}].engineNsPerSprite;
}

// (c) The baseline: the same quads written by hand into one buffer, one draw.
void BM_Baseline(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool wide = unsigned(n) > CCTextureAtlas::kMaxQuadsWithShortIndices;
  std::vector<ccV3F_C4B_T2F_Quad> quads(static_cast<size_t>(n));
  std::vector<GLushort> shortIndices;
  std::vector<GLuint> longIndices;
  for (int i = 0; i < n; ++i) {
    const GLuint b = GLuint(i) * 4;
    for (GLuint k : {b, b + 1, b + 2, b + 3, b + 2, b + 1}) {
      if (wide)
        longIndices.push_back(k);
      else
        shortIndices.push_back(GLushort(k));
    }
    const ccColor4B white{255, 255, 255, 255};
    quads[size_t(i)].bl = {vertex3(0, 0, 0), white, tex2(0, 1)};
    quads[size_t(i)].br = {vertex3(0, 0, 0), white, tex2(1, 1)};
    quads[size_t(i)].tl = {vertex3(0, 0, 0), white, tex2(0, 0)};
    quads[size_t(i)].tr = {vertex3(0, 0, 0), white, tex2(1, 0)};
  }
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(quads[0])), nullptr, GL_DYNAMIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  if (wide)
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(longIndices.size() * 4), longIndices.data(), GL_STATIC_DRAW);
  else
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(shortIndices.size() * 2), shortIndices.data(), GL_STATIC_DRAW);
  CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor);

  int frame = 0;
  double engine = 0, total = 0;
  for (auto _ : state) {
    ++frame;
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
      const CGPoint p = positionOf(i, frame);
      const float x1 = p.x - kSide / 2, y1 = p.y - kSide / 2, x2 = x1 + kSide, y2 = y1 + kSide;
      ccV3F_C4B_T2F_Quad& q = quads[size_t(i)];
      q.bl.vertices = vertex3(x1, y1, 0);
      q.br.vertices = vertex3(x2, y1, 0);
      q.tl.vertices = vertex3(x1, y2, 0);
      q.tr.vertices = vertex3(x2, y2, 0);
    }
    const auto t1 = Clock::now();
    glClear(GL_COLOR_BUFFER_BIT);
    program->use();
    program->setUniformsForBuiltins();
    glStateBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glStateBindTexture2D(gTexture->name());
    glStateEnableVertexAttribs(kCCAttribFlagPosColorTex);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(quads.size() * sizeof(quads[0])), quads.data());
    glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(0));
    glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<void*>(12));
    glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(16));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glDrawElements(GL_TRIANGLES, n * 6, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    gSurface->present();
    const auto t2 = Clock::now();
    engine += std::chrono::duration<double>(t1 - t0).count();
    total += std::chrono::duration<double>(t2 - t0).count();
  }
  glDeleteBuffers(2, buffers);
  record('c', n, total, engine, frame);
  state.counters["engine_ns_per_sprite"] = gResults[{'c', n}].engineNsPerSprite;
}

void printSummary() {
  std::printf("\n%8s | %28s | %30s | %14s\n", "sprites", "ms per frame (a / b / c)", "engine ns per sprite (a/b/c)",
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
    benchmark::RegisterBenchmark("a_engine_only", BM_BatchEngineOnly)
        ->Arg(n)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("a_batch", BM_Batch)
        ->Arg(n)
        ->Iterations(iterationsFor('a', n))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("b_separate", BM_Separate)
        ->Arg(n)
        ->Iterations(iterationsFor('b', n))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("c_baseline", BM_Baseline)
        ->Arg(n)
        ->Iterations(iterationsFor('c', n))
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
