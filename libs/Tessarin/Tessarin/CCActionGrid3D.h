#pragma once
// Effects on a continuous grid (CCGrid3D): each frame they recompute the
// vertices from the original ones with the progress t and write them back.
// Positions and lengths are in points; z moves a vertex towards the viewer and
// shows only under a perspective projection.

#include "CCActionGrid.h"
#include "Support/CGGeometry.h"

// Waves running diagonally across the picture in z.
class CCWaves3D : public CCGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCWaves3D)

  static platform::Ptr<CCWaves3D> actionWithWaves(int waves, float amplitude, ccGridSize gridSize, ccTime duration);
  bool initWithWaves(int waves, float amplitude, ccGridSize gridSize, ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;

  float amplitude() const { return amplitude_; }
  void setAmplitude(float amplitude) { amplitude_ = amplitude; }
  float amplitudeRate() const { return amplitudeRate_; }
  void setAmplitudeRate(float amplitudeRate) override { amplitudeRate_ = amplitudeRate; }

 protected:
  int waves_ = 0;
  float amplitude_ = 0;
  float amplitudeRate_ = 1;
};

// Turns the picture about its vertical centre line; needs a 1 x 1 grid.
class CCFlipX3D : public CCGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCFlipX3D)

  static platform::Ptr<CCFlipX3D> actionWithDuration(ccTime duration);
  // Grid size (1, 1).
  bool initWithDuration(ccTime duration);
  // Raises "FlipX3D" for any grid size but (1, 1).
  bool initWithSize(ccGridSize gridSize, ccTime duration) override;

  void update(ccTime t) override;
};

// Turns the picture about its horizontal centre line.
class CCFlipY3D : public CCFlipX3D {
 public:
  OBJECT_DECLARE_CLASS(CCFlipY3D)

  static platform::Ptr<CCFlipY3D> actionWithDuration(ccTime duration);

  void update(ccTime t) override;
};

// A fixed lens bulging towards the viewer around a position; the vertices are
// computed once per position.
class CCLens3D : public CCGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCLens3D)

  static platform::Ptr<CCLens3D> actionWithPosition(CGPoint position, float radius, ccGridSize gridSize,
                                                    ccTime duration);
  // Lens effect 0.7.
  bool initWithPosition(CGPoint position, float radius, ccGridSize gridSize, ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;

  CGPoint position() const { return position_; }
  // A different position is computed on the next update.
  void setPosition(CGPoint position);
  float lensEffect() const { return lensEffect_; }
  // Takes effect with the next position change.
  void setLensEffect(float lensEffect) { lensEffect_ = lensEffect; }

 protected:
  CGPoint position_;
  float radius_ = 0;
  float lensEffect_ = 0.7f;
  bool dirty_ = true;
};

// Circular waves in z inside a radius around a position.
class CCRipple3D : public CCGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCRipple3D)

  static platform::Ptr<CCRipple3D> actionWithPosition(CGPoint position, float radius, int waves, float amplitude,
                                                      ccGridSize gridSize, ccTime duration);
  bool initWithPosition(CGPoint position, float radius, int waves, float amplitude, ccGridSize gridSize,
                        ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;

  CGPoint position() const { return position_; }
  void setPosition(CGPoint position) { position_ = position; }
  float amplitude() const { return amplitude_; }
  void setAmplitude(float amplitude) { amplitude_ = amplitude; }
  float amplitudeRate() const { return amplitudeRate_; }
  void setAmplitudeRate(float amplitudeRate) override { amplitudeRate_ = amplitudeRate; }

 protected:
  CGPoint position_;
  float radius_ = 0;
  int waves_ = 0;
  float amplitude_ = 0;
  float amplitudeRate_ = 1;
};

// Every frame each vertex jumps by random offsets in [-range, range - 1].
class CCShaky3D : public CCGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCShaky3D)

  static platform::Ptr<CCShaky3D> actionWithRange(int range, bool shakeZ, ccGridSize gridSize, ccTime duration);
  // False with a log line for a range below 1 (the draws take it modulo twice
  // the range) or one whose double does not fit an int.
  bool initWithRange(int range, bool shakeZ, ccGridSize gridSize, ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;

 protected:
  int randrange_ = 0;
  bool shakeZ_ = false;
};

// The inner vertices sway in x and y like a liquid surface; the border stays.
class CCLiquid : public CCGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCLiquid)

  static platform::Ptr<CCLiquid> actionWithWaves(int waves, float amplitude, ccGridSize gridSize, ccTime duration);
  bool initWithWaves(int waves, float amplitude, ccGridSize gridSize, ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;

  float amplitude() const { return amplitude_; }
  void setAmplitude(float amplitude) { amplitude_ = amplitude; }
  float amplitudeRate() const { return amplitudeRate_; }
  void setAmplitudeRate(float amplitudeRate) override { amplitudeRate_ = amplitudeRate; }

 protected:
  int waves_ = 0;
  float amplitude_ = 0;
  float amplitudeRate_ = 1;
};

// Waves in the picture's plane: vertical ones move x, horizontal ones move y.
class CCWaves : public CCGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCWaves)

  static platform::Ptr<CCWaves> actionWithWaves(int waves, float amplitude, bool horizontal, bool vertical,
                                                ccGridSize gridSize, ccTime duration);
  bool initWithWaves(int waves, float amplitude, bool horizontal, bool vertical, ccGridSize gridSize, ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;

  float amplitude() const { return amplitude_; }
  void setAmplitude(float amplitude) { amplitude_ = amplitude; }
  float amplitudeRate() const { return amplitudeRate_; }
  void setAmplitudeRate(float amplitudeRate) override { amplitudeRate_ = amplitudeRate; }

 protected:
  int waves_ = 0;
  float amplitude_ = 0;
  float amplitudeRate_ = 1;
  bool vertical_ = false;
  bool horizontal_ = false;
};

// Turns the vertices about a position, more the farther they are from the
// grid's centre.
class CCTwirl : public CCGrid3DAction {
 public:
  OBJECT_DECLARE_CLASS(CCTwirl)

  static platform::Ptr<CCTwirl> actionWithPosition(CGPoint position, int twirls, float amplitude, ccGridSize gridSize,
                                                   ccTime duration);
  bool initWithPosition(CGPoint position, int twirls, float amplitude, ccGridSize gridSize, ccTime duration);

  platform::Ptr<CCAction> copy() const override;
  void update(ccTime t) override;

  CGPoint position() const { return position_; }
  void setPosition(CGPoint position) { position_ = position; }
  float amplitude() const { return amplitude_; }
  void setAmplitude(float amplitude) { amplitude_ = amplitude; }
  float amplitudeRate() const { return amplitudeRate_; }
  void setAmplitudeRate(float amplitudeRate) override { amplitudeRate_ = amplitudeRate; }

 protected:
  CGPoint position_;
  int twirls_ = 0;
  float amplitude_ = 0;
  float amplitudeRate_ = 1;
};
