#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/AutoreleasePool.h"
#include "platform/ClassInfo.h"
#include "platform/Ptr.h"

using platform::AutoreleasePool;
using platform::ClassInfo;
using platform::Object;
using platform::Ptr;
using platform::Purpose;

namespace {

int destroyed = 0;

class Probe : public Object {
 public:
  OBJECT_DECLARE_CLASS(Probe)
  bool init() { return true; }
  void onOkClick(Object* sender) { clicks.push_back(sender); }
  std::string moveCommandExecute(int value) { return "moved " + std::to_string(value); }
  std::vector<Object*> clicks;

 protected:
  ~Probe() override { ++destroyed; }
};

OBJECT_DEFINE_CLASS(Probe, Object, [](ClassInfo& c) {
  c.addMethod(Purpose::ClickHandler, "onOkClick:", &Probe::onOkClick);
  c.addMethod(Purpose::CommandHandler, "moveCommandExecute:", &Probe::moveCommandExecute);
})

class FailingInit : public Object {
 public:
  OBJECT_DECLARE_CLASS(FailingInit)
  bool init() { return false; }
};
OBJECT_DEFINE_CLASS(FailingInit, Object)

class DerivedProbe : public Probe {
 public:
  OBJECT_DECLARE_CLASS(DerivedProbe)
};
OBJECT_DEFINE_CLASS(DerivedProbe, Probe)

}  // namespace

TEST(ObjectModel, DestroyedExactlyWhenCountReachesZero) {
  destroyed = 0;
  Ptr<Probe> a = platform::makeObject<Probe>();
  EXPECT_EQ(a->retainCount(), 1u);
  {
    Ptr<Probe> b = a;
    Ptr<Object> c = b;
    EXPECT_EQ(a->retainCount(), 3u);
  }
  EXPECT_EQ(a->retainCount(), 1u);
  a->retain();
  a->release();
  EXPECT_EQ(destroyed, 0);
  Probe* raw = a.get();
  Ptr<Probe> moved = std::move(a);
  EXPECT_EQ(raw->retainCount(), 1u);
  moved.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST(ObjectModel, PoolDrainsWhatWasPutInIt) {
  destroyed = 0;
  {
    AutoreleasePool pool;
    Probe* p = new Probe();  // count 1, handed to the pool
    p->autorelease();
    Ptr<Probe> kept(new Probe());  // count 2: one for kept, one for the pool
    kept->autorelease();
    EXPECT_EQ(pool.count(), 2u);
    pool.drain();
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kept->retainCount(), 1u);
    EXPECT_EQ(pool.count(), 0u);
    // Nested pools: the inner one takes what is autoreleased while it exists.
    {
      AutoreleasePool inner;
      (new Probe())->autorelease();
      EXPECT_EQ(AutoreleasePool::current(), &inner);
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(AutoreleasePool::current(), &pool);
  }
  EXPECT_EQ(destroyed, 3);
}

TEST(ObjectModel, RegistryFindsOnlyWhatWasRegisteredForThePurpose) {
  EXPECT_EQ(ClassInfo::classNamed("NeverRegisteredClass"), nullptr);
  const ClassInfo* probeClass = ClassInfo::classNamed("Probe");
  ASSERT_NE(probeClass, nullptr);
  EXPECT_EQ(probeClass->superclass(), &Object::staticClass());

  Ptr<Object> made = probeClass->createInstance();
  ASSERT_TRUE(made);
  EXPECT_TRUE(made->isKindOfClass(Probe::staticClass()));
  EXPECT_FALSE(ClassInfo::classNamed("FailingInit")->createInstance());

  // Required base: a class of another lineage is not found under that role.
  EXPECT_NE(ClassInfo::classNamed("DerivedProbe", Probe::staticClass()), nullptr);
  EXPECT_EQ(ClassInfo::classNamed("FailingInit", Probe::staticClass()), nullptr);

  Ptr<DerivedProbe> d = platform::makeObject<DerivedProbe>();
  EXPECT_TRUE(d->respondsToSelector("onOkClick:", Purpose::ClickHandler));   // inherited
  EXPECT_FALSE(d->respondsToSelector("onOkClick:", Purpose::CommandHandler));  // wrong purpose
  EXPECT_FALSE(d->respondsToSelector("onNothingClick:", Purpose::ClickHandler));
  EXPECT_FALSE(d->respondsToSelector("description", Purpose::ClickHandler));

  d->performSelector("onOkClick:", Purpose::ClickHandler, {static_cast<Object*>(d.get())});
  ASSERT_EQ(d->clicks.size(), 1u);
  EXPECT_EQ(d->clicks[0], d.get());
  auto result = d->performSelector("moveCommandExecute:", Purpose::CommandHandler, {5});
  EXPECT_EQ(std::any_cast<std::string>(result), "moved 5");

  EXPECT_THROW(d->performSelector("onNothingClick:", Purpose::ClickHandler), platform::AssertionFailure);
  EXPECT_THROW(d->performSelector("moveCommandExecute:", Purpose::CommandHandler, {std::string("x")}),
               platform::AssertionFailure);
}

TEST(ObjectModel, AssertionNamesFileAndLine) {
  try {
    PLATFORM_ASSERT(1 + 1 == 3, "arithmetic");
    FAIL();
  } catch (const platform::AssertionFailure& e) {
    EXPECT_EQ(std::string(e.what()), "platform/ObjectModelTest:" + std::to_string(__LINE__ - 3) + ": arithmetic");
  }
}
