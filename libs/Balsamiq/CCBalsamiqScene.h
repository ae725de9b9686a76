#pragma once
// CCBalsamiqScene: the scene of screens whose layouts place platform views
// (text fields, web views) over the GL view. Those views are not part of the
// scene graph; the scene remembers the screen-kit layers inside the nodes
// added to it and, whenever its position changes (a sliding transition moves
// it every frame), moves their views by the same amount, so they travel with
// the drawn content.
//
// Layers are looked for only when a node is added to the scene, in its
// children and grandchildren (not in the added node itself, and not inside a
// screen-kit layer). Found layers are held until the scene goes.

#include <vector>

#include "CCScene.h"

class CCBalsamiqLayer;

class CCBalsamiqScene : public CCScene {
 public:
  OBJECT_DECLARE_CLASS(CCBalsamiqScene)

  static platform::Ptr<CCBalsamiqScene> node();

  bool init() override;

  // Looks for screen-kit layers below the node, then adds it.
  using CCScene::addChild;
  void addChild(CCNode* child, int z, int tag) override;
  // Appends the screen-kit layers found below `node`, `searchDepth` levels
  // deep; a layer is not searched further.
  void searchBalsamiqLayer(CCNode* node, int searchDepth);
  // Moves the found layers' platform views by the change of position (as the
  // scene is scaled), then moves the scene.
  void setPosition(CGPoint position) override;

  const std::vector<platform::Ptr<CCBalsamiqLayer>>& balsamiqLayerArray() const { return balsamiqLayerArray_; }
  int layerSearchDepth() const { return layerSearchDepth_; }

 protected:
  ~CCBalsamiqScene() override = default;

 private:
  std::vector<platform::Ptr<CCBalsamiqLayer>> balsamiqLayerArray_;
  int layerSearchDepth_ = 2;
};
