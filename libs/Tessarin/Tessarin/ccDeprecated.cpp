/*
 * Keeps older engine API names working by forwarding each one to its current counterpart. The
 * shared singletons become the director's scheduler, action manager and touch dispatcher, and
 * renamed factories and setters pass their arguments straight through. A few calls adapt their
 * arguments on the way. They invert the anchor-point flag, attach a batch node after making a
 * sprite from its texture, and copy an animation to apply the old animate options. They also
 * reorder label arguments so the font comes before the dimensions, and supply top vertical
 * alignment for text textures. The wrappers hold no state.
 */
#include "ccDeprecated.h"

#include "CCActionInterval.h"
#include "CCActionManager.h"
#include "CCAnimation.h"
#include "CCDirector.h"
#include "CCLabelTTF.h"
#include "CCRenderTexture.h"
#include "CCScheduler.h"
#include "CCSprite.h"
#include "CCSpriteBatchNode.h"
#include "CCSpriteFrame.h"
#include "CCSpriteFrameCache.h"
#include "Platforms/CCGLView.h"
#include "Platforms/CCTouchDispatcher.h"
#include "Support/CCArray.h"
#include "ccMacros.h"

using platform::Ptr;

// Each call asks the director again, so it follows whichever scheduler the director holds at that
// moment.
CCScheduler* CCSchedulerDeprecated::sharedScheduler() { return CCDirector::sharedDirector()->scheduler(); }

CCActionManager* CCActionManagerDeprecated::sharedManager() { return CCDirector::sharedDirector()->actionManager(); }

// Like the scheduler and action manager accessors, this reads the director's current object on
// every call rather than caching it.
CCTouchDispatcher* CCTouchDispatcherDeprecated::sharedDispatcher() {
  return CCDirector::sharedDirector()->touchDispatcher();
}

void CCDirectorDeprecated::setDisplayFPS(CCDirector* director, bool display) { director->setDisplayStats(display); }
// The old OpenGL-view names map to setView and view on the director passed in, not on the shared
// one.
void CCDirectorDeprecated::setOpenGLView(CCDirector* director, CCGLView* view) { director->setView(view); }
CCGLView* CCDirectorDeprecated::openGLView(CCDirector* director) { return director->view(); }

// The old flag is the inverse of the current one: relative = true means the anchor point is not
// ignored for position, so passing true stores false.
void CCNodeDeprecated::setIsRelativeAnchorPoint(CCNode* node, bool relative) {
  node->setIgnoreAnchorPointForPosition(!relative);
}
// Reads back through the same inversion, so a set followed by this get returns the value that was
// passed in.
bool CCNodeDeprecated::isRelativeAnchorPoint(const CCNode* node) { return !node->ignoreAnchorPointForPosition(); }

// A missing batch node gives a sprite without a texture that renders itself;
// a sprite whose creation failed is not assigned to anything.
Ptr<CCSprite> CCSpriteDeprecated::spriteWithBatchNode(CCSpriteBatchNode* batchNode, CGRect rect) {
  // The sprite is made from the batch node's own texture, and it is attached to the batch node
  // only after creation succeeded.
  Ptr<CCSprite> sprite = CCSprite::spriteWithTexture(batchNode ? batchNode->texture() : nullptr, rect);
  if (sprite) sprite->setBatchNode(batchNode);
  return sprite;
}
bool CCSpriteDeprecated::initWithBatchNode(CCSprite* sprite, CCSpriteBatchNode* batchNode, CGRect rect) {
  // Returns false before touching the batch node when the texture init fails, which leaves the
  // sprite unattached.
  if (!sprite->initWithTexture(batchNode ? batchNode->texture() : nullptr, rect)) return false;
  sprite->setBatchNode(batchNode);
  return true;
}
// Only renamed: returns whatever displayFrame returns, and no frame is created here.
Ptr<CCSpriteFrame> CCSpriteDeprecated::displayedFrame(CCSprite* sprite) { return sprite->displayFrame(); }

// --- Menu items.

Ptr<CCMenuItemAtlasFont> CCMenuItemAtlasFontDeprecated::itemFromString(const std::string& value,
                                                                       const std::string& charMapFile, int itemWidth,
                                                                       int itemHeight, char startCharMap) {
  // Each itemFromString overload forwards to itemWithString with the same arguments in the same
  // order; only the name differs.
  return CCMenuItemAtlasFont::itemWithString(value, charMapFile, itemWidth, itemHeight, startCharMap);
}
Ptr<CCMenuItemAtlasFont> CCMenuItemAtlasFontDeprecated::itemFromString(const std::string& value,
                                                                       const std::string& charMapFile, int itemWidth,
                                                                       int itemHeight, char startCharMap,
                                                                       platform::Object* target,
                                                                       const std::string& selector) {
  return CCMenuItemAtlasFont::itemWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
}
Ptr<CCMenuItemAtlasFont> CCMenuItemAtlasFontDeprecated::itemFromString(const std::string& value,
                                                                       const std::string& charMapFile, int itemWidth,
                                                                       int itemHeight, char startCharMap, Block block) {
  // block is a by-value parameter, so moving it hands on the wrapper's own copy without making
  // another one.
  return CCMenuItemAtlasFont::itemWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block));
}
bool CCMenuItemAtlasFontDeprecated::initFromString(CCMenuItemAtlasFont* item, const std::string& value,
                                                   const std::string& charMapFile, int itemWidth, int itemHeight,
                                                   char startCharMap, platform::Object* target,
                                                   const std::string& selector) {
  // The init forms act on an item the caller already has and return its init result unchanged.
  return item->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, target, selector);
}
bool CCMenuItemAtlasFontDeprecated::initFromString(CCMenuItemAtlasFont* item, const std::string& value,
                                                   const std::string& charMapFile, int itemWidth, int itemHeight,
                                                   char startCharMap, Block block) {
  return item->initWithString(value, charMapFile, itemWidth, itemHeight, startCharMap, std::move(block));
}

Ptr<CCMenuItemFont> CCMenuItemFontDeprecated::itemFromString(const std::string& value) {
  return CCMenuItemFont::itemWithString(value);
}
Ptr<CCMenuItemFont> CCMenuItemFontDeprecated::itemFromString(const std::string& value, platform::Object* target,
                                                             const std::string& selector) {
  // Mirrors the atlas-font overloads above, using the font item's factory instead.
  return CCMenuItemFont::itemWithString(value, target, selector);
}
Ptr<CCMenuItemFont> CCMenuItemFontDeprecated::itemFromString(const std::string& value, Block block) {
  return CCMenuItemFont::itemWithString(value, std::move(block));
}
bool CCMenuItemFontDeprecated::initFromString(CCMenuItemFont* item, const std::string& value, platform::Object* target,
                                              const std::string& selector) {
  return item->initWithString(value, target, selector);
}
bool CCMenuItemFontDeprecated::initFromString(CCMenuItemFont* item, const std::string& value, Block block) {
  return item->initWithString(value, std::move(block));
}

// The two-sprite form passes no disabled node; the forms below forward one when it is given.
Ptr<CCMenuItemSprite> CCMenuItemSpriteDeprecated::itemFromNormalSprite(CCNode* normal, CCNode* selected) {
  return CCMenuItemSprite::itemWithNormalSprite(normal, selected);
}
Ptr<CCMenuItemSprite> CCMenuItemSpriteDeprecated::itemFromNormalSprite(CCNode* normal, CCNode* selected,
                                                                       platform::Object* target,
                                                                       const std::string& selector) {
  return CCMenuItemSprite::itemWithNormalSprite(normal, selected, target, selector);
}
Ptr<CCMenuItemSprite> CCMenuItemSpriteDeprecated::itemFromNormalSprite(CCNode* normal, CCNode* selected,
                                                                       CCNode* disabled, platform::Object* target,
                                                                       const std::string& selector) {
  // disabled is the third node, and target and selector follow it in the same order as in the
  // current factory.
  return CCMenuItemSprite::itemWithNormalSprite(normal, selected, disabled, target, selector);
}
Ptr<CCMenuItemSprite> CCMenuItemSpriteDeprecated::itemFromNormalSprite(CCNode* normal, CCNode* selected, Block block) {
  return CCMenuItemSprite::itemWithNormalSprite(normal, selected, std::move(block));
}
Ptr<CCMenuItemSprite> CCMenuItemSpriteDeprecated::itemFromNormalSprite(CCNode* normal, CCNode* selected,
                                                                       CCNode* disabled, Block block) {
  return CCMenuItemSprite::itemWithNormalSprite(normal, selected, disabled, std::move(block));
}
bool CCMenuItemSpriteDeprecated::initFromNormalSprite(CCMenuItemSprite* item, CCNode* normal, CCNode* selected,
                                                      CCNode* disabled, platform::Object* target,
                                                      const std::string& selector) {
  // Only the three-node init forms exist here; disabled is forwarded as given, null included.
  return item->initWithNormalSprite(normal, selected, disabled, target, selector);
}
bool CCMenuItemSpriteDeprecated::initFromNormalSprite(CCMenuItemSprite* item, CCNode* normal, CCNode* selected,
                                                      CCNode* disabled, Block block) {
  return item->initWithNormalSprite(normal, selected, disabled, std::move(block));
}

Ptr<CCMenuItemImage> CCMenuItemImageDeprecated::itemFromNormalImage(const std::string& normal,
                                                                    const std::string& selected) {
  // Image file names are forwarded unchanged; no path handling is done in the wrapper.
  return CCMenuItemImage::itemWithNormalImage(normal, selected);
}
Ptr<CCMenuItemImage> CCMenuItemImageDeprecated::itemFromNormalImage(const std::string& normal,
                                                                    const std::string& selected,
                                                                    platform::Object* target,
                                                                    const std::string& selector) {
  return CCMenuItemImage::itemWithNormalImage(normal, selected, target, selector);
}
Ptr<CCMenuItemImage> CCMenuItemImageDeprecated::itemFromNormalImage(const std::string& normal,
                                                                    const std::string& selected,
                                                                    const std::string& disabled,
                                                                    platform::Object* target,
                                                                    const std::string& selector) {
  return CCMenuItemImage::itemWithNormalImage(normal, selected, disabled, target, selector);
}
Ptr<CCMenuItemImage> CCMenuItemImageDeprecated::itemFromNormalImage(const std::string& normal,
                                                                    const std::string& selected, Block block) {
  return CCMenuItemImage::itemWithNormalImage(normal, selected, std::move(block));
}
Ptr<CCMenuItemImage> CCMenuItemImageDeprecated::itemFromNormalImage(const std::string& normal,
                                                                    const std::string& selected,
                                                                    const std::string& disabled, Block block) {
  return CCMenuItemImage::itemWithNormalImage(normal, selected, disabled, std::move(block));
}
bool CCMenuItemImageDeprecated::initFromNormalImage(CCMenuItemImage* item, const std::string& normal,
                                                    const std::string& selected, const std::string& disabled,
                                                    platform::Object* target, const std::string& selector) {
  return item->initWithNormalImage(normal, selected, disabled, target, selector);
}
bool CCMenuItemImageDeprecated::initFromNormalImage(CCMenuItemImage* item, const std::string& normal,
                                                    const std::string& selected, const std::string& disabled,
                                                    Block block) {
  return item->initWithNormalImage(normal, selected, disabled, std::move(block));
}

// --- Animations and actions.

Ptr<CCAnimation> CCAnimationDeprecated::animationWithFrames(CCArray* frames) {
  // The old "frames" names map onto CCAnimation's sprite-frame names, and frames is forwarded as
  // the same array pointer.
  return CCAnimation::animationWithSpriteFrames(frames);
}
Ptr<CCAnimation> CCAnimationDeprecated::animationWithFrames(CCArray* frames, float delay) {
  return CCAnimation::animationWithSpriteFrames(frames, delay);
}
bool CCAnimationDeprecated::initWithFrames(CCAnimation* animation, CCArray* frames) {
  return animation->initWithSpriteFrames(frames);
}
bool CCAnimationDeprecated::initWithFrames(CCAnimation* animation, CCArray* frames, float delay) {
  return animation->initWithSpriteFrames(frames, delay);
}
// The three add forms differ only in how the frame is given: as a frame, as a file name, or as a
// texture with a rect.
void CCAnimationDeprecated::addFrame(CCAnimation* animation, CCSpriteFrame* frame) { animation->addSpriteFrame(frame); }
void CCAnimationDeprecated::addFrameWithFilename(CCAnimation* animation, const std::string& filename) {
  animation->addSpriteFrameWithFilename(filename);
}
void CCAnimationDeprecated::addFrameWithTexture(CCAnimation* animation, CCTexture2D* texture, CGRect rect) {
  animation->addSpriteFrameWithTexture(texture, rect);
}

namespace {

// The animation an old animate creator drives: a copy with the restore flag
// and, given a duration, the delay that spreads it over the frames.
Ptr<CCAnimation> oldStyleAnimation(CCAnimation* animation, bool restoreOriginalFrame, const float* duration) {
  CCAssert(animation != nullptr, "Animate: argument Animation must be non-nil");
  // Working on a copy leaves the caller's animation unchanged; its restore flag and delay are set
  // only on the copy.
  Ptr<CCAnimation> copy = animation->copy();
  copy->setRestoreOriginalFrame(restoreOriginalFrame);
  if (duration) {
    // A null frame list counts as zero frames. Example: a duration of 2 over 8 frames sets a delay
    // of 0.25 per frame.
    const unsigned frames = animation->frames() ? animation->frames()->count() : 0;
    copy->setDelayPerUnit(*duration / static_cast<float>(frames));
  }
  return copy;
}

}  // namespace

Ptr<CCAnimate> CCAnimateDeprecated::actionWithAnimation(CCAnimation* animation, bool restoreOriginalFrame) {
  // Without a duration the copy keeps the animation's own delay, and only the restore flag
  // changes.
  return CCAnimate::actionWithAnimation(oldStyleAnimation(animation, restoreOriginalFrame, nullptr).get());
}
Ptr<CCAnimate> CCAnimateDeprecated::actionWithDuration(float duration, CCAnimation* animation,
                                                       bool restoreOriginalFrame) {
  // duration is passed by address so that one helper covers both cases; null means no duration was
  // given.
  return CCAnimate::actionWithAnimation(oldStyleAnimation(animation, restoreOriginalFrame, &duration).get());
}
bool CCAnimateDeprecated::initWithAnimation(CCAnimate* action, CCAnimation* animation, bool restoreOriginalFrame) {
  // The init forms use the same helper, so an init and its matching factory build identical
  // animations.
  return action->initWithAnimation(oldStyleAnimation(animation, restoreOriginalFrame, nullptr).get());
}
bool CCAnimateDeprecated::initWithDuration(CCAnimate* action, float duration, CCAnimation* animation,
                                           bool restoreOriginalFrame) {
  return action->initWithAnimation(oldStyleAnimation(animation, restoreOriginalFrame, &duration).get());
}

Ptr<CCFiniteTimeAction> CCSequenceDeprecated::actionsWithArray(const std::vector<Ptr<CCFiniteTimeAction>>& actions) {
  // The old plural name forwards the vector unchanged; CCSpawnDeprecated below does the same for
  // spawns.
  return CCSequence::actionWithArray(actions);
}

Ptr<CCFiniteTimeAction> CCSpawnDeprecated::actionsWithArray(const std::vector<Ptr<CCFiniteTimeAction>>& actions) {
  return CCSpawn::actionWithArray(actions);
}

// --- Render texture.

bool CCRenderTextureDeprecated::saveBuffer(CCRenderTexture* texture, const std::string& name) {
  // Both saveBuffer forms return saveToFile's result unchanged.
  return texture->saveToFile(name);
}
bool CCRenderTextureDeprecated::saveBuffer(CCRenderTexture* texture, const std::string& name, int format) {
  // format is forwarded unchanged to the two-argument saveToFile.
  return texture->saveToFile(name, format);
}
std::shared_ptr<platform::UIImage> CCRenderTextureDeprecated::getUIImageAsDataFromBuffer(CCRenderTexture* texture,
                                                                                         int format) {
  (void)texture, (void)format;
  CCAssert(false, "NOT IMPLEMENTED IN V2.0");
  return nullptr;
}
std::shared_ptr<platform::UIImage> CCRenderTextureDeprecated::getUIImageFromBuffer(CCRenderTexture* texture) {
  return texture->getUIImage();
}

// --- File utilities.

std::string CCFileUtilsDeprecated::fullPathFromRelativePath(const std::string& relPath) {
  // Every file-utility wrapper goes through CCFileUtils::sharedFileUtils(), so they all act on the
  // same instance.
  return CCFileUtils::sharedFileUtils()->fullPathFromRelativePath(relPath);
}
std::string CCFileUtilsDeprecated::fullPathFromRelativePath(const std::string& relPath,
                                                            CCFileResolution* resolutionType) {
  // resolutionType is forwarded as the same pointer.
  return CCFileUtils::sharedFileUtils()->fullPathFromRelativePath(relPath, resolutionType);
}
void CCFileUtilsDeprecated::setRetinaDisplaySuffix(const std::string& suffix) {
  // The old name drops the iPhone prefix; the suffix is set on the shared instance.
  CCFileUtils::sharedFileUtils()->setiPhoneRetinaDisplaySuffix(suffix);
}
std::string CCFileUtilsDeprecated::removeSuffixFromFile(const std::string& path) {
  return CCFileUtils::sharedFileUtils()->removeSuffixFromFile(path);
}
bool CCFileUtilsDeprecated::iPhoneRetinaDisplayFileExistsAtPath(const std::string& path) {
  // The three device-file checks forward the path unchanged and return the shared instance's
  // answer.
  return CCFileUtils::sharedFileUtils()->iPhoneRetinaDisplayFileExistsAtPath(path);
}
bool CCFileUtilsDeprecated::iPadFileExistsAtPath(const std::string& path) {
  return CCFileUtils::sharedFileUtils()->iPadFileExistsAtPath(path);
}
bool CCFileUtilsDeprecated::iPadRetinaDisplayFileExistsAtPath(const std::string& path) {
  return CCFileUtils::sharedFileUtils()->iPadRetinaDisplayFileExistsAtPath(path);
}

// --- Sprite frame cache.

void CCSpriteFrameCacheDeprecated::addSpriteFramesWithDictionary(CCSpriteFrameCache* cache,
                                                                 const platform::Value& dictionary,
                                                                 const std::string& textureFile) {
  (void)cache, (void)dictionary, (void)textureFile;
  CCAssert(false, "unimplemented. Use addSpriteFramesWithFile:textureFile: instead");
}
bool CCSpriteFrameCacheDeprecated::addSpriteFramesWithFile(CCSpriteFrameCache* cache, const std::string& plist,
                                                           const std::string& textureFile) {
  // The form with an explicit texture file forwards both names and returns the cache's bool
  // result.
  return cache->addSpriteFramesWithFile(plist, textureFile);
}

// --- Text.

Ptr<CCLabelTTF> CCLabelTTFDeprecated::labelWithString(const std::string& string, CGSize dimensions,
                                                      CCLabelHAlign alignment, const std::string& fontName,
                                                      float fontSize) {
  // The argument order differs: the old form takes the dimensions and alignment before the font
  // name and size, and the current one takes them after, so the wrapper reorders them.
  return CCLabelTTF::labelWithString(string, fontName, fontSize, dimensions, alignment);
}
Ptr<CCLabelTTF> CCLabelTTFDeprecated::labelWithString(const std::string& string, CGSize dimensions,
                                                      CCLabelHAlign alignment, CCLabelLineBreak lineBreakMode,
                                                      const std::string& fontName, float fontSize) {
  // The line-break form maps to a separately named factory, labelWithStringAndLineBreak, with the
  // same reordering.
  return CCLabelTTF::labelWithStringAndLineBreak(string, fontName, fontSize, dimensions, alignment, lineBreakMode);
}
Ptr<CCLabelTTF> CCLabelTTFDeprecated::labelWithString(const std::string& string, CGSize dimensions,
                                                      CCLabelHAlign hAlignment, CCLabelVAlign vAlignment,
                                                      CCLabelLineBreak lineBreakMode, const std::string& fontName,
                                                      float fontSize) {
  // With both alignments and a line break, the plain labelWithString overload takes all of them,
  // font first.
  return CCLabelTTF::labelWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment, lineBreakMode);
}
Ptr<CCLabelTTF> CCLabelTTFDeprecated::labelWithStringVAlign(const std::string& string, CGSize dimensions,
                                                            CCLabelHAlign hAlignment, CCLabelVAlign vAlignment,
                                                            const std::string& fontName, float fontSize) {
  // Differs from the form above only by leaving out the line-break mode.
  return CCLabelTTF::labelWithString(string, fontName, fontSize, dimensions, hAlignment, vAlignment);
}
bool CCLabelTTFDeprecated::initWithString(CCLabelTTF* label, const std::string& string, CGSize dimensions,
                                          CCLabelHAlign alignment, const std::string& fontName, float fontSize) {
  // The init forms reorder their arguments the same way as the factories above.
  return label->initWithString(string, fontName, fontSize, dimensions, alignment);
}
bool CCLabelTTFDeprecated::initWithString(CCLabelTTF* label, const std::string& string, CGSize dimensions,
                                          CCLabelHAlign alignment, CCLabelLineBreak lineBreakMode,
                                          const std::string& fontName, float fontSize) {
  // The init counterpart of the line-break factory, reordered the same way.
  return label->initWithStringAndLineBreak(string, fontName, fontSize, dimensions, alignment, lineBreakMode);
}

bool CCTexture2DDeprecated::initWithString(CCTexture2D* texture, const std::string& string, CGSize dimensions,
                                           CCLabelHAlign alignment, CCLabelLineBreak lineBreakMode,
                                           const std::string& fontName, float fontSize) {
  // The old text-texture calls had no vertical alignment, so top alignment is supplied explicitly.
  return texture->initWithString(string, fontName, fontSize, dimensions, alignment, kCCLabelVAlignTop, lineBreakMode);
}
bool CCTexture2DDeprecated::initWithString(CCTexture2D* texture, const std::string& string, CGSize dimensions,
                                           CCLabelHAlign alignment, const std::string& fontName, float fontSize) {
  // The same as above, without a line-break mode.
  return texture->initWithString(string, fontName, fontSize, dimensions, alignment, kCCLabelVAlignTop);
}
