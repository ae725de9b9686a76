// Touch tracking (identity, phases, tap counts) and the touch-file parser.
#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/Touch.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TouchInjector.h"

using platform::Point;
using platform::Touch;
using platform::TouchPhase;

namespace {

// Records every delivery as (phase, touch, location, all-touch count).
class RecordingReceiver : public platform::TouchReceiver {
 public:
  struct Delivery {
    TouchPhase phase;
    platform::Ptr<Touch> touch;
    Point location;
    Point previous;
    size_t setSize;
    size_t allSize;
  };
  std::vector<Delivery> deliveries;

  void touchesBegan(const platform::TouchSet& t, const platform::TouchEvent& e) override {
    record(TouchPhase::Began, t, e);
  }
  void touchesMoved(const platform::TouchSet& t, const platform::TouchEvent& e) override {
    record(TouchPhase::Moved, t, e);
  }
  void touchesEnded(const platform::TouchSet& t, const platform::TouchEvent& e) override {
    record(TouchPhase::Ended, t, e);
  }
  void touchesCancelled(const platform::TouchSet& t, const platform::TouchEvent& e) override {
    record(TouchPhase::Cancelled, t, e);
  }

 private:
  void record(TouchPhase phase, const platform::TouchSet& touches, const platform::TouchEvent& event) {
    for (const auto& touch : touches) {
      deliveries.push_back({phase, touch, touch->locationInView(), touch->previousLocationInView(), touches.size(),
                            event.allTouches ? event.allTouches->size() : 0});
    }
  }
};

std::vector<std::string> captureLog(const std::function<void()>& body) {
  testsupport::LogCapture log;
  body();
  return log.lines();
}

}  // namespace

TEST(TouchTest, OneTouchKeepsItsIdentityFromBeganToEnded) {
  RecordingReceiver receiver;
  testsupport::TouchInjector inject(&receiver);
  inject.began(10, 20);
  inject.advance(0.1);
  inject.moved(15, 25);
  inject.advance(0.1);
  inject.ended(16, 26);

  ASSERT_EQ(receiver.deliveries.size(), 3u);
  const auto& d = receiver.deliveries;
  EXPECT_EQ(d[0].phase, TouchPhase::Began);
  EXPECT_EQ(d[1].phase, TouchPhase::Moved);
  EXPECT_EQ(d[2].phase, TouchPhase::Ended);
  EXPECT_EQ(d[0].touch, d[1].touch);
  EXPECT_EQ(d[1].touch, d[2].touch);
  EXPECT_EQ(d[1].location, (Point{15, 25}));
  EXPECT_EQ(d[1].previous, (Point{10, 20}));
  EXPECT_EQ(d[2].previous, (Point{15, 25}));
  EXPECT_DOUBLE_EQ(d[2].touch->timestamp(), 0.2);
  EXPECT_EQ(inject.tracker().activeCount(), 0u);

  // The next touch is a new object.
  auto next = inject.began(300, 400);
  EXPECT_NE(next, d[0].touch);
}

TEST(TouchTest, SecondFingerSeesTheFirstStationary) {
  RecordingReceiver receiver;
  testsupport::TouchInjector inject(&receiver);
  auto first = inject.began(10, 10, 0);
  auto second = inject.began(100, 100, 1);
  inject.moved(110, 110, 1);
  EXPECT_EQ(first->phase(), TouchPhase::Stationary);
  EXPECT_EQ(second->phase(), TouchPhase::Moved);
  EXPECT_EQ(receiver.deliveries.back().setSize, 1u);
  EXPECT_EQ(receiver.deliveries.back().allSize, 2u);

  inject.tracker().cancelAll(1.0);
  EXPECT_EQ(first->phase(), TouchPhase::Cancelled);
  EXPECT_EQ(second->phase(), TouchPhase::Cancelled);
  EXPECT_EQ(inject.tracker().activeCount(), 0u);
}

TEST(TouchTest, QuickTapsAtOnePlaceCountUp) {
  RecordingReceiver receiver;
  testsupport::TouchInjector inject(&receiver);
  EXPECT_EQ(inject.tap(50, 50)->tapCount(), 1);
  inject.advance(0.2);
  EXPECT_EQ(inject.tap(52, 51)->tapCount(), 2);
  inject.advance(0.2);
  EXPECT_EQ(inject.tap(200, 200)->tapCount(), 1) << "far away";
  inject.advance(1.0);
  EXPECT_EQ(inject.tap(200, 200)->tapCount(), 1) << "too late";
}

TEST(TouchTest, ReportsThatDoNotFitAreDroppedWithALogLine) {
  RecordingReceiver receiver;
  testsupport::TouchInjector inject(&receiver);
  std::vector<std::string> log = captureLog([&] {
    EXPECT_EQ(inject.moved(1, 1), nullptr);
    EXPECT_EQ(inject.ended(1, 1), nullptr);
    EXPECT_EQ(inject.cancelled(), nullptr);
    inject.began(1, 1);
    EXPECT_EQ(inject.began(2, 2), nullptr);
  });
  EXPECT_EQ(log.size(), 4u);
  EXPECT_EQ(receiver.deliveries.size(), 1u);
}

TEST(TouchScriptTest, ParsesGoodLines) {
  const std::string text =
      "# a tap and a drag\n"
      "\n"
      "0.50 began 160 240\r\n"
      "  0.6 moved 161.5 250   \n"
      "0.6 ended 161.5 250\n"
      "1 began 10 20 3\n"
      "1.25 cancelled 10 20 3\n";
  auto touches = platform::parseTouchScript(text, "drag.txt");
  ASSERT_TRUE(touches);
  const std::vector<platform::TimedTouch> expected = {
      {0.5, TouchPhase::Began, {160, 240}, 0},    {0.6, TouchPhase::Moved, {161.5f, 250}, 0},
      {0.6, TouchPhase::Ended, {161.5f, 250}, 0}, {1.0, TouchPhase::Began, {10, 20}, 3},
      {1.25, TouchPhase::Cancelled, {10, 20}, 3},
  };
  EXPECT_EQ(*touches, expected);
  EXPECT_TRUE(platform::parseTouchScript("", "empty")->empty());
}

TEST(TouchScriptTest, RefusesMalformedLinesNamingThem) {
  const char* bad[] = {
      "0.5 began 160",           // too few fields
      "0.5 began 160 240 1 2",   // too many
      "soon began 160 240",      // time not a number
      "-1 began 160 240",        // negative time
      "nan began 160 240",       // not finite
      "0.5 pressed 160 240",     // unknown phase
      "0.5 stationary 160 240",  // not an event
      "0.5 began 160px 240",     // trailing garbage
      "0.5 began -3 240",        // off screen
      "0.5 began 1e9 240",       // absurd
      "0.5 began 160 240 12",    // finger out of range
      "0.5 began 160 240 1.5",   // finger not whole
  };
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    std::vector<std::string> log =
        captureLog([&] { EXPECT_FALSE(platform::parseTouchScript(std::string("0 began 1 1\n") + line, "t.txt")); });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("t.txt, line 2"), std::string::npos) << log[0];
  }
  std::vector<std::string> log =
      captureLog([] { EXPECT_FALSE(platform::parseTouchScript("1 began 1 1\n0.5 ended 1 1\n", "t.txt")); });
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("backwards"), std::string::npos);
}

TEST(TouchScriptTest, ReadsAFileAndRefusesAMissingOne) {
  testsupport::TempDir dir;
  auto touches = platform::readTouchFile(dir.write("t.txt", "0 began 1 2\n0.1 ended 1 2\n"));
  ASSERT_TRUE(touches);
  EXPECT_EQ(touches->size(), 2u);
  std::vector<std::string> log = captureLog([&] { EXPECT_FALSE(platform::readTouchFile(dir.file("none.txt"))); });
  EXPECT_EQ(log.size(), 1u);
}
