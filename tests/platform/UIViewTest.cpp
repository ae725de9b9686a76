// The view tree of the views over the GL view: drawing order, moves between
// superviews, refusals that would make a cycle, and subviews that outlive
// their superview.
#include <gtest/gtest.h>

#include "platform/UIView.h"

using platform::Ptr;
using platform::UIView;

namespace {

TEST(UIViewTest, SubviewsKeepTheirOrderAndMoveBetweenSuperviews) {
  Ptr<UIView> a = UIView::viewWithFrame({0, 0, 100, 100});
  Ptr<UIView> b = UIView::viewWithFrame({0, 0, 100, 100});
  Ptr<UIView> one = UIView::viewWithFrame({});
  Ptr<UIView> two = UIView::viewWithFrame({});
  Ptr<UIView> three = UIView::viewWithFrame({});
  a->addSubview(one.get());
  a->addSubview(two.get());
  a->insertSubview(three.get(), 0);
  EXPECT_EQ(a->subviews(), (std::vector<Ptr<UIView>>{three, one, two}));
  // Adding again brings a subview to the top.
  a->addSubview(three.get());
  EXPECT_EQ(a->subviews(), (std::vector<Ptr<UIView>>{one, two, three}));

  b->addSubview(one.get());
  EXPECT_EQ(one->superview(), b.get());
  EXPECT_EQ(a->subviews(), (std::vector<Ptr<UIView>>{two, three}));

  // A view never holds itself or one of its ancestors.
  one->addSubview(b.get());
  one->addSubview(one.get());
  EXPECT_TRUE(one->subviews().empty());
  EXPECT_EQ(b->superview(), nullptr);
}

TEST(UIViewTest, SubviewThatOutlivesItsSuperviewHasNone) {
  Ptr<UIView> child = UIView::viewWithFrame({});
  {
    Ptr<UIView> parent = UIView::viewWithFrame({});
    parent->addSubview(child.get());
    EXPECT_EQ(child->superview(), parent.get());
  }
  EXPECT_EQ(child->superview(), nullptr);
  child->removeFromSuperview();
  child->setNeedsDisplay();
}

}  // namespace
