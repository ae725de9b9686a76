/*
 * Implements four layer kinds: a base layer that turns touch and accelerometer delivery on and off
 * as it enters and leaves a running scene, a one-colour quad drawn as a four-vertex triangle
 * strip, a gradient that interpolates the same four corner colours along a vector, and a
 * multiplexer that keeps one of several held layers as its child. Enable flags changed while the
 * layer is not running are only stored, and onEnter, onEnterTransitionDidFinish and onExit act on
 * them later. In the colour layers, every colour, opacity, vector or interpolation setter ends in
 * the virtual updateColor. setContentSize rewrites the corner vertices that draw hands to GL.
 */
#include "CCLayer.h"

#include <GLES2/gl2.h>

#include <cmath>

#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CGPointExtension.h"
#include "ccGLStateCache.h"
#include "ccMacros.h"

// --- CCLayer

OBJECT_DEFINE_CLASS(CCLayer, CCNode)

platform::Ptr<CCLayer> CCLayer::node() { return create<CCLayer>(); }

bool CCLayer::init() {
  if (!CCNode::init()) return false;
  setContentSize(CCDirector::sharedDirector()->winSize());
  setAnchorPoint(ccp(0.5f, 0.5f));
  setIgnoreAnchorPointForPosition(true);
  isTouchEnabled_ = false;
  isAccelerometerEnabled_ = false;
  return true;
}

CCTouchDispatcher* CCLayer::touchDispatcher() { return CCDirector::sharedDirector()->touchDispatcher(); }

void CCLayer::registerWithTouchDispatcher() {
  if (CCTouchDispatcher* dispatcher = touchDispatcher()) dispatcher->addStandardDelegate(this, 0);
}

void CCLayer::setIsTouchEnabled(bool enabled) {
  // Returning on an unchanged value means a running layer is not registered twice, and is not
  // removed when it was never added.
  if (isTouchEnabled_ == enabled) return;
  isTouchEnabled_ = enabled;
  // While not running, only the flag changes; onEnter and onExit register and remove according to
  // it.
  if (!isRunning_) return;
  if (enabled) {
    registerWithTouchDispatcher();
  } else if (CCTouchDispatcher* dispatcher = touchDispatcher()) {
    dispatcher->removeDelegate(this);
  }
}

void CCLayer::setIsAccelerometerEnabled(bool enabled) {
  if (isAccelerometerEnabled_ == enabled) return;
  isAccelerometerEnabled_ = enabled;
  if (!isRunning_) return;
  platform::Accelerometer::sharedAccelerometer()->setDelegate(enabled ? this : nullptr);
}

void CCLayer::onEnter() {
  // Registered before the children enter, so a layer is asked before the
  // layers it holds among equal priorities.
  if (isTouchEnabled_) registerWithTouchDispatcher();
  // Runs after registration, so the children's own onEnter calls register them later than this
  // layer.
  CCNode::onEnter();
}

void CCLayer::onEnterTransitionDidFinish() {
  // Accelerometer samples start only once the transition into the scene has finished, later than
  // touches, which start in onEnter.
  if (isAccelerometerEnabled_) platform::Accelerometer::sharedAccelerometer()->setDelegate(this);
  CCNode::onEnterTransitionDidFinish();
}

void CCLayer::onExit() {
  if (isTouchEnabled_) {
    if (CCTouchDispatcher* dispatcher = touchDispatcher()) dispatcher->removeDelegate(this);
  }
  // Only a layer whose flag is on clears the accelerometer delegate, so a layer with it off leaves
  // the delegate alone when it exits.
  if (isAccelerometerEnabled_) platform::Accelerometer::sharedAccelerometer()->setDelegate(nullptr);
  CCNode::onExit();
}

bool CCLayer::ccTouchBegan(platform::Touch*, const platform::TouchEvent&) {
  CCAssert(false, "Layer#ccTouchBegan override me");
  return true;
}

// --- CCLayerColor

OBJECT_DEFINE_CLASS(CCLayerColor, CCLayer)

platform::Ptr<CCLayerColor> CCLayerColor::node() { return create<CCLayerColor>(); }

// Gives null when initialisation fails.
platform::Ptr<CCLayerColor> CCLayerColor::layerWithColor(ccColor4B color, float width, float height) {
  auto layer = platform::makeObject<CCLayerColor>();
  if (!layer->initWithColor(color, width, height)) return nullptr;
  return layer;
}

platform::Ptr<CCLayerColor> CCLayerColor::layerWithColor(ccColor4B color) {
  auto layer = platform::makeObject<CCLayerColor>();
  if (!layer->initWithColor(color)) return nullptr;
  return layer;
}

// Transparent black at the window's size.
bool CCLayerColor::init() { return initWithColor(ccc4(0, 0, 0, 0)); }

bool CCLayerColor::initWithColor(ccColor4B color) {
  const CGSize size = CCDirector::sharedDirector()->winSize();
  return CCLayerColor::initWithColor(color, size.width, size.height);
}

bool CCLayerColor::initWithColor(ccColor4B color, float width, float height) {
  if (!CCLayer::init()) return false;
  // Source colours are added unscaled and the destination is scaled by one minus the source alpha.
  blendFunc_ = ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  color_ = ccc3(color.r, color.g, color.b);
  opacity_ = color.a;
  // Zeroing must come before setContentSize below, which writes only x of corner 1, y of corner 2
  // and all of corner 3. Corner 0 and the other coordinates stay 0, so a 100×50 size gives (0,0),
  // (100,0), (0,50), (100,50).
  for (ccVertex2F& corner : squareVertices_) corner = vertex2(0, 0);
  // Virtual: on a gradient this runs the gradient's updateColor, whose end colour, opacities and
  // vector its initWithColor has already stored.
  updateColor();
  setContentSize(CGSizeMake(width, height));
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
  return true;
}

void CCLayerColor::setColor(ccColor3B color) {
  color_ = color;
  updateColor();
}

void CCLayerColor::setOpacity(uint8_t opacity) {
  opacity_ = opacity;
  updateColor();
}

void CCLayerColor::setContentSize(CGSize size) {
  squareVertices_[1].x = size.width;
  squareVertices_[2].y = size.height;
  squareVertices_[3] = vertex2(size.width, size.height);
  CCLayer::setContentSize(size);
}

void CCLayerColor::changeWidth(float width, float height) { setContentSize(CGSizeMake(width, height)); }

void CCLayerColor::changeWidth(float width) { setContentSize(CGSizeMake(width, contentSize_.height)); }

void CCLayerColor::changeHeight(float height) { setContentSize(CGSizeMake(contentSize_.width, height)); }

void CCLayerColor::updateColor() {
  // Not premultiplied: the layer blends with (ONE, ONE_MINUS_SRC_ALPHA) unless
  // told otherwise, exactly as it always has.
  const ccColor4F corner{color_.r / 255.0f, color_.g / 255.0f, color_.b / 255.0f, opacity_ / 255.0f};
  // Every corner gets the same colour, so the quad is flat.
  for (ccColor4F& c : squareColors_) c = corner;
}

void CCLayerColor::draw() {
  glStateEnableServerState(glServerState_);
  CCAssert(shaderProgram_ != nullptr, platform::format("No shader program set for node: %s", description().c_str()));
  shaderProgram_->use();
  shaderProgram_->setUniformsForBuiltins();

  glStateEnableVertexAttribs(kCCAttribFlagPosition | kCCAttribFlagColor);
  // Stride 0 means tightly packed: two floats per corner here and four per colour below, read
  // straight from the member arrays.
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, squareVertices_);
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, squareColors_);
  glStateBlendFunc(blendFunc_.src, blendFunc_.dst);
  // Four strip vertices in the corner order bottom-left, bottom-right, top-left, top-right make
  // two triangles that cover the rectangle.
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++ccDrawCallCount;
}

// --- CCLayerGradient

OBJECT_DEFINE_CLASS(CCLayerGradient, CCLayerColor)

platform::Ptr<CCLayerGradient> CCLayerGradient::node() { return create<CCLayerGradient>(); }

platform::Ptr<CCLayerGradient> CCLayerGradient::layerWithColor(ccColor4B start, ccColor4B end) {
  return layerWithColor(start, end, ccp(0, -1));
}

platform::Ptr<CCLayerGradient> CCLayerGradient::layerWithColor(ccColor4B start, ccColor4B end, CGPoint vector) {
  auto layer = platform::makeObject<CCLayerGradient>();
  if (!layer->initWithColor(start, end, vector)) return nullptr;
  return layer;
}

bool CCLayerGradient::init() { return initWithColor(ccc4(0, 0, 0, 255), ccc4(0, 0, 0, 255)); }

bool CCLayerGradient::initWithColor(ccColor4B start, ccColor4B end) { return initWithColor(start, end, ccp(0, -1)); }

bool CCLayerGradient::initWithColor(ccColor4B start, ccColor4B end, CGPoint vector) {
  endColor_ = ccc3(end.r, end.g, end.b);
  endOpacity_ = end.a;
  startOpacity_ = start.a;
  vector_ = vector;
  // The start alpha lives in startOpacity_; the layer's own opacity scales both ends.
  start.a = 255;
  compressedInterpolation_ = true;
  // Stores alpha 255 as opacity_ at the window's size. The gradient fields are set above first,
  // because the virtual updateColor runs inside this call.
  return CCLayerColor::initWithColor(start);
}

void CCLayerGradient::setEndColor(ccColor3B color) {
  endColor_ = color;
  updateColor();
}

void CCLayerGradient::setStartOpacity(uint8_t opacity) {
  startOpacity_ = opacity;
  updateColor();
}

void CCLayerGradient::setEndOpacity(uint8_t opacity) {
  endOpacity_ = opacity;
  updateColor();
}

void CCLayerGradient::setVector(CGPoint vector) {
  vector_ = vector;
  updateColor();
}

void CCLayerGradient::setCompressedInterpolation(bool compressed) {
  compressedInterpolation_ = compressed;
  updateColor();
}

void CCLayerGradient::updateColor() {
  CCLayerColor::updateColor();

  // A zero vector leaves the flat start colour that the base call just wrote.
  const float h = ccpLength(vector_);
  if (h == 0) return;

  const float c = std::sqrt(2.0f);
  CGPoint u = ccp(vector_.x / h, vector_.y / h);
  if (compressedInterpolation_) {
    // Rescales u so that |u.x| + |u.y| equals √2. For (0,-1), u becomes (0,-1.414). A diagonal
    // unit vector such as (0.707,0.707) is unchanged.
    const float h2 = 1 / (std::fabs(u.x) + std::fabs(u.y));
    u = ccpMult(u, h2 * c);
  }

  const float opacityf = opacity_ / 255.0f;
  // Both ends' alphas are scaled by the layer opacity; start opacity 255 with opacity 128 gives
  // S.a ≈ 0.502.
  const ccColor4F S{color_.r / 255.0f, color_.g / 255.0f, color_.b / 255.0f, startOpacity_ * opacityf / 255.0f};
  const ccColor4F E{endColor_.r / 255.0f, endColor_.g / 255.0f, endColor_.b / 255.0f, endOpacity_ * opacityf / 255.0f};

  // Corner signs in triangle-strip order: bottom-left, bottom-right, top-left, top-right.
  static const float signs[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    // t is 1 at the start colour and 0 at the end colour. With compressed u = (0,-1.414), top-left
    // (-1,1) gives t = (1.414 + 1.414)/2.828 = 1 and bottom-left gives 0. Uncompressed (0,-1)
    // gives only 0.854 and 0.146, so no corner reaches a pure colour.
    const float t = (c - signs[i][0] * u.x - signs[i][1] * u.y) / (2.0f * c);
    squareColors_[i] =
        ccColor4F{E.r + (S.r - E.r) * t, E.g + (S.g - E.g) * t, E.b + (S.b - E.b) * t, E.a + (S.a - E.a) * t};
  }
}

// --- CCLayerMultiplex

OBJECT_DEFINE_CLASS(CCLayerMultiplex, CCLayer)

platform::Ptr<CCLayerMultiplex> CCLayerMultiplex::layerWithLayers(std::initializer_list<CCLayer*> layers) {
  std::vector<CCLayer*> list;
  for (CCLayer* layer : layers) {
    // Entries after the first null are dropped, even non-null ones.
    if (!layer) break;
    list.push_back(layer);
  }
  auto multiplex = platform::makeObject<CCLayerMultiplex>();
  if (!multiplex->initWithLayers(list)) return nullptr;
  return multiplex;
}

bool CCLayerMultiplex::initWithLayers(const std::vector<CCLayer*>& layers) {
  CCAssert(!layers.empty() && layers.front() != nullptr, "MultiplexLayer needs a first layer");
  if (!CCLayer::init()) return false;
  layers_.clear();
  // Only a capacity; any number of layers is kept.
  layers_.reserve(5);
  for (CCLayer* layer : layers) {
    if (!layer) break;
    // The Ptr holds each layer whether or not it is currently the child.
    layers_.emplace_back(layer);
  }
  enabledLayer_ = 0;
  // Only the first layer becomes a child; the rest wait in layers_.
  addChild(layers_[enabledLayer_].get());
  return true;
}

void CCLayerMultiplex::switchTo(unsigned n) {
  CCAssert(n < layers_.size(), "Invalid index in MultiplexLayer switchTo message");
  // Removed with cleanup, yet still held in layers_. When n equals the current index, the same
  // layer is removed and added back.
  removeChild(layers_[enabledLayer_].get(), true);
  enabledLayer_ = n;
  addChild(layers_[n].get());
}

void CCLayerMultiplex::switchToAndReleaseMe(unsigned n) {
  CCAssert(n < layers_.size(), "Invalid index in MultiplexLayer switchTo message");
  removeChild(layers_[enabledLayer_].get(), true);
  // Drops this object's hold on the slot; the slot then holds null.
  layers_[enabledLayer_].reset();
  enabledLayer_ = n;
  addChild(layers_[n].get());
}
