/*
 * Declares structs with only static members, grouped by the class whose old names they stand in
 * for; none is ever instantiated. Factory names such as itemFromString or animationWithFrames
 * return a platform::Ptr to a new object, while the matching init names take an object the caller
 * already holds and return a bool. Where an old name took a target object and a selector string, a
 * sibling overload takes a CCMenuItem::Block instead, so callers can keep either callback style.
 */
#pragma once
// The names of the engine's earlier interface, kept alive as forwarders to
// the operations that replaced them. Each group is named after the class the
// old names belonged to, with "Deprecated" after it: class methods are static
// functions, instance methods take the receiver first. They hold no state and
// only map arguments; two of them only report that the old operation is gone.

#include <memory>
#include <string>
#include <vector>

#include "CCMenuItem.h"
#include "CCTexture2D.h"
#include "Support/CCFileUtils.h"
#include "ccTypes.h"
#include "platform/Ptr.h"

// Only forward-declared, because the signatures below use these classes through raw pointers and
// platform::Ptr handles; the included headers supply the types that appear in other ways, such as
// CCMenuItem::Block.
class CCActionManager;
class CCAnimate;
class CCAnimation;
class CCArray;
class CCDirector;
class CCFiniteTimeAction;
class CCGLView;
class CCLabelTTF;
class CCNode;
class CCRenderTexture;
class CCScheduler;
class CCSprite;
class CCSpriteBatchNode;
class CCSpriteFrame;
class CCSpriteFrameCache;
class CCTouchDispatcher;
namespace platform {
// Returned through std::shared_ptr rather than platform::Ptr, and declared inside the platform
// namespace so the name matches where it lives.
class UIImage;
}

// These three structs each hold a single parameterless accessor in place of the old shared getter,
// so callers need no object in hand to reach these engine parts.
struct CCSchedulerDeprecated {
  // The director's scheduler.
  static CCScheduler* sharedScheduler();
};

struct CCActionManagerDeprecated {
  // The director's action manager.
  static CCActionManager* sharedManager();
};

struct CCTouchDispatcherDeprecated {
  // The director's touch dispatcher.
  static CCTouchDispatcher* sharedDispatcher();
};

// The director is passed explicitly as the first argument in place of the old receiver;
// setOpenGLView and openGLView are the setter and getter for the same view.
struct CCDirectorDeprecated {
  static void setDisplayFPS(CCDirector* director, bool display);
  static void setOpenGLView(CCDirector* director, CCGLView* view);
  static CCGLView* openGLView(CCDirector* director);
};

struct CCNodeDeprecated {
  // The negation of ignoreAnchorPointForPosition.
  static void setIsRelativeAnchorPoint(CCNode* node, bool relative);
  // Read counterpart of the setter above; the node is taken as const, so this form only reads.
  static bool isRelativeAnchorPoint(const CCNode* node);
};

struct CCSpriteDeprecated {
  // A sprite of the batch node's texture, already assigned to the batch node.
  static platform::Ptr<CCSprite> spriteWithBatchNode(CCSpriteBatchNode* batchNode, CGRect rect);
  // Initializes a sprite the caller already holds from the batch node and rect and returns a bool;
  // spriteWithBatchNode is the form that creates the sprite.
  static bool initWithBatchNode(CCSprite* sprite, CCSpriteBatchNode* batchNode, CGRect rect);
  // Returns the sprite's displayed frame as a platform::Ptr handle rather than a raw pointer.
  static platform::Ptr<CCSpriteFrame> displayedFrame(CCSprite* sprite);
};

struct CCMenuItemAtlasFontDeprecated {
  using Block = CCMenuItem::Block;
  // Builds an atlas-font item from the text, the character map file, the width and height of each
  // character cell and the character the map starts at; this form has no callback.
  static platform::Ptr<CCMenuItemAtlasFont> itemFromString(const std::string& value, const std::string& charMapFile,
                                                           int itemWidth, int itemHeight, char startCharMap);
  // Same, with the callback given as a target object and the name of its selector.
  static platform::Ptr<CCMenuItemAtlasFont> itemFromString(const std::string& value, const std::string& charMapFile,
                                                           int itemWidth, int itemHeight, char startCharMap,
                                                           platform::Object* target, const std::string& selector);
  // Same, with a CCMenuItem::Block as the callback instead of a target and selector.
  static platform::Ptr<CCMenuItemAtlasFont> itemFromString(const std::string& value, const std::string& charMapFile,
                                                           int itemWidth, int itemHeight, char startCharMap,
                                                           Block block);
  // Initializes an item the caller already holds; init forms exist only for the two callback
  // styles, not for the callback-free factory.
  static bool initFromString(CCMenuItemAtlasFont* item, const std::string& value, const std::string& charMapFile,
                             int itemWidth, int itemHeight, char startCharMap, platform::Object* target,
                             const std::string& selector);
  static bool initFromString(CCMenuItemAtlasFont* item, const std::string& value, const std::string& charMapFile,
                             int itemWidth, int itemHeight, char startCharMap, Block block);
};

struct CCMenuItemFontDeprecated {
  using Block = CCMenuItem::Block;
  // Text-only item with no callback.
  static platform::Ptr<CCMenuItemFont> itemFromString(const std::string& value);
  static platform::Ptr<CCMenuItemFont> itemFromString(const std::string& value, platform::Object* target,
                                                      const std::string& selector);
  static platform::Ptr<CCMenuItemFont> itemFromString(const std::string& value, Block block);
  // As in the atlas-font group, only the two callback styles have init forms.
  static bool initFromString(CCMenuItemFont* item, const std::string& value, platform::Object* target,
                             const std::string& selector);
  static bool initFromString(CCMenuItemFont* item, const std::string& value, Block block);
};

struct CCMenuItemSpriteDeprecated {
  using Block = CCMenuItem::Block;
  // Item from a normal and a selected node, with no disabled node and no callback.
  static platform::Ptr<CCMenuItemSprite> itemFromNormalSprite(CCNode* normal, CCNode* selected);
  static platform::Ptr<CCMenuItemSprite> itemFromNormalSprite(CCNode* normal, CCNode* selected,
                                                              platform::Object* target, const std::string& selector);
  // Adds a disabled node to the target-and-selector form; the two Block overloads below come in
  // the same with-and-without-disabled shapes.
  static platform::Ptr<CCMenuItemSprite> itemFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                                              platform::Object* target, const std::string& selector);
  static platform::Ptr<CCMenuItemSprite> itemFromNormalSprite(CCNode* normal, CCNode* selected, Block block);
  static platform::Ptr<CCMenuItemSprite> itemFromNormalSprite(CCNode* normal, CCNode* selected, CCNode* disabled,
                                                              Block block);
  // Both init forms take the disabled node as well; none of them omits it.
  static bool initFromNormalSprite(CCMenuItemSprite* item, CCNode* normal, CCNode* selected, CCNode* disabled,
                                   platform::Object* target, const std::string& selector);
  static bool initFromNormalSprite(CCMenuItemSprite* item, CCNode* normal, CCNode* selected, CCNode* disabled,
                                   Block block);
};

struct CCMenuItemImageDeprecated {
  using Block = CCMenuItem::Block;
  // Takes image file names where the sprite group takes nodes; otherwise the overloads mirror
  // CCMenuItemSpriteDeprecated, including the optional disabled image.
  static platform::Ptr<CCMenuItemImage> itemFromNormalImage(const std::string& normal, const std::string& selected);
  static platform::Ptr<CCMenuItemImage> itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                            platform::Object* target, const std::string& selector);
  static platform::Ptr<CCMenuItemImage> itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                            const std::string& disabled, platform::Object* target,
                                                            const std::string& selector);
  static platform::Ptr<CCMenuItemImage> itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                            Block block);
  static platform::Ptr<CCMenuItemImage> itemFromNormalImage(const std::string& normal, const std::string& selected,
                                                            const std::string& disabled, Block block);
  // As with the sprite items, both init forms require the disabled image name.
  static bool initFromNormalImage(CCMenuItemImage* item, const std::string& normal, const std::string& selected,
                                  const std::string& disabled, platform::Object* target, const std::string& selector);
  static bool initFromNormalImage(CCMenuItemImage* item, const std::string& normal, const std::string& selected,
                                  const std::string& disabled, Block block);
};

struct CCAnimationDeprecated {
  // Builds an animation from an array of frames; the second overload also takes a delay.
  static platform::Ptr<CCAnimation> animationWithFrames(CCArray* frames);
  static platform::Ptr<CCAnimation> animationWithFrames(CCArray* frames, float delay);
  // Initialize an animation the caller already holds, in the same two shapes as the factories
  // above.
  static bool initWithFrames(CCAnimation* animation, CCArray* frames);
  static bool initWithFrames(CCAnimation* animation, CCArray* frames, float delay);
  // Appends one frame to the animation; the two following forms take the frame as an image file
  // name or as a rect of a texture instead of a sprite frame.
  static void addFrame(CCAnimation* animation, CCSpriteFrame* frame);
  static void addFrameWithFilename(CCAnimation* animation, const std::string& filename);
  static void addFrameWithTexture(CCAnimation* animation, CCTexture2D* texture, CGRect rect);
};

struct CCAnimateDeprecated {
  // A copy of the animation with the restore flag (and, in the duration
  // forms, a delay per unit of duration / its frame count) drives the
  // action; the animation handed in is not changed.
  static platform::Ptr<CCAnimate> actionWithAnimation(CCAnimation* animation, bool restoreOriginalFrame);
  // The duration form takes the duration first, ahead of the animation and the restore flag.
  static platform::Ptr<CCAnimate> actionWithDuration(float duration, CCAnimation* animation, bool restoreOriginalFrame);
  // Init counterparts of the two factories above, taking the action to initialize as their first
  // argument.
  static bool initWithAnimation(CCAnimate* action, CCAnimation* animation, bool restoreOriginalFrame);
  static bool initWithDuration(CCAnimate* action, float duration, CCAnimation* animation, bool restoreOriginalFrame);
};

struct CCSequenceDeprecated {
  // Returns one finite-time action built from the whole list; the vector is taken by const
  // reference, so the caller's list is left as it is.
  static platform::Ptr<CCFiniteTimeAction> actionsWithArray(
      const std::vector<platform::Ptr<CCFiniteTimeAction>>& actions);
};

struct CCSpawnDeprecated {
  // Same signature as the sequence form, taking the whole list as a vector of handles and
  // returning a single action.
  static platform::Ptr<CCFiniteTimeAction> actionsWithArray(
      const std::vector<platform::Ptr<CCFiniteTimeAction>>& actions);
};

struct CCRenderTextureDeprecated {
  // Saves under the given name and returns a bool; the second overload adds an int format
  // argument.
  static bool saveBuffer(CCRenderTexture* texture, const std::string& name);
  static bool saveBuffer(CCRenderTexture* texture, const std::string& name, int format);
  // Withdrawn: asserts "NOT IMPLEMENTED IN V2.0".
  static std::shared_ptr<platform::UIImage> getUIImageAsDataFromBuffer(CCRenderTexture* texture, int format);
  // Returns the image through std::shared_ptr, unlike the platform::Ptr handles used everywhere
  // else in this header.
  static std::shared_ptr<platform::UIImage> getUIImageFromBuffer(CCRenderTexture* texture);
};

struct CCFileUtilsDeprecated {
  // These take no CCFileUtils argument; each is a plain static function working from the paths and
  // strings it is given.
  static std::string fullPathFromRelativePath(const std::string& relPath);
  // Also takes a pointer to a CCFileResolution alongside the relative path.
  static std::string fullPathFromRelativePath(const std::string& relPath, CCFileResolution* resolutionType);
  // Takes only the suffix string and returns nothing.
  static void setRetinaDisplaySuffix(const std::string& suffix);
  static std::string removeSuffixFromFile(const std::string& path);
  // These three existence checks each take a path and return a bool, one per display kind in their
  // names.
  static bool iPhoneRetinaDisplayFileExistsAtPath(const std::string& path);
  static bool iPadFileExistsAtPath(const std::string& path);
  static bool iPadRetinaDisplayFileExistsAtPath(const std::string& path);
};

struct CCSpriteFrameCacheDeprecated {
  // Withdrawn: asserts "unimplemented. Use addSpriteFramesWithFile:textureFile: instead".
  static void addSpriteFramesWithDictionary(CCSpriteFrameCache* cache, const platform::Value& dictionary,
                                            const std::string& textureFile);
  // Takes a plist path and a texture file and returns a bool, unlike the withdrawn dictionary form
  // above, which returns nothing.
  static bool addSpriteFramesWithFile(CCSpriteFrameCache* cache, const std::string& plist,
                                      const std::string& textureFile);
};

// The old text forms take the dimensions before the font; the current ones
// after it.
struct CCLabelTTFDeprecated {
  // Horizontal alignment only, with no line-break mode.
  static platform::Ptr<CCLabelTTF> labelWithString(const std::string& string, CGSize dimensions,
                                                   CCLabelHAlign alignment, const std::string& fontName,
                                                   float fontSize);
  // Adds a line-break mode between the alignment and the font name.
  static platform::Ptr<CCLabelTTF> labelWithString(const std::string& string, CGSize dimensions,
                                                   CCLabelHAlign alignment, CCLabelLineBreak lineBreakMode,
                                                   const std::string& fontName, float fontSize);
  // Takes both alignments plus the line-break mode, still with the dimensions ahead of the font.
  static platform::Ptr<CCLabelTTF> labelWithString(const std::string& string, CGSize dimensions,
                                                   CCLabelHAlign hAlignment, CCLabelVAlign vAlignment,
                                                   CCLabelLineBreak lineBreakMode, const std::string& fontName,
                                                   float fontSize);
  // The vertical-alignment form without a line-break mode; its own name,
  // since both settings are ints.
  static platform::Ptr<CCLabelTTF> labelWithStringVAlign(const std::string& string, CGSize dimensions,
                                                         CCLabelHAlign hAlignment, CCLabelVAlign vAlignment,
                                                         const std::string& fontName, float fontSize);
  // Init forms exist only for the horizontal-alignment shapes, with and without a line-break mode;
  // the label to initialize comes first.
  static bool initWithString(CCLabelTTF* label, const std::string& string, CGSize dimensions, CCLabelHAlign alignment,
                             const std::string& fontName, float fontSize);
  static bool initWithString(CCLabelTTF* label, const std::string& string, CGSize dimensions, CCLabelHAlign alignment,
                             CCLabelLineBreak lineBreakMode, const std::string& fontName, float fontSize);
};

struct CCTexture2DDeprecated {
  // Vertical alignment top.
  static bool initWithString(CCTexture2D* texture, const std::string& string, CGSize dimensions,
                             CCLabelHAlign alignment, CCLabelLineBreak lineBreakMode, const std::string& fontName,
                             float fontSize);
  // The shorter form, without a line-break mode; the texture to initialize comes first in both.
  static bool initWithString(CCTexture2D* texture, const std::string& string, CGSize dimensions,
                             CCLabelHAlign alignment, const std::string& fontName, float fontSize);
};
