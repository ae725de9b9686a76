/*
 * These tests cover CCArray, a growable array that retains its members, and the lower-level
 * ccCArray of raw values. ArrayItem is the member used throughout. It appends its value to the
 * fixture's destroyed list when it is freed, equals any item of the same value, can be archived,
 * and registers "compare:" and "bump" so they can be called by name. The fixture's arrayOf builds
 * arrays whose only reference to each item is the array, so retain counts and destruction order
 * show exactly what a method retained or released. The tests check capacity growth, assertions,
 * removal order, equality, keyed archives and the sort variants against their comparators.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Support/CCArray.h"
#include "platform/Assert.h"
#include "platform/ClassInfo.h"
#include "platform/KeyedObjectArchiver.h"
#include "platform/KeyedObjectUnarchiver.h"
#include "platform/Value.h"
#include "support/LogCapture.h"

using platform::Object;
using platform::Ptr;

namespace {

// A member that records when it is destroyed, is equal to any item of the
// same value and can be archived.
class ArrayItem : public Object, public platform::Coding {
 public:
  OBJECT_DECLARE_CLASS(ArrayItem)
  ArrayItem() = default;
  // When destroyed is given, the destructor appends the value to it, so a test can see which items
  // were freed and in what order.
  ArrayItem(int value, std::vector<int>* destroyed = nullptr) : value(value), destroyed_(destroyed) {}
  int compare(ArrayItem* other) { return value < other->value ? -1 : value > other->value ? 1 : 0; }
  // Equality is by type and value only, so items in different arrays, or ones rebuilt from an
  // archive, compare equal when their values match.
  bool isEqual(const Object* other) const override {
    auto* item = dynamic_cast<const ArrayItem*>(other);
    return item && item->value == value;
  }
  void encodeWithCoder(platform::KeyedObjectArchiver& coder) const override { coder.encodeInteger(value, "value"); }
  // Decoding fails when "value" is absent, which makes the whole unarchive fail.
  bool initWithCoder(platform::KeyedObjectUnarchiver& coder) override {
    if (!coder.containsValueForKey("value")) return false;
    value = static_cast<int>(coder.decodeIntegerForKey("value"));
    return true;
  }
  void bump() { ++value; }
  int value = 0;

 protected:
  // The destructor is protected, so items cannot be deleted directly or live on the stack; they
  // are freed through their reference count.
  ~ArrayItem() override {
    if (destroyed_) destroyed_->push_back(value);
  }

 private:
  std::vector<int>* destroyed_ = nullptr;
};

}  // namespace

// Registering the methods by name lets makeObjectsPerformSelector("bump") and
// sortUsingSelector("compare:") find them; a name not registered here asserts.
OBJECT_DEFINE_CLASS(ArrayItem, platform::Object, [](platform::ClassInfo& c) {
  c.addMethod(platform::Purpose::Callback, "compare:", &ArrayItem::compare);
  c.addMethod(platform::Purpose::Callback, "bump", &ArrayItem::bump);
})

namespace {

// This static initializer registers the decoder under "ArrayItem" before any test runs, so
// archived items can be rebuilt. The comma expression only gives the constant a value.
[[maybe_unused]] const bool kItemDecoderRegistered =
    (platform::KeyedObjectUnarchiver::registerClass("ArrayItem", &platform::KeyedObjectUnarchiver::decode<ArrayItem>),
     true);

class ArrayTest : public ::testing::Test {
 protected:
  Ptr<ArrayItem> item(int value) {
    // The returned Ptr is the only owner. A temporary passed as item(v).get() outlives its Ptr
    // only through the retain that the array takes.
    auto i = platform::makeObject<ArrayItem>(value, &destroyed);
    return i;
  }
  static std::vector<int> values(const CCArray* arr) {
    std::vector<int> out;
    // Every member is assumed to be an ArrayItem; the nested array in the archive test is read
    // through its own call.
    for (Object* o : *arr) out.push_back(static_cast<ArrayItem*>(o)->value);
    return out;
  }
  Ptr<CCArray> arrayOf(std::initializer_list<int> vals) {
    auto arr = CCArray::array();
    for (int v : vals) arr->addObject(item(v).get());
    return arr;
  }
  std::vector<int> destroyed;
};

TEST_F(ArrayTest, CapacityDoublesFromOneAndShrinksOnRequestOnly) {
  // A requested capacity of 0 becomes 1, and the capacity doubles each time the array is full: 1,
  // 2, 4. A plain array() starts at 2.
  auto arr = CCArray::arrayWithCapacity(0);
  EXPECT_EQ(arr->capacity(), 1u);
  std::vector<unsigned> capacities;
  for (int i = 0; i < 3; ++i) {
    arr->addObject(item(i).get());
    capacities.push_back(arr->capacity());
  }
  EXPECT_EQ(capacities, (std::vector<unsigned>{1, 2, 4}));
  EXPECT_EQ(CCArray::array()->capacity(), 2u);

  // Members are released from last to first, and the capacity of 4 stays until
  // reduceMemoryFootprint, which takes an empty array down to 1.
  arr->removeAllObjects();
  EXPECT_EQ(destroyed, (std::vector<int>{2, 1, 0}));  // last to first
  EXPECT_EQ(arr->capacity(), 4u);
  arr->reduceMemoryFootprint();
  EXPECT_EQ(arr->capacity(), 1u);
}

TEST_F(ArrayTest, DuplicatesHoldOneRetainEachAndRemoveFirstOccurrence) {
  auto a = item(1), b = item(2);
  auto arr = CCArray::array();
  arr->addObject(a.get());
  arr->addObject(b.get());
  arr->addObject(a.get());
  // One reference comes from the test's Ptr and one from each time a was added, which makes 3.
  // removeObject drops only the first occurrence, which leaves [2, 1] and a count of 2.
  EXPECT_EQ(a->retainCount(), 3u);
  arr->removeObject(a.get());
  EXPECT_EQ(values(arr.get()), (std::vector<int>{2, 1}));
  EXPECT_EQ(a->retainCount(), 2u);
  // A value not in the array is ignored, and a null pointer's index is CC_INVALID_INDEX rather
  // than an assertion.
  arr->removeObject(item(9).get());  // absent: nothing
  EXPECT_EQ(arr->count(), 2u);
  EXPECT_EQ(arr->indexOfObject(b.get()), 0u);
  EXPECT_EQ(arr->indexOfObject(nullptr), CC_INVALID_INDEX);
}

TEST_F(ArrayTest, IndexAssertionsNameTheCountAndIndex) {
  auto arr = arrayOf({1, 2});
  try {
    arr->objectAtIndex(2);
    FAIL() << "no assertion";
  } catch (const platform::AssertionFailure& e) {
    EXPECT_NE(std::string(e.what()).find("index out of range in objectAtIndex(2), index 2"), std::string::npos)
        << e.what();
  }
  // Inserting at an index equal to the count appends; one past it asserts. On an empty array,
  // removeLastObject asserts, while lastObject and randomObject return null.
  arr->insertObject(item(3).get(), 2);  // index == count appends
  EXPECT_EQ(values(arr.get()), (std::vector<int>{1, 2, 3}));
  EXPECT_THROW(arr->insertObject(item(4).get(), 4), platform::AssertionFailure);
  EXPECT_THROW(arr->exchangeObjectAtIndex(0, 3), platform::AssertionFailure);
  EXPECT_THROW(CCArray::array()->removeLastObject(), platform::AssertionFailure);
  EXPECT_THROW(arr->removeObjectAtIndex(3), platform::AssertionFailure);
  EXPECT_EQ(CCArray::array()->lastObject(), nullptr);
  EXPECT_EQ(CCArray::array()->randomObject(), nullptr);
}

TEST_F(ArrayTest, RemovalOrderAndReversal) {
  auto fast = arrayOf({1, 2, 3});
  // The fast removal moves the last member into the gap, so [1, 2, 3] becomes [3, 2];
  // removeObjectAtIndex shifts the rest and keeps their order.
  fast->fastRemoveObjectAtIndex(0);
  EXPECT_EQ(values(fast.get()), (std::vector<int>{3, 2}));
  auto ordered = arrayOf({1, 2, 3});
  ordered->removeObjectAtIndex(0);
  EXPECT_EQ(values(ordered.get()), (std::vector<int>{2, 3}));

  auto rev = arrayOf({1, 2, 3, 4, 5});
  rev->reverseObjects();
  EXPECT_EQ(values(rev.get()), (std::vector<int>{5, 4, 3, 2, 1}));

  auto ex = arrayOf({1, 2});
  // When the second object is not a member, nothing is swapped.
  ex->exchangeObject(ex->objectAtIndex(0), item(7).get());  // second absent: unchanged
  EXPECT_EQ(values(ex.get()), (std::vector<int>{1, 2}));
  ex->exchangeObject(ex->objectAtIndex(0), ex->objectAtIndex(1));
  EXPECT_EQ(values(ex.get()), (std::vector<int>{2, 1}));
}

TEST_F(ArrayTest, ReplaceRetainsTheNewMemberBeforeReleasingTheOld) {
  auto arr = CCArray::array();
  {
    auto a = item(1);
    arr->addObject(a.get());
  }
  // Replacing a member with itself must not free it on the way.
  arr->replaceObjectAtIndex(0, arr->objectAtIndex(0));
  EXPECT_TRUE(destroyed.empty());
  arr->replaceObjectAtIndex(0, item(2).get());
  EXPECT_EQ(destroyed, (std::vector<int>{1}));
  EXPECT_EQ(values(arr.get()), (std::vector<int>{2}));
}

TEST_F(ArrayTest, EnumerationAndCopiesShareMembers) {
  auto empty = CCArray::array();
  int seen = 0;
  for (Object* o : *empty) (void)o, ++seen;
  EXPECT_EQ(seen, 0);

  auto arr = arrayOf({1, 2, 3});
  // The copy retains the same members, so each has a count of 2: one from each array.
  auto copy = arr->copy();
  EXPECT_TRUE(copy->isEqualToArray(arr.get()));
  EXPECT_EQ(copy->objectAtIndex(0)->retainCount(), 2u);
  EXPECT_FALSE(arr->isEqualToArray(CCArray::array().get()));  // shorter other
  auto fromNS = CCArray::arrayWithNSArray(arr->getNSArray());
  EXPECT_TRUE(fromNS->isEqualToArray(arr.get()));
  // Appending the array to itself doubles it. Removing copy's members then takes one occurrence of
  // each value, leaving [1, 2, 3].
  arr->addObjectsFromArray(arr.get());  // appending itself doubles it
  EXPECT_EQ(values(arr.get()), (std::vector<int>{1, 2, 3, 1, 2, 3}));
  arr->removeObjectsInArray(copy.get());
  EXPECT_EQ(values(arr.get()), (std::vector<int>{1, 2, 3}));
}

TEST_F(ArrayTest, EqualityAsksEachMemberOverTheReceiversCount) {
  // Only the receiver's count of members is compared, member by member with isEqual. An other
  // array that is longer but shares the prefix is equal; one that is shorter is not.
  struct Case {
    std::initializer_list<int> receiver, other;
    bool equal;
  } cases[] = {
      {{1, 2, 3}, {1, 2, 3}, true},                                    // other objects of the same values
      {{1, 2, 3}, {1, 2, 4}, false}, {{1, 2, 3}, {1, 2, 3, 4}, true},  // only the receiver's count is compared
      {{1, 2, 3}, {1, 2}, false},    {{}, {}, true},
  };
  for (const Case& c : cases) {
    auto receiver = arrayOf(c.receiver), other = arrayOf(c.other);
    EXPECT_EQ(receiver->isEqualToArray(other.get()), c.equal) << values(receiver.get()).size();
  }
}

TEST_F(ArrayTest, KeyedArchiveKeepsMembersOrderAndSharing) {
  auto inner = arrayOf({5});
  auto shared = item(4);
  // The array is [1, 2, shared, inner, shared]: positions 2 and 4 are one object, and position 3
  // is a nested array.
  auto arr = arrayOf({1, 2});
  arr->addObject(shared.get());
  arr->addObject(inner.get());
  arr->addObject(shared.get());

  platform::Value::Data bytes = platform::KeyedObjectArchiver::archivedDataWithRootObject(arr.get());
  ASSERT_FALSE(bytes.empty());
  // The platform's layout: the root's members sit under "nsarray" as an NSArray.
  auto archive = platform::Value::fromPlistData(bytes.data(), bytes.size());
  ASSERT_TRUE(archive);
  EXPECT_EQ((*archive)["$archiver"].asString(), "NSKeyedArchiver");
  const platform::Value::Array& objects = (*archive)["$objects"].asArray();
  // The root's "nsarray" key points to an NSArray object whose "NS.objects" holds five references;
  // the shared item appears twice under one reference.
  const platform::Value& root = objects.at(*(*archive)["$top"]["root"].asUid());
  const platform::Value& nsarray = objects.at(*root["nsarray"].asUid());
  EXPECT_EQ(objects.at(*nsarray["$class"].asUid())["$classname"].asString(), "NSArray");
  ASSERT_EQ(nsarray["NS.objects"].size(), 5u);
  EXPECT_EQ(nsarray["NS.objects"][2], nsarray["NS.objects"][4]);  // one object, written once

  Ptr<Object> read = platform::KeyedObjectUnarchiver::unarchiveObjectWithData(bytes);
  auto* back = dynamic_cast<CCArray*>(read.get());
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->count(), 5u);
  // Index 3 is skipped here because the nested array is checked below. The rebuilt items equal the
  // originals by value but are new objects.
  for (unsigned i : {0u, 1u, 2u, 4u}) EXPECT_TRUE(back->objectAtIndex(i)->isEqual(arr->objectAtIndex(i))) << i;
  EXPECT_NE(back->objectAtIndex(0), arr->objectAtIndex(0));
  EXPECT_EQ(back->objectAtIndex(2), back->objectAtIndex(4));  // still shared
  // Only the rebuilt array refers to the shared item, and each of its two places holds one retain.
  EXPECT_EQ(back->objectAtIndex(2)->retainCount(), 2u);       // the array's two presences
  auto* nested = dynamic_cast<CCArray*>(back->objectAtIndex(3));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(values(nested), (std::vector<int>{5}));
}

TEST_F(ArrayTest, KeyedArchivesThatCannotBeReadFailWithALogLine) {
  using platform::Value;
  // Every hand-built archive puts "$null" at index 0 and the root object at index 1. object()
  // attaches a "$class" reference, and nsArray() wraps member references under "NS.objects".
  auto archiveOf = [](Value::Array objects) {
    Value::Dictionary archive{{"$archiver", Value("NSKeyedArchiver")},
                              {"$version", Value(100000)},
                              {"$top", Value(Value::Dictionary{{"root", Value(Value::Uid{1})}})},
                              {"$objects", Value(std::move(objects))}};
    return Value(std::move(archive)).toBinary();
  };
  auto classOf = [](const char* name) { return Value(Value::Dictionary{{"$classname", Value(name)}}); };
  auto object = [](uint64_t cls, Value::Dictionary keys) {
    keys["$class"] = Value(Value::Uid{cls});
    return Value(std::move(keys));
  };
  auto uid = [](uint64_t n) { return Value(Value::Uid{n}); };
  auto nsArray = [&](uint64_t cls, Value::Array members) {
    return object(cls, {{"NS.objects", Value(std::move(members))}});
  };
  struct Case {
    const char* name;
    Value::Data bytes;
  } cases[] = {
      {"not a property list", {'n', 'o', 'p', 'e'}},
      {"a class nobody registered", archiveOf({Value("$null"), object(2, {}), classOf("CCDirector")})},
      {"no nsarray key", archiveOf({Value("$null"), object(2, {}), classOf("CCArray")})},
      {"nsarray is not an array",
       archiveOf({Value("$null"), object(2, {{"nsarray", uid(3)}}), classOf("CCArray"), object(2, {})})},
      {"a member out of range", archiveOf({Value("$null"), object(2, {{"nsarray", uid(3)}}), classOf("CCArray"),
                                           nsArray(4, {uid(9)}), classOf("NSArray")})},
      {"a nil member", archiveOf({Value("$null"), object(2, {{"nsarray", uid(3)}}), classOf("CCArray"),
                                  nsArray(4, {uid(0)}), classOf("NSArray")})},
      {"an array that holds itself", archiveOf({Value("$null"), object(2, {{"nsarray", uid(3)}}), classOf("CCArray"),
                                                nsArray(4, {uid(1)}), classOf("NSArray")})},
      {"a member that is the inner array itself",
       archiveOf({Value("$null"), object(2, {{"nsarray", uid(3)}}), classOf("CCArray"), nsArray(4, {uid(3)}),
                  classOf("NSArray")})},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture log;
    EXPECT_EQ(platform::KeyedObjectUnarchiver::unarchiveObjectWithData(c.bytes), nullptr) << c.name;
    EXPECT_TRUE(log.contains("KeyedObjectUnarchiver: ")) << c.name;
  }

  // Arrays nested deeper than the reader follows.
  auto outer = arrayOf({1});
  // The loop wraps the one-item array kMaxDepth + 1 times. Writing still succeeds, but reading
  // refuses the result as nested too deeply.
  for (int i = 0; i < platform::KeyedObjectUnarchiver::kMaxDepth + 1; ++i) {
    auto wrapper = CCArray::array();
    wrapper->addObject(outer.get());
    outer = wrapper;
  }
  testsupport::LogCapture log;
  Value::Data deep = platform::KeyedObjectArchiver::archivedDataWithRootObject(outer.get());
  ASSERT_FALSE(deep.empty());
  EXPECT_EQ(platform::KeyedObjectUnarchiver::unarchiveObjectWithData(deep), nullptr);
  EXPECT_TRUE(log.contains("nested too deeply"));

  // A member that cannot be archived fails the whole archive.
  auto mixed = arrayOf({1});
  mixed->addObject(platform::makeObject<Object>().get());
  EXPECT_TRUE(platform::KeyedObjectArchiver::archivedDataWithRootObject(mixed.get()).empty());
  EXPECT_TRUE(log.contains("cannot be archived"));
}

TEST_F(ArrayTest, SendingNamedMethodsReachesEveryMember) {
  auto arr = arrayOf({1, 2});
  arr->makeObjectsPerformSelector("bump");
  EXPECT_EQ(values(arr.get()), (std::vector<int>{2, 3}));
  EXPECT_THROW(arr->makeObjectsPerformSelector("notRegistered"), platform::AssertionFailure);
}

// The merge and insertion sorts pass pointers to slots, hence the extra level of indirection. The
// key is value / 10.
int compareSlots(const void* a, const void* b) {
  int va = (*static_cast<ArrayItem*const*>(a))->value / 10, vb = (*static_cast<ArrayItem*const*>(b))->value / 10;
  return va < vb ? -1 : va > vb ? 1 : 0;
}
// This comparator returns 2 or -1 and never 1.
int compareReturningTwo(const void* a, const void* b) {
  return (*static_cast<ArrayItem* const*>(a))->value > (*static_cast<ArrayItem* const*>(b))->value ? 2 : -1;
}
// sortUsingFunction passes the members themselves, with a context pointer that is not used here.
int compareObjects(Object* a, Object* b, void*) {
  int va = static_cast<ArrayItem*>(a)->value / 10, vb = static_cast<ArrayItem*>(b)->value / 10;
  return va < vb ? -1 : va > vb ? 1 : 0;
}

TEST_F(ArrayTest, SortsByComparator) {
  // Values / 10 is the key; the units digit shows the original order.
  auto merge = arrayOf({40, 31, 20, 10, 32, 21, 11, 33, 41});
  merge->mergesortLUsingCFuncComparator(compareSlots);
  EXPECT_EQ(values(merge.get()), (std::vector<int>{10, 11, 20, 21, 31, 32, 33, 40, 41}));  // stable

  auto insertion = arrayOf({20, 10, 11, 30});
  insertion->insertionSortUsingCFuncComparator(compareSlots);
  EXPECT_EQ(values(insertion.get()), (std::vector<int>{10, 11, 20, 30}));
  auto untouched = arrayOf({3, 1, 2});
  // The insertion sort swaps only when the comparator returns exactly 1, so a return of 2 leaves
  // [3, 1, 2] as it is.
  untouched->insertionSortUsingCFuncComparator(compareReturningTwo);  // only exactly 1 swaps
  EXPECT_EQ(values(untouched.get()), (std::vector<int>{3, 1, 2}));

  // A caller naming the 4-byte width of a 32-bit machine still moves whole pointers.
  auto narrow = arrayOf({40, 30, 20, 10});
  // The width of 4 is passed as a 32-bit caller would pass it, yet the sort and the swap still
  // move whole pointers.
  ccArrayMergeSortSlots(narrow->data, 4, compareSlots);
  EXPECT_EQ(values(narrow.get()), (std::vector<int>{10, 20, 30, 40}));
  ccSwapSlots(&narrow->data->slots[0], &narrow->data->slots[3], 4);
  EXPECT_EQ(values(narrow.get()), (std::vector<int>{40, 20, 30, 10}));

  auto q = arrayOf({30, 10, 20});
  q->qsortUsingCFuncComparator(compareSlots);
  EXPECT_EQ(values(q.get()), (std::vector<int>{10, 20, 30}));
}

TEST_F(ArrayTest, SortUsingFunctionIsAscendingAndPutsTheRightRunFirstOnTies) {
  auto three = arrayOf({30, 10, 20});
  three->sortUsingFunction(compareObjects, nullptr);
  EXPECT_EQ(values(three.get()), (std::vector<int>{10, 20, 30}));
  auto ties = arrayOf({10, 11});
  ties->sortUsingFunction(compareObjects, nullptr);
  // On a tie the right run goes first, so [10, 11] becomes [11, 10]. No item is freed while
  // sorting.
  EXPECT_EQ(values(ties.get()), (std::vector<int>{11, 10}));
  EXPECT_TRUE(destroyed.empty());

  auto bySelector = arrayOf({5, 9, 1, 7, 3, 8, 2, 6, 4});
  bySelector->sortUsingSelector("compare:");
  EXPECT_EQ(values(bySelector.get()), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // After the selector sort, each member still has exactly one retain: the sort adds none and
  // drops none.
  for (Object* o : *bySelector) EXPECT_EQ(o->retainCount(), 1u);
  auto insertion = arrayOf({3, 1, 2});
  insertion->insertionSort("compare:");
  EXPECT_EQ(values(insertion.get()), (std::vector<int>{1, 2, 3}));
}

TEST_F(ArrayTest, MergeSortsAgreeWithAStableSortForEverySize) {
  // A fixed seed keeps the inputs the same from run to run. Sizes 0 to 39 cover the empty, single,
  // odd and even cases, and the units digit marks the input order.
  std::srand(7);
  for (int n = 0; n < 40; ++n) {
    std::vector<int> input;
    for (int i = 0; i < n; ++i) input.push_back((std::rand() % 8) * 10 + i % 10);
    auto slots = CCArray::array(), byFunction = CCArray::array();
    for (int v : input) {
      auto it = item(v);
      slots->addObject(it.get());
      byFunction->addObject(it.get());
    }
    std::vector<int> expected = input;
    std::stable_sort(expected.begin(), expected.end(), [](int a, int b) { return a / 10 < b / 10; });
    slots->mergesortLUsingCFuncComparator(compareSlots);
    EXPECT_EQ(values(slots.get()), expected) << n;

    // sortUsingFunction does not keep ties in order, so its result is checked only for sorted keys
    // and the same members. Each item has two retains because both arrays hold it after the loop's
    // Ptr is gone.
    byFunction->sortUsingFunction(compareObjects, nullptr);
    std::vector<int> got = values(byFunction.get());
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end(), [](int a, int b) { return a / 10 < b / 10; })) << n;
    EXPECT_TRUE(std::is_permutation(got.begin(), got.end(), input.begin(), input.end())) << n;
    for (Object* o : *byFunction) EXPECT_EQ(o->retainCount(), 2u);
  }
}

TEST(CArrayTest, InsertRefusesAFullArrayOrAnIndexPastTheCount) {
  // ccCArray holds raw values in a fixed capacity of 3. Inserting 20 at index 1 shifts 30 right,
  // which gives [10, 20, 30].
  ccCArray* arr = ccCArrayCreate(3);
  ccCArrayInsertValueAtIndex(arr, 10, 0);
  ccCArrayInsertValueAtIndex(arr, 30, 1);
  ccCArrayInsertValueAtIndex(arr, 20, 1);
  EXPECT_EQ(std::vector<CCARRAY_ID>(arr->slots, arr->slots + arr->count), (std::vector<CCARRAY_ID>{10, 20, 30}));
  EXPECT_THROW(ccCArrayInsertValueAtIndex(arr, 40, 3), platform::AssertionFailure);  // full
  // After one erase the count is 2, so index 3 is past the count and asserts, and the contents
  // stay [20, 30]. ccCArrayDestroy also accepts null.
  ccCArrayEraseValueAt(arr, 0);
  EXPECT_THROW(ccCArrayInsertValueAtIndex(arr, 40, 3), platform::AssertionFailure);  // past the count
  EXPECT_EQ(std::vector<CCARRAY_ID>(arr->slots, arr->slots + arr->count), (std::vector<CCARRAY_ID>{20, 30}));
  ccCArrayDestroy(arr);
  ccCArrayDestroy(nullptr);
}

}  // namespace
