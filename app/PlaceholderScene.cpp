/*
 * Draws the placeholder scene. ColorRectNode fills its content size with one colour through the
 * position-colour shader. PlaceholderScene stacks a full-size background under a small mark. The
 * scene takes targeted touches only between onEnter and onExit. A touch that begins moves the
 * background to the next palette colour and shows the mark at the finger; moving drags the mark,
 * and ending or cancelling hides it.
 */
#include "PlaceholderScene.h"

#include <GLES2/gl2.h>

#include <iterator>

#include "CCDirector.h"
#include "CCGLProgram.h"
#include "CCShaderCache.h"
#include "Platforms/CCDirectorIOS.h"
#include "Platforms/CCTouchDispatcher.h"
#include "ccGLStateCache.h"

OBJECT_DEFINE_CLASS(ColorRectNode, CCNode)
OBJECT_DEFINE_CLASS(PlaceholderScene, CCScene)

platform::Ptr<ColorRectNode> ColorRectNode::rect(CGSize size, ccColor4F color) {
  // Null when creation or init fails, so a caller checks the result, as PlaceholderScene::init
  // does.
  platform::Ptr<ColorRectNode> node = create<ColorRectNode>();
  if (!node) return nullptr;
  node->setContentSize(size);
  node->setColor(color);
  return node;
}

bool ColorRectNode::init() {
  if (!CCNode::init()) return false;
  // init fails when the cache has no program under the key, so draw never runs without a shader.
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionColor));
  return shaderProgram() != nullptr;
}

void ColorRectNode::draw() {
  const CGSize s = contentSize();
  // The four corners in triangle-strip order (bottom-left, bottom-right, top-left, top-right) make
  // two triangles covering the rectangle. These client arrays on the stack are read during
  // glDrawArrays.
  const GLfloat vertices[] = {0, 0, s.width, 0, 0, s.height, s.width, s.height};
  GLfloat colors[16];
  // The same RGBA for each of the 4 vertices, 16 floats in all.
  for (int i = 0; i < 4; ++i) {
    colors[i * 4 + 0] = color_.r;
    colors[i * 4 + 1] = color_.g;
    colors[i * 4 + 2] = color_.b;
    colors[i * 4 + 3] = color_.a;
  }
  shaderProgram()->use();
  shaderProgram()->setUniformsForBuiltins();
  glStateEnableVertexAttribs(kCCAttribFlagPosition | kCCAttribFlagColor);
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, 0, vertices);
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_FLOAT, GL_FALSE, 0, colors);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  ++ccDrawCallCount;
}

platform::Ptr<PlaceholderScene> PlaceholderScene::scene() { return create<PlaceholderScene>(); }

bool PlaceholderScene::init() {
  if (!CCScene::init()) return false;
  // The background takes the scene's content size as it is at init, at z -1 below the mark at 1.
  background_ = ColorRectNode::rect(contentSize(), kPalette[0]);
  mark_ = ColorRectNode::rect(CGSizeMake(kMarkSize, kMarkSize), ccColor4F{1, 1, 1, 1});
  if (!background_ || !mark_) return false;
  mark_->setAnchorPoint(CGPointMake(0.5f, 0.5f));
  mark_->setVisible(false);
  addChild(background_.get(), -1);
  addChild(mark_.get(), 1);
  return true;
}

void PlaceholderScene::onEnter() {
  CCScene::onEnter();
  // Priority 0, with swallowing on. ccTouchBegan claims every touch, so the other targeted
  // delegates do not receive these touches.
  CCDirector::sharedDirector()->touchDispatcher()->addTargetedDelegate(this, 0, true);
}

void PlaceholderScene::onExit() {
  // Unregistered before the base onExit, the reverse of onEnter's order.
  CCDirector::sharedDirector()->touchDispatcher()->removeDelegate(this);
  CCScene::onExit();
}

bool PlaceholderScene::ccTouchBegan(platform::Touch* touch, const platform::TouchEvent&) {
  // The index wraps over the 3 palette colours: 0, 1, 2, 0.
  colorIndex_ = (colorIndex_ + 1) % std::size(kPalette);
  background_->setColor(kPalette[colorIndex_]);
  mark_->setVisible(true);
  // The mark's anchor is its centre, so the 40-point square is centred on the touch in the scene's
  // space.
  moveMark(touch);
  return true;
}

void PlaceholderScene::ccTouchMoved(platform::Touch* touch, const platform::TouchEvent&) { moveMark(touch); }

void PlaceholderScene::ccTouchEnded(platform::Touch*, const platform::TouchEvent&) { mark_->setVisible(false); }

void PlaceholderScene::ccTouchCancelled(platform::Touch*, const platform::TouchEvent&) { mark_->setVisible(false); }

void PlaceholderScene::moveMark(platform::Touch* touch) { mark_->setPosition(convertTouchToNodeSpace(touch)); }
