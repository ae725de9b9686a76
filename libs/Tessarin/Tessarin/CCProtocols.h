#pragma once
// The interfaces of coloured, blended and textured nodes. Tint and fade
// actions, menus and labels call these directly on the nodes that implement
// them; nothing checks conformance at run time.

#include <cstdint>

#include "ccTypes.h"

class CCTexture2D;

// A node with a colour and an opacity.
class CCRGBAProtocol {
 public:
  virtual ~CCRGBAProtocol() = default;
  virtual void setColor(ccColor3B color) = 0;
  virtual ccColor3B color() const = 0;
  // 0 transparent, 255 opaque.
  virtual uint8_t opacity() const = 0;
  virtual void setOpacity(uint8_t opacity) = 0;
  // Whether the colour written to the vertices is premultiplied by the opacity.
  virtual void setOpacityModifyRGB(bool modify) { (void)modify; }
  virtual bool doesOpacityModifyRGB() const { return false; }
};

// A node that blends with a pair of GL blend factors.
class CCBlendProtocol {
 public:
  virtual ~CCBlendProtocol() = default;
  virtual void setBlendFunc(ccBlendFunc blendFunc) = 0;
  virtual ccBlendFunc blendFunc() const = 0;
};

// A node drawn with one texture.
class CCTextureProtocol : public CCBlendProtocol {
 public:
  virtual CCTexture2D* texture() const = 0;
  virtual void setTexture(CCTexture2D* texture) = 0;
};
