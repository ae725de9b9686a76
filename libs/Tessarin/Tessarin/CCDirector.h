#pragma once
// CCDirector: the engine's singleton that owns what is on screen and drives
// time. It keeps the stack of scenes (the top one is shown), switches to a
// pending scene once per frame after the scheduler's tick, owns the scheduler,
// the action manager and (on the device) the touch dispatcher, pauses and
// resumes the game's clock, ends the engine and purges caches.
//
// The platform-neutral part lives here; the device director (CCDirectorIOS)
// draws frames, sets projections and the content scale, and the display-link
// director (CCDirectorDisplayLink) is the class of the singleton: it runs the
// frame loop from the platform's display link.
//
// Everything runs on one thread, runningThread(): the thread that created the
// director (the main thread).

#include <sys/time.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Support/CGGeometry.h"
#include "ccTypes.h"
#include "platform/ClassInfo.h"
#include "platform/Object.h"
#include "platform/Ptr.h"

class CCActionManager;
class CCDirector;
class CCGLView;
class CCLabelAtlas;
class CCNode;
class CCScene;
class CCScheduler;
class CCTouchDispatcher;

// How the director maps the scene onto the surface.
enum ccDirectorProjection : int {
  // Orthographic, one unit per point, origin at the lower left, depth -1024..1024.
  CCProjectionKindOrtho2D = 0,
  // 60-degree vertical field of view seen from the window's centre at getZEye().
  CCProjectionKindPerspective3D = 1,
  // Built by the delegate's updateProjection().
  CCProjectionKindCustom = 2,
};

// Pixels per point: 1, or 2 with the retina factor. Written only by the
// director's setContentScaleFactor(); read wherever sizes change between
// points and pixels.
extern float ccPointsToPixelsFactor;
// GL draw calls counted by the drawing nodes; reset once per frame while the
// statistics are shown.
extern uint32_t ccDrawCallCount;
// "Tessarin v2.1-beta2".
const char* ccEngineVersion();

// The app's hooks into the director; every method is optional.
class CCDirectorDelegate {
 public:
  virtual ~CCDirectorDelegate() = default;
  // Builds the matrices of CCProjectionKindCustom; the default leaves them.
  virtual void updateProjection() {}
  virtual bool shouldAutorotateToInterfaceOrientation(int orientation) {
    (void)orientation;
    return true;
  }
  // After every reshape of the projection (the view's layout).
  virtual void directorDidReshapeProjection(CCDirector* director) { (void)director; }
};

class CCDirector : public platform::Object {
 public:
  OBJECT_DECLARE_CLASS(CCDirector)

  // The singleton, made on first use (a CCDirectorDisplayLink).
  static CCDirector* sharedDirector();
  // The class sharedDirector() makes: CCDirectorDisplayLink.
  static const platform::ClassInfo* defaultDirector();
  // Ends the singleton and destroys it; the next sharedDirector() makes a new
  // one. Used at process exit and by tests that need a fresh clock.
  static void purgeSharedDirector();

  virtual bool init();
  // "<CCDirectorDisplayLink = 0x... | Size: 320 x 480, view = ...>".
  std::string description() const override;

  // --- Scenes. Changes take effect at the next frame's switch. A change asked
  // from a life-cycle message that the director sends a scene (a scene's
  // onExit that replaces a scene or ends the director) waits until the change
  // or switch under way has finished (then a transition given to it leads out
  // the scene running at that time, and the change is refused with a log line
  // when no scene runs); one asked while the director ends, also from a
  // scene's destructor, is refused with a log line.
  CCScene* runningScene() const { return runningScene_.get(); }
  // Starts the first scene.
  virtual void runWithScene(CCScene* scene);
  // Replaces the top of the stack; the old scene leaves with cleanup.
  virtual void replaceScene(CCScene* scene);
  // Pushes a scene; the old one stays on the stack without cleanup.
  virtual void pushScene(CCScene* scene);
  // Drops the top scene; an emptied stack ends the director.
  virtual void popScene();
  // Drops every scene above the bottom one at once (each is exited if it runs,
  // the running one too, and cleaned up); a single scene ends the director.
  virtual void popToRootScene();
  // Whether the scene leaving at the next switch receives cleanup.
  bool sendCleanupToScene() const { return sendCleanupToScene_; }
  // The scene that the next frame switches to; null when none is pending.
  CCScene* nextScene() const { return nextScene_; }
  size_t sceneStackCount() const { return scenesStack_.size(); }

  // --- Frame loop and time.
  virtual void startAnimation();
  virtual void stopAnimation();
  double animationInterval() const { return animationInterval_; }
  virtual void setAnimationInterval(double seconds);
  bool isAnimating() const { return isAnimating_; }
  // Draws one frame (nothing in the platform-neutral director).
  virtual void drawScene();
  // Sets dt() for the frame from the wall clock.
  virtual void calculateDeltaTime();
  // The time step of the current frame, in seconds.
  ccTime dt() const { return dt_; }
  bool nextDeltaTimeZero() const { return nextDeltaTimeZero_; }
  // Forces the next time step to 0.
  void setNextDeltaTimeZero(bool zero) { nextDeltaTimeZero_ = zero; }
  unsigned totalFrames() const { return totalFrames_; }
  // The loop goes on at 4 frames a second without ticking the scheduler.
  virtual void pause();
  virtual void resume();
  bool isPaused() const { return isPaused_; }
  // Ends the engine: no scene, no view, no animation, every cache purged.
  virtual void end();
  // Frees cached data that nothing else uses (memory warning).
  virtual void purgeCachedData();

  // --- View, window and projection.
  CCGLView* view() const { return view_.get(); }
  virtual void setView(CCGLView* view);
  // Window size in points / pixels.
  CGSize winSize() const { return winSizeInPoints_; }
  CGSize winSizeInPixels() const { return winSizeInPixels_; }
  int projection() const { return projection_; }
  virtual void setProjection(int projection);
  virtual void reshapeProjection(CGSize newWindowSize);
  // Eye distance of the 3D projection: the window height in points / 1.1566.
  float getZEye() const;
  virtual void setGLDefaultValues();
  // Premultiplied-alpha blending on, or blending off.
  virtual void setAlphaBlending(bool on);
  virtual void setDepthTest(bool on);
  // View point (origin top left) to GL point (origin bottom left), and back.
  virtual CGPoint convertToGL(CGPoint viewPoint);
  virtual CGPoint convertToUI(CGPoint glPoint);

  // --- Statistics: frames per second, seconds per frame and draw calls in
  // the lower-left corner, from the character map "fps_images.png". The
  // labels are built while the statistics are shown (a missing map is tried
  // once per view) and let go when the view changes.
  bool displayStats() const { return displayStats_; }
  void setDisplayStats(bool display) { displayStats_ = display; }
  float secondsPerFrame() const { return secondsPerFrame_; }
  float frameRate() const { return frameRate_; }
  CCLabelAtlas* FPSLabel() const { return FPSLabel_.get(); }
  CCLabelAtlas* SPFLabel() const { return SPFLabel_.get(); }
  CCLabelAtlas* drawsLabel() const { return drawsLabel_.get(); }

  // --- Owned services and references.
  CCScheduler* scheduler() const { return scheduler_.get(); }
  void setScheduler(CCScheduler* scheduler);
  CCActionManager* actionManager() const { return actionManager_.get(); }
  void setActionManager(CCActionManager* manager);
  // Visited after the running scene every frame; it gets no enter or exit calls.
  CCNode* notificationNode() const { return notificationNode_.get(); }
  void setNotificationNode(CCNode* node);
  CCDirectorDelegate* delegate() const { return delegate_; }
  // Not owned: the app's delegate lives as long as the process.
  void setDelegate(CCDirectorDelegate* delegate) { delegate_ = delegate; }
  std::thread::id runningThread() const { return runningThread_; }
  // The touch dispatcher (none in the platform-neutral director).
  virtual CCTouchDispatcher* touchDispatcher() const { return nullptr; }
  virtual void setTouchDispatcher(CCTouchDispatcher* dispatcher) { (void)dispatcher; }

 protected:
  CCDirector();
  ~CCDirector() override;

  // What the director is doing to its scenes while it sends them life-cycle
  // messages, which may ask for another change.
  enum class SceneWork { None, Changing, Ending };
  enum class SceneChange { Replace, Push, Pop, PopToRoot, End };
  // The name of the operation that asks for `change`, for the log.
  static const char* sceneChangeName(SceneChange change);
  // A change asked while another was under way, with the scene it was given.
  struct HeldSceneChange {
    SceneChange change;
    platform::Ptr<CCScene> scene;
    // Not owned, only compared: the scene running when the change was asked.
    const CCScene* runningWhenAsked;
  };
  // Sets sceneWork_ for the span of one change and restores it.
  class SceneWorkScope;

  // Performs the pending scene switch; called by drawScene.
  virtual void setNextScene();
  // True when `change` is not made now: asked while the director ends it is
  // refused with a log line; asked while another change or the switch sends
  // its messages it is held until that one has finished.
  bool holdSceneChange(SceneChange change, CCScene* scene);
  // Makes the held changes in the order they were asked; each may hold more.
  // One other than end() that finds no running scene is refused with a log
  // line.
  void makeHeldSceneChanges();
  // A held change given a transition made while another scene ran: the
  // transition leads out the scene running now.
  void takeOutgoingSceneOfHeldTransition(const HeldSceneChange& held);
  // Sets sendCleanupToScene_ after a change of the stack; `changeCleansUp`
  // is what the change itself asks for the scene that leaves.
  void decideCleanupOfRunningScene(bool changeCleansUp);
  bool isOnTheStack(const CCScene* scene) const;
  // Takes the top scene off the stack and lets it go.
  void popAndLetGo(bool runningSceneLeavesNow = false);
  // A scene the stack let go, once it is off the stack: it is exited if it
  // runs and cleaned up, once. The running scene leaves at the next switch or
  // in end(), unless `runningSceneLeavesNow` (popToRootScene).
  void letGo(platform::Ptr<CCScene> scene, bool runningSceneLeavesNow = false);
  // Counts frames, updates and draws the statistics, resets ccDrawCallCount.
  virtual void showStats();
  // Seconds the frame's work took, for the statistics.
  virtual void calculateMPF();
  // Lets the statistics labels go; the next statistics frame builds new ones.
  virtual void createStatsLabel();
  // Builds the three labels (RGBA4444) at their places; none without a view
  // or without the map.
  void buildStatsLabels();

  double animationInterval_ = 1.0 / 60;
  double oldAnimationInterval_ = 1.0 / 60;
  bool displayStats_ = false;
  uint32_t frames_ = 0;
  uint32_t totalFrames_ = 0;
  float secondsPerFrame_ = 0;
  float accumDt_ = 0;
  float frameRate_ = 0;
  platform::Ptr<CCLabelAtlas> FPSLabel_;
  platform::Ptr<CCLabelAtlas> SPFLabel_;
  platform::Ptr<CCLabelAtlas> drawsLabel_;
  // The labels were asked for since the last view change (built or not).
  bool statsLabelsTried_ = false;
  bool isPaused_ = false;
  bool isAnimating_ = false;
  platform::Ptr<CCScene> runningScene_;
  platform::Ptr<CCNode> notificationNode_;
  CCScene* nextScene_ = nullptr;  // not owned: the stack holds it
  bool sendCleanupToScene_ = false;
  // The running scene was exited and cleaned up when it left the stack; the
  // switch or end() only releases it.
  bool runningSceneLeft_ = false;
  SceneWork sceneWork_ = SceneWork::None;
  std::vector<HeldSceneChange> heldSceneChanges_;
  std::vector<platform::Ptr<CCScene>> scenesStack_;
  struct timeval lastUpdate_ {};
  ccTime dt_ = 0;
  bool nextDeltaTimeZero_ = false;
  int projection_ = CCProjectionKindPerspective3D;
  CCDirectorDelegate* delegate_ = nullptr;  // not owned
  CGSize winSizeInPoints_;
  CGSize winSizeInPixels_;
  std::thread::id runningThread_;
  platform::Ptr<CCScheduler> scheduler_;
  platform::Ptr<CCActionManager> actionManager_;
  platform::Ptr<CCGLView> view_;
};
