#pragma once
// Fixtures for particle-designer files: an app package folder that the bundle
// and the file utilities read from for the life of the object, property lists
// of a small emitter, images written as PNG and the base64 and gzip wrapping
// of embedded images.

#include <zlib.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Bundle.h"
#include "platform/ImageIO.h"
#include "platform/Value.h"
#include "support/TempDir.h"

namespace testsupport {

class ParticlePackage {
 public:
  ParticlePackage() {
    folder_.write("Info.plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>");
    platform::Bundle::overrideResourcePath(folder_.path());
  }
  ~ParticlePackage() { platform::Bundle::overrideResourcePath(""); }
  ParticlePackage(const ParticlePackage&) = delete;
  ParticlePackage& operator=(const ParticlePackage&) = delete;

  std::string path(const std::string& name) const { return folder_.file(name); }
  void writeList(const std::string& name, const platform::Value& dictionary) const {
    dictionary.writeToFile(folder_.file(name));
  }
  // A w x h PNG of one colour; returns its bytes.
  std::vector<uint8_t> writeImage(const std::string& name, int w, int h, std::array<uint8_t, 4> rgba) const {
    platform::Image image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) image.rgba.insert(image.rgba.end(), rgba.begin(), rgba.end());
    platform::writePng(folder_.file(name), image);
    std::ifstream in(folder_.file(name), std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

 private:
  TempDir folder_;
};

// A gravity-mode emitter that lives long and keeps still: the values a test
// does not care about.
inline platform::Value::Dictionary particleList(const std::string& textureFileName) {
  return platform::Value::Dictionary{
      {"maxParticles", 20},
      {"particleLifespan", 10.0},
      {"duration", -1.0},
      {"startParticleSize", 8.0},
      {"finishParticleSize", 8.0},
      {"startColorRed", 1.0},
      {"startColorGreen", 1.0},
      {"startColorBlue", 1.0},
      {"startColorAlpha", 1.0},
      {"blendFuncSource", 770},
      {"blendFuncDestination", 771},
      {"emitterType", 0},
      {"textureFileName", textureFileName},
  };
}

inline std::string base64Encode(const std::vector<uint8_t>& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = (uint32_t(bytes[i]) << 16) | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                       (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
    out += alphabet[(n >> 18) & 63];
    out += alphabet[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? alphabet[n & 63] : '=';
  }
  return out;
}

inline std::vector<uint8_t> gzipBytes(const std::vector<uint8_t>& data) {
  z_stream s{};
  deflateInit2(&s, Z_BEST_SPEED, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> out(deflateBound(&s, data.size()) + 32);
  s.next_in = const_cast<Bytef*>(data.data());
  s.avail_in = static_cast<uInt>(data.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

}  // namespace testsupport
