#pragma once
// For the tools that watch a running game: the first node of class T in a
// subtree, depth first, the root included; null when there is none.

#include "CCNode.h"
#include "Support/CCArray.h"

template <class T>
T* findLayer(CCNode* node) {
  if (!node) return nullptr;
  if (auto* hit = dynamic_cast<T*>(node)) return hit;
  if (!node->children()) return nullptr;
  for (platform::Object* child : *node->children()) {
    if (T* hit = findLayer<T>(dynamic_cast<CCNode*>(child))) return hit;
  }
  return nullptr;
}
