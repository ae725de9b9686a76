#pragma once
// The engine's shared plain records: colours, vertices, texture coordinates,
// quads, blend functions, grid sizes, time and the texture pixel formats.
// Every record is tightly packed floats or bytes so that arrays of them can be
// handed to GL as vertex data directly.

#include <cstdint>

#include "Support/CGGeometry.h"

// A time step or duration in seconds.
typedef float ccTime;

// The tag of a node or action that has none.
enum : int { kCCNoTag = -1 };

// RGB colour, unsigned bytes.
struct _ccColor3B {
  uint8_t r = 0, g = 0, b = 0;
};
typedef _ccColor3B ccColor3B;

// RGBA colour, unsigned bytes.
struct _ccColor4B {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};
typedef _ccColor4B ccColor4B;

// RGBA colour, floats from 0 to 1.
struct _ccColor4F {
  float r = 0, g = 0, b = 0, a = 0;
};
typedef _ccColor4F ccColor4F;

inline ccColor3B ccc3(uint8_t r, uint8_t g, uint8_t b) { return ccColor3B{r, g, b}; }
inline ccColor4B ccc4(uint8_t r, uint8_t g, uint8_t b, uint8_t o) { return ccColor4B{r, g, b, o}; }
inline ccColor4F ccc4f(float r, float g, float b, float a) { return ccColor4F{r, g, b, a}; }
inline ccColor4F ccc4FFromccc3B(ccColor3B c) { return ccColor4F{c.r / 255.f, c.g / 255.f, c.b / 255.f, 1.f}; }
inline ccColor4F ccc4FFromccc4B(ccColor4B c) { return ccColor4F{c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }
inline bool ccc4FEqual(ccColor4F a, ccColor4F b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }
inline bool operator==(ccColor3B a, ccColor3B b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline bool operator==(ccColor4B a, ccColor4B b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

inline constexpr ccColor3B ccWHITE{255, 255, 255};
inline constexpr ccColor3B ccYELLOW{255, 255, 0};
inline constexpr ccColor3B ccBLUE{0, 0, 255};
inline constexpr ccColor3B ccGREEN{0, 255, 0};
inline constexpr ccColor3B ccRED{255, 0, 0};
inline constexpr ccColor3B ccMAGENTA{255, 0, 255};
inline constexpr ccColor3B ccBLACK{0, 0, 0};
inline constexpr ccColor3B ccORANGE{255, 127, 0};
inline constexpr ccColor3B ccGRAY{166, 166, 166};

// A pair of GL blend factors (GLenum values).
struct _ccBlendFunc {
  unsigned int src = 0;
  unsigned int dst = 0;
};
typedef _ccBlendFunc ccBlendFunc;

struct _ccVertex2F {
  float x = 0, y = 0;
};
typedef _ccVertex2F ccVertex2F;

struct _ccVertex3F {
  float x = 0, y = 0, z = 0;
};
typedef _ccVertex3F ccVertex3F;

struct _ccTex2F {
  float u = 0, v = 0;
};
typedef _ccTex2F ccTex2F;

inline ccVertex2F vertex2(float x, float y) { return ccVertex2F{x, y}; }
inline ccVertex3F vertex3(float x, float y, float z) { return ccVertex3F{x, y, z}; }
inline ccTex2F tex2(float u, float v) { return ccTex2F{u, v}; }

// A 2D vertex with colour and texture coordinates (draw node, progress timer).
struct _ccV2F_C4B_T2F {
  ccVertex2F vertices;
  ccColor4B colors;
  ccTex2F texCoords;
};
typedef _ccV2F_C4B_T2F ccV2F_C4B_T2F;

// One vertex of a textured quad.
struct _ccV3F_C4B_T2F {
  ccVertex3F vertices;
  ccColor4B colors;
  ccTex2F texCoords;
};
typedef _ccV3F_C4B_T2F ccV3F_C4B_T2F;

// The quad record that sprites and texture atlases share.
struct _ccV3F_C4B_T2F_Quad {
  ccV3F_C4B_T2F tl;
  ccV3F_C4B_T2F bl;
  ccV3F_C4B_T2F tr;
  ccV3F_C4B_T2F br;
};
typedef _ccV3F_C4B_T2F_Quad ccV3F_C4B_T2F_Quad;

// The texture coordinates of a quad's four corners.
struct _ccT2F_Quad {
  ccTex2F bl, br, tl, tr;
};
typedef _ccT2F_Quad ccT2F_Quad;

// The size of an effect grid, in tiles.
struct _ccGridSize {
  int x = 0, y = 0;
};
typedef _ccGridSize ccGridSize;
inline ccGridSize ccg(int x, int y) { return ccGridSize{x, y}; }

// One tile of a tiled grid: four corners.
struct _ccQuad3 {
  ccVertex3F bl, br, tl, tr;
};
typedef _ccQuad3 ccQuad3;

// Texture pixel formats, in their stored order.
enum ccPixelFormat : int {
  kCCTexture2DPixelFormat_RGBA8888 = 0,
  kCCTexture2DPixelFormat_RGB888,
  kCCTexture2DPixelFormat_RGB565,
  kCCTexture2DPixelFormat_A8,
  kCCTexture2DPixelFormat_I8,
  kCCTexture2DPixelFormat_AI88,
  kCCTexture2DPixelFormat_RGBA4444,
  kCCTexture2DPixelFormat_RGB5A1,
  kCCTexture2DPixelFormat_PVRTC4,
  kCCTexture2DPixelFormat_PVRTC2,
  kCCTexture2DPixelFormat_Default = kCCTexture2DPixelFormat_RGBA8888,
};

static_assert(sizeof(ccV3F_C4B_T2F) == 24, "vertex records are handed to GL packed");
static_assert(sizeof(ccV3F_C4B_T2F_Quad) == 96, "quad records are handed to GL packed");
static_assert(sizeof(ccV2F_C4B_T2F) == 20, "vertex records are handed to GL packed");
