// What the readers of outside input cost at the edges of their budgets: the
// largest inputs inside the download caps that each reader reads or refuses.
// Each benchmark reports the growth of the process's peak resident memory
// ("peak_MiB", over what it was before the first run) beside the time.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVIN_BENCH=ON
//   cmake --build build/release --target input_budget_bench
//   taskset -c 0 build/release/bench/input_budget_bench --benchmark_filter=<name>
//
// Run one benchmark a process (the filter) so that the peak belongs to it.
#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Value.h"

namespace {

double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

const double kStartPeak = peakMiB();

void reportPeak(benchmark::State& state) { state.counters["peak_MiB"] = peakMiB() - kStartPeak; }

std::string bigEndian(uint64_t v, int width) {
  std::string out(static_cast<size_t>(width), '\0');
  for (int i = width - 1; i >= 0; --i, v >>= 8) out[static_cast<size_t>(i)] = static_cast<char>(v & 0xFF);
  return out;
}

// A binary list of one array that names one ASCII string of `length` bytes of
// `fill` `copies` times.
std::string sharedString(size_t length, size_t copies, char fill = 'x') {
  std::string out = "bplist00";
  const uint64_t stringAt = out.size();
  out += '\x5F';
  out += "\x13" + bigEndian(length, 8);
  out += std::string(length, fill);
  const uint64_t arrayAt = out.size();
  out += '\xAF';
  out += "\x13" + bigEndian(copies, 8);
  for (size_t i = 0; i < copies; ++i) out += bigEndian(0, 2);
  const uint64_t table = out.size();
  out += bigEndian(stringAt, 4) + bigEndian(arrayAt, 4);
  out += std::string(6, '\0');
  out += '\x04';
  out += '\x02';
  out += bigEndian(2, 8) + bigEndian(1, 8) + bigEndian(table, 8);
  return out;
}

void quiet() {
  static const bool done = [] {
    platform::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)done;
}

// 65 KB naming a 32 KB string 32,768 times: 1 GB if expanded; refused.
void BM_BinarySharedStringRefused(benchmark::State& state) {
  quiet();
  const std::string file = sharedString(32768, 32768);
  for (auto _ : state) benchmark::DoNotOptimize(platform::Value::fromPlistData(file.data(), file.size()));
  reportPeak(state);
}
BENCHMARK(BM_BinarySharedStringRefused)->Unit(benchmark::kMillisecond);

// Just inside the byte budget: 480 copies of a 32 KB string of '&' (15 MiB);
// read, then written back in both forms (as XML each '&' takes five bytes).
void BM_BinarySharedStringAtTheBudget(benchmark::State& state) {
  quiet();
  const std::string file = sharedString(32768, 480, '&');
  for (auto _ : state) {
    auto value = platform::Value::fromPlistData(file.data(), file.size());
    if (!value) state.SkipWithError("refused");
    benchmark::DoNotOptimize(value->toBinary());
    benchmark::DoNotOptimize(value->toXML());
  }
  reportPeak(state);
}
BENCHMARK(BM_BinarySharedStringAtTheBudget)->Unit(benchmark::kMillisecond);

// A 1 MiB binary list (the list cap) of small distinct values: the most
// values a list can hold without sharing; read, then written back as XML.
void BM_BinaryListOfSmallValues(benchmark::State& state) {
  quiet();
  platform::Value::Array items;
  for (int i = 0; items.size() < 120000; ++i) items.push_back(platform::Value(i));
  const platform::Value::Data file = platform::Value(items).toBinary();
  state.counters["file_KiB"] = double(file.size()) / 1024;
  for (auto _ : state) {
    auto value = platform::Value::fromPlistData(file.data(), file.size());
    benchmark::DoNotOptimize(value->toXML());
  }
  reportPeak(state);
}
BENCHMARK(BM_BinaryListOfSmallValues)->Unit(benchmark::kMillisecond);

// 120,000 attributes on one element in 1.1 MB of XML: refused before libxml2.
void BM_XmlManyAttributesRefused(benchmark::State& state) {
  quiet();
  std::string xml = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict";
  for (int i = 0; i < 120000; ++i) xml += " a" + std::to_string(i) + "=\"\"";
  xml += "/></plist>";
  for (auto _ : state) benchmark::DoNotOptimize(platform::Value::fromPlistData(xml.data(), xml.size()));
  reportPeak(state);
}
BENCHMARK(BM_XmlManyAttributesRefused)->Unit(benchmark::kMillisecond);

// A 16384 x 16384 PNG header in a small file (1 GiB of pixels): refused
// before any pixel is decoded.
void BM_PngOverThePixelBudgetRefused(benchmark::State& state) {
  quiet();
  std::vector<uint8_t> pixels(8 * 8 * 4, 7);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = 8;
  png.height = 8;
  png.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr);
  std::vector<uint8_t> bytes(size);
  png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
  for (int i = 0; i < 4; ++i) bytes[16 + i] = bytes[20 + i] = uint8_t(16384 >> (24 - 8 * i));
  const uint32_t crc = png_uint_32(crc32(0, bytes.data() + 12, 17));
  for (int i = 0; i < 4; ++i) bytes[29 + i] = uint8_t(crc >> (24 - 8 * i));
  for (auto _ : state) benchmark::DoNotOptimize(platform::CGImage::imageWithData(bytes.data(), bytes.size(), "big"));
  reportPeak(state);
}
BENCHMARK(BM_PngOverThePixelBudgetRefused)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
