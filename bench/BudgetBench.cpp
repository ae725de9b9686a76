// The cost of the largest inputs the readers of layouts, TMX maps and
// particle files accept: main-thread time and the peak of memory above what
// the process used before (resident set, GL driver included), each case built
// once in a fresh state. Run it pinned to one core with llvmpipe drawing on
// the calling thread, as the budget is stated:
//
//   taskset -c 3 env LP_NUM_THREADS=0 build/release/bench/budget_bench
//
// Every case must stay under one second and 256 MB. Run one case a process
// (--benchmark_filter): the heap is kept, so a case run after a larger one
// reuses its memory and shows a smaller peak.
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BalsamiqLayerGlobals.h"
#include "CCBalsamiqLayer.h"
#include "CCDirector.h"
#include "CCParticleSystemQuad.h"
#include "CCScene.h"
#include "CCTMXTiledMap.h"
#include "DownloadedLayouts.h"
#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCGLView.h"
#include "Support/CCArray.h"
#include "Support/kmGL.h"
#include "platform/Assert.h"
#include "platform/AutoreleasePool.h"
#include "platform/Bundle.h"
#include "platform/ImageIO.h"
#include "platform/Log.h"
#include "platform/Memory.h"
#include "platform/Paths.h"
#include "platform/TaskQueue.h"
#include "platform/Value.h"
#include "tests/tessarin/TileMapTestSupport.h"
#include "tools/HeadlessDirector.h"

using platform::Ptr;
using Clock = std::chrono::steady_clock;

namespace {

// The headless surface and view live for the whole run and are released at the end of main after
// the director is purged; gFolder is the temporary folder that holds the images, the maps'
// relative sources and the downloaded layout.
std::unique_ptr<platform::GLSurface> gSurface;
Ptr<CCGLView> gView;
std::string gFolder;

// Seconds elapsed on the steady clock since `t`, so changes to the wall clock do not skew the
// timings.
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Resident kilobytes now, or at the peak since the last reset.
long statusKB(const char* key) {
  // A line such as "VmHWM:   20480 kB" matches when it starts with `key`; atol skips the blanks
  // and stops at " kB", giving 20480. A key that is not found gives 0.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
  return 0;
}
// Writing "5" to clear_refs resets the kernel's peak resident set (VmHWM) to the current one, so
// the peak read after the work covers only that work.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs `work` once per iteration and reports its time and the peak memory
// above the resident set before it.
template <class Work>
void measure(benchmark::State& state, Work work) {
  // Only the last iteration's figures are reported; main registers each case with one iteration.
  double seconds = 0, peakMB = 0;
  for (auto _ : state) {
    platform::AutoreleasePool pool;
    // GL work queued by earlier code is finished first, so it counts neither in the resident set
    // before nor in the time.
    glFinish();
    const long before = statusKB("VmRSS:");
    resetPeak();
    const Clock::time_point start = Clock::now();
    work();
    // Finishing again makes the GL work that `work` queued part of its measured time.
    glFinish();
    seconds = since(start);
    // Example: 100000 KB resident before and a 362144 KB peak give (362144 - 100000) / 1024 = 256
    // MB, the stated budget.
    peakMB = double(statusKB("VmHWM:") - before) / 1024;
  }
  state.counters["seconds"] = seconds;
  state.counters["peak_MB"] = peakMB;
}

void setUp() {
  // Every log line is dropped, so writing it adds nothing to the measured cases.
  platform::setLogSink([](const std::string&) {});
  // The surface and view are moved into globals so they outlive setUp and the director keeps
  // drawing to them.
  tools::HeadlessDirector headless = tools::startHeadlessDirector();
  gSurface = std::move(headless.surface);
  gView = headless.view;

  // mkdtemp rewrites the X's in place, so the template must be a writable array rather than a
  // string literal.
  char folder[] = "/tmp/budget-bench-XXXXXX";
  gFolder = mkdtemp(folder);
  platform::Image tile{64, 64, std::vector<uint8_t>(64 * 64 * 4, 200)};
  platform::writePng(gFolder + "/tiles.png", tile);
  platform::writePng(gFolder + "/particle.png", platform::Image{32, 32, std::vector<uint8_t>(32 * 32 * 4, 255)});
}

// --- TMX maps

std::string tileset(uint32_t firstGid) {
  return "<tileset firstgid=\"" + std::to_string(firstGid) +
         "\" name=\"t\" tilewidth=\"8\" tileheight=\"8\"><image source=\"tiles.png\"/></tileset>";
}

std::string map(const std::string& body) {
  return "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"1024\" height=\"1024\" "
         "tilewidth=\"8\" tileheight=\"8\">" +
         body + "</map>";
}

void buildMap(benchmark::State& state, const std::string& xml) {
  // A refused input throws AssertionFailure; catching it still reports the time spent refusing,
  // and the message is cut to 120 characters. The map is released inside the lambda, so its
  // teardown is timed too.
  measure(state, [&] {
    try {
      Ptr<CCTMXTiledMap> m = CCTMXTiledMap::tiledMapWithXML(xml, gFolder);
    } catch (const platform::AssertionFailure& failure) {
      std::fprintf(stderr, "refused: %.120s\n", failure.what());
    }
  });
  state.counters["text_KB"] = double(xml.size()) / 1024;
}

void BM_MapFourEmptyMegaLayers(benchmark::State& state) {
  std::string layers;
  for (int i = 0; i < 4; ++i) {
    // Appended rather than "l" + std::to_string(i), which g++ 12 warns of
    // wrongly at -O2 (-Wrestrict).
    std::string name = "l";
    name += std::to_string(i);
    layers += tilemaptest::compressedLayer(name, 1024, 1024, 0);
  }
  buildMap(state, map(tileset(1) + layers));
}
void BM_MapAtTheLimitEmpty(benchmark::State& state) {
  // The integer division rounds down, so 1024 columns times this many rows never exceeds
  // kCCTMXMaxMapCells.
  buildMap(state, map(tileset(1) + tilemaptest::compressedLayer("l", 1024, int(kCCTMXMaxMapCells / 1024), 0)));
}
void BM_MapAtTheLimitFull(benchmark::State& state) {
  buildMap(state, map(tileset(1) + tilemaptest::compressedLayer("l", 1024, int(kCCTMXMaxMapCells / 1024), 1)));
}
void BM_MapManyTilesets(benchmark::State& state) {
  std::string tilesets;
  // The first gids step by 64: 1, 65, 129, up to 1 + 64 * 3999 = 255937 for the last of the 4000
  // tilesets.
  for (int i = 0; i < 4000; ++i) tilesets += tileset(1 + 64 * i);
  buildMap(state, map(tilesets + tilemaptest::compressedLayer("l", 1024, int(kCCTMXMaxMapCells / 1024), 0)));
}
// The largest text of small elements the reader takes: tile properties.
void BM_MapTextOfTileProperties(benchmark::State& state) {
  std::string body = "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"8\" tileheight=\"8\">";
  // Growth stops within 4096 bytes of kCCTMXMaxFileSize, which leaves room for the map's wrapper
  // and closing tags, so the whole text stays under the reader's limit.
  for (int i = 0; body.size() < kCCTMXMaxFileSize - 4096; ++i)
    body += "<tile id=\"" + std::to_string(i) + "\"><property name=\"a\" value=\"b\"/></tile>";
  buildMap(state, map(body + "</tileset>"));
}

// --- Particle files

platform::Value::Dictionary particleList(int64_t maxParticles) {
  // A lifespan of 1000 seconds keeps the particles added before the frame case alive through its
  // measured frame.
  return {{"maxParticles", maxParticles},
          {"particleLifespan", 1000.0},
          {"startParticleSize", 8.0},
          {"finishParticleSize", 8.0},
          {"startColorRed", 1.0},
          {"startColorAlpha", 1.0},
          {"finishColorRed", 1.0},
          {"finishColorAlpha", 1.0},
          {"sourcePositionVariancex", 150.0},
          {"sourcePositionVariancey", 200.0},
          {"duration", -1.0},
          {"textureFileName", gFolder + "/particle.png"}};
}

void BM_ParticleFileAtTheLimitLoad(benchmark::State& state) {
  // The dictionary is built outside `measure`, so only initialising and cleaning up the system is
  // timed.
  const platform::Value list(particleList(CCParticleSystem::kMaxParticlesFromFile));
  measure(state, [&] {
    auto s = platform::makeObject<CCParticleSystemQuad>();
    s->initWithDictionary(list);
    s->cleanup();
  });
}
void BM_ParticleFileAtTheLimitFrame(benchmark::State& state) {
  // The system is filled before measuring, so the timed frame updates and draws the full particle
  // count.
  auto s = platform::makeObject<CCParticleSystemQuad>();
  s->initWithDictionary(platform::Value(particleList(CCParticleSystem::kMaxParticlesFromFile)));
  s->setPosition(CGPointMake(160, 240));
  while (!s->isFull()) s->addParticle();
  measure(state, [&] {
    // One frame: clear, advance by a sixtieth of a second, draw within a pushed matrix, and
    // present.
    glClear(GL_COLOR_BUFFER_BIT);
    s->update(1.0f / 60);
    kmGLPushMatrix();
    s->visit();
    kmGLPopMatrix();
    gSurface->present();
  });
  state.counters["live"] = s->particleCount();
  s->cleanup();
}

// --- Layouts

std::string control(const std::string& type, int w, int h, const std::string& properties) {
  return "<control controlTypeID=\"com.balsamiq.mockups::" + type + "\" x=\"0\" y=\"0\" w=\"" + std::to_string(w) +
         "\" h=\"" + std::to_string(h) + "\" zOrder=\"1\"><controlProperties>" + properties +
         "</controlProperties></control>";
}

// Builds the downloaded layout of these controls.
void buildLayout(benchmark::State& state, const std::string& controls) {
  const std::string ad = gFolder + "/ad";
  std::filesystem::create_directories(ad);
  // Each layout begins with a 320 x 480 ModalScreen control before the case's own controls.
  const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><mockup><controls>" +
                           control("ModalScreen", 320, 480, "") + controls + "</controls></mockup>";
  platform::writeFileAtomically(ad + "/layout.bmml", text.data(), text.size());
  bench::indexDownloadedLayouts(gFolder, ad);
  // The parent node is made outside `measure`, so only building, showing and tearing down the
  // layer is timed.
  auto screen = platform::makeObject<CCNode>();
  unsigned built = 0;
  size_t views = 0;
  measure(state, [&] {
    Ptr<CCBalsamiqLayer> layer = CCBalsamiqLayer::layerWithBalsamiqFile("layout.bmml", screen.get(), nullptr);
    // The counts stay 0 when the layer is null or has no children.
    built = layer && layer->children() ? layer->children()->count() : 0;
    views = layer ? layer->uiViewArray().size() : 0;
    // One frame shows the platform views the layout placed.
    gView->swapBuffers();
    if (layer) {
      // onExit runs before cleanup, so the teardown of a shown layer is measured as well.
      layer->onExit();
      layer->cleanup();
    }
  });
  state.counters["nodes"] = built;
  state.counters["views"] = double(views);
  state.counters["text_KB"] = double(text.size()) / 1024;
}

void BM_LayoutOf250FullScreenLabels(benchmark::State& state) {
  std::string controls;
  for (int i = 0; i < 250; ++i) controls += control("Label", 320, 480, "<text>x</text>");
  buildLayout(state, controls);
}
void BM_LayoutLabelsOfTheLongestText(benchmark::State& state) {
  // Full-screen labels up to the pixel budget, each with the longest text.
  std::string controls;
  const std::string text(CCBalsamiqLayer::kMaxTextBytes, 'W');
  std::string words;
  // Every seventh character is a space (indices 6, 13, 20, ...), which gives runs of six W's; the
  // text is exactly kMaxTextBytes long.
  for (size_t i = 0; i < text.size(); ++i) words += (i % 7 == 6) ? ' ' : 'W';
  for (int i = 0; i < 4; ++i) controls += control("Label", 320, 480, "<text>" + words + "</text>");
  buildLayout(state, controls);
}
// The largest text of objects the reader takes.
void BM_MapTextOfObjects(benchmark::State& state) {
  std::string body = tileset(1) + "<objectgroup name=\"g\">";
  for (int i = 0; body.size() < kCCTMXMaxFileSize - 4096; ++i)
    body += "<object name=\"o" + std::to_string(i) + "\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>";
  buildMap(state, map(body + "</objectgroup>"));
}
// A tag of 40,000 attributes (libxml2 compares them pair by pair).
std::string manyAttributes() {
  std::string attributes;
  // Each attribute has a distinct name: " a0=\"1\"", " a1=\"1\"" and so on up to a39999.
  for (int i = 0; i < 40000; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
  return attributes;
}
void BM_MapOfManyAttributes(benchmark::State& state) {
  // Only the map's information is read here; no tiled map is built from it.
  measure(state,
          [&] { CCTMXMapInfo::formatWithXML(map("<tileset firstgid=\"1\"" + manyAttributes() + "/>"), gFolder); });
}
void BM_LayoutOfManyAttributes(benchmark::State& state) {
  buildLayout(state, "<control controlTypeID=\"com.balsamiq.mockups::Label\"" + manyAttributes() + "/>");
}

void BM_LayoutOfFullScreenViews(benchmark::State& state) {
  std::string controls;
  // Odd indices give Canvas and even ones TextInput, so there are 500 of each.
  for (int i = 0; i < 1000; ++i) controls += control(i % 2 ? "Canvas" : "TextInput", 320, 480, "<text>x</text>");
  buildLayout(state, controls);
}

void BM_LayoutOfFourThousandSmallLabels(benchmark::State& state) {
  std::string controls;
  for (int i = 0; i < 4000; ++i) controls += control("Label", 20, 10, "<text>x</text>");
  buildLayout(state, controls);
}

}  // namespace

int main(int argc, char** argv) {
  platform::keepHeap();
  // The last argument 0 keeps a value the caller already set.
  setenv("MESA_GLES_VERSION_OVERRIDE", "2.0", 0);
  platform::AutoreleasePool pool;
  setUp();
  const auto reg = [](const char* name, void (*fn)(benchmark::State&)) {
    // Every case runs one iteration, timed in real time and reported in milliseconds.
    benchmark::RegisterBenchmark(name, fn)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
  };
  reg("map_four_empty_1024x1024_layers", BM_MapFourEmptyMegaLayers);
  reg("map_at_the_limit_empty", BM_MapAtTheLimitEmpty);
  reg("map_at_the_limit_full", BM_MapAtTheLimitFull);
  reg("map_4000_tilesets_empty_layer", BM_MapManyTilesets);
  reg("map_text_of_tile_properties", BM_MapTextOfTileProperties);
  reg("map_text_of_objects", BM_MapTextOfObjects);
  reg("map_of_40000_attributes", BM_MapOfManyAttributes);
  reg("layout_of_40000_attributes", BM_LayoutOfManyAttributes);
  reg("particle_file_at_the_limit_load", BM_ParticleFileAtTheLimitLoad);
  reg("particle_file_at_the_limit_frame", BM_ParticleFileAtTheLimitFrame);
  reg("layout_250_full_screen_labels", BM_LayoutOf250FullScreenLabels);
  reg("layout_labels_of_the_longest_text", BM_LayoutLabelsOfTheLongestText);
  reg("layout_4000_small_labels", BM_LayoutOfFourThousandSmallLabels);
  reg("layout_1000_full_screen_views", BM_LayoutOfFullScreenViews);
  // Initialize comes after registration, so flags such as --benchmark_filter can select among the
  // registered cases.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The director is purged while the view and surface it drew to still exist; then the temporary
  // folder is removed.
  CCDirector::purgeSharedDirector();
  gView.reset();
  gSurface.reset();
  std::filesystem::remove_all(gFolder);
  return 0;
}
