#pragma once
// Views laid over the engine's GL view (text fields, web views and what they
// are made of). A view has a frame in its superview's points (origin top-left,
// y down), keeps its subviews in drawing order (the last one on top) and
// draws itself on the CPU into a bitmap canvas. Any change that alters what a
// view shows bumps a content version on the view and on every view above it,
// so whoever shows a view tree re-renders it only when its version moved.
//
// Touches: the deepest visible view under a finger gets its touches; a view
// that does not handle them passes them to its superview, as the phone's
// responder chain does.

#include <cstdint>

#include "platform/ClassInfo.h"
#include "platform/Color.h"
#include "platform/Object.h"
#include "platform/Ptr.h"
#include "platform/Touch.h"

namespace platform {

class BitmapCanvas;

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  bool operator==(const Rect&) const = default;
  bool contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

class UIView : public Object, public TouchReceiver {
 public:
  OBJECT_DECLARE_CLASS(UIView)

  static Ptr<UIView> viewWithFrame(Rect frame);
  bool initWithFrame(Rect frame);

  Rect frame() const { return frame_; }
  void setFrame(Rect frame);
  // The middle of the frame; setting it moves the frame, keeping its size.
  Point center() const { return {frame_.x + frame_.width / 2, frame_.y + frame_.height / 2}; }
  void setCenter(Point center);
  // The view's own coordinates: origin at the scroll offset, size of the frame.
  Rect bounds() const { return {boundsOrigin_.x, boundsOrigin_.y, frame_.width, frame_.height}; }

  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(Color color);
  // Whether the view promises to cover its frame; a hint kept for whoever
  // reads it (the overlay always blends a view over what is below).
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque) { opaque_ = opaque; }
  // A uniform scale about the centre, as a scale transform gives it. The frame
  // stays the untransformed one; the view is shown (when it lies directly over
  // the GL view) and hit-tested scaled. Values that are not positive and
  // finite are refused and leave the scale unchanged.
  float transformScale() const { return transformScale_; }
  void setTransformScale(float scale);

  // Appends (or moves to the top) `view`, taking it from its former superview.
  void addSubview(UIView* view) { insertSubview(view, subviews_.size()); }
  // The same at a position in the drawing order (0 at the bottom).
  void insertSubview(UIView* view, size_t index);
  // Takes the view out of its superview; the superview's reference goes, so
  // the caller keeps the view alive if it needs it afterwards.
  void removeFromSuperview();
  UIView* superview() const { return superview_; }
  const std::vector<Ptr<UIView>>& subviews() const { return subviews_; }

  // Asks for the view to be drawn again.
  void setNeedsDisplay();
  // Changes whenever this view or one below it needs drawing again.
  uint64_t contentVersion() const { return contentVersion_; }

  // Draws the view and its visible subviews into the canvas, whose origin is
  // this view's top-left corner.
  void renderTree(BitmapCanvas& canvas) const;
  // The deepest visible view containing `point` (in this view's superview
  // coordinates), or null.
  UIView* hitTest(Point point);

  // Unhandled touches go to the superview.
  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

 protected:
  // Subviews that outlive the view are left without a superview.
  ~UIView() override;
  // The view's own content, the canvas origin at the view's top-left corner;
  // the background colour is already drawn.
  virtual void draw(BitmapCanvas& canvas) const;
  // Called after the view joined or left a superview.
  virtual void didMoveToSuperview() {}
  void setBoundsOrigin(Point origin);

 private:
  Rect frame_;
  Point boundsOrigin_;
  bool hidden_ = false;
  bool opaque_ = true;
  float transformScale_ = 1;
  Color backgroundColor_{0, 0, 0, 0};
  UIView* superview_ = nullptr;  // not retained: the superview owns this view
  std::vector<Ptr<UIView>> subviews_;
  uint64_t contentVersion_ = 1;
};

}  // namespace platform
