#pragma once
// CCArray: an ordered array of objects over one ccArray record. Members are
// retained while in the array and compared by pointer identity. Iterate it
// with a range-for (the whole storage in one batch, as the engine's fast
// enumeration does) or read `data` directly in hot paths.

#include <string>
#include <vector>

#include "Support/ccCArray.h"
#include "platform/ClassInfo.h"
#include "platform/Coding.h"
#include "platform/Ptr.h"

class CCArray : public platform::Object, public platform::Coding {
 public:
  OBJECT_DECLARE_CLASS(CCArray)

  // The platform's immutable array: owning references in order.
  using NSArray = std::vector<platform::Ptr<platform::Object>>;
  // Comparison result of sortUsingFunction: -1 ascending, 0 same, 1 descending.
  typedef int (*Comparator)(platform::Object* a, platform::Object* b, void* context);

  static platform::Ptr<CCArray> array();
  static platform::Ptr<CCArray> arrayWithCapacity(unsigned capacity);
  static platform::Ptr<CCArray> arrayWithArray(const CCArray* other);
  static platform::Ptr<CCArray> arrayWithNSArray(const NSArray& other);

  CCArray() = default;
  // Capacity 2.
  bool init();
  bool initWithCapacity(unsigned capacity);
  bool initWithArray(const CCArray* other);
  bool initWithNSArray(const NSArray& other);
  // The members archived under "nsarray" (as the platform's array); false,
  // logged, when the key holds no readable array.
  bool initWithCoder(platform::KeyedObjectUnarchiver& coder) override;
  void encodeWithCoder(platform::KeyedObjectArchiver& coder) const override;
  // A new array sharing (and retaining) the same members.
  platform::Ptr<CCArray> copy() const;

  unsigned count() const { return data->count; }
  unsigned capacity() const { return data->capacity; }
  unsigned indexOfObject(const platform::Object* object) const { return ccArrayIndexOfObject(data, object); }
  bool containsObject(const platform::Object* object) const { return ccArrayHasObject(data, object); }
  // Asserts index < count. Not retained.
  platform::Object* objectAtIndex(unsigned index) const;
  // Null when empty.
  platform::Object* lastObject() const;
  // Null when empty.
  platform::Object* randomObject() const;
  NSArray getNSArray() const;
  // Members at the same index are isEqual, over this array's count; false
  // when other is shorter.
  bool isEqualToArray(const CCArray* other) const;

  void addObject(platform::Object* object) { ccArrayAddObject(data, object); }
  void addObjectsFromArray(const CCArray* other);
  void addObjectsFromNSArray(const NSArray& other);
  void insertObject(platform::Object* object, unsigned index) { ccArrayInsertObjectAtIndex(data, object, index); }
  void removeObject(const platform::Object* object) { ccArrayEraseObject(data, object); }
  void removeObjectAtIndex(unsigned index) { ccArrayEraseObjectAt(data, index); }
  void fastRemoveObject(const platform::Object* object) { ccArrayQuickEraseObject(data, object); }
  void fastRemoveObjectAtIndex(unsigned index) { ccArrayQuickEraseAt(data, index); }
  void removeObjectsInArray(const CCArray* other);
  void removeLastObject();
  void removeAllObjects() { ccArrayReleaseAll(data); }
  // Nothing when either is absent.
  void exchangeObject(const platform::Object* object1, const platform::Object* object2);
  void exchangeObjectAtIndex(unsigned index1, unsigned index2) { ccArraySwapObjectsAtIndexes(data, index1, index2); }
  // The new member is retained before the old one is released.
  void replaceObjectAtIndex(unsigned index, platform::Object* object);
  void reverseObjects();
  void reduceMemoryFootprint() { ccArrayShrink(data); }

  void makeObjectsPerformSelector(const std::string& selector) { ccArraySendToAll(data, selector); }
  void makeObjectsPerformSelector(const std::string& selector, platform::Object* object) {
    ccArraySendToAllWithObject(data, selector, object);
  }
  void makeObjectPerformSelectorWithArrayObjects(platform::Object* object, const std::string& selector) {
    ccArraySendEachToObject(data, object, selector);
  }

  void insertionSortUsingCFuncComparator(ccSlotComparator comparator) { ccArrayInsertionSortSlots(data, comparator); }
  void qsortUsingCFuncComparator(ccSlotComparator comparator);
  void mergesortLUsingCFuncComparator(ccSlotComparator comparator) {
    ccArrayMergeSortSlots(data, sizeof(platform::Object*), comparator);
  }
  // Insertion sort; a pair is out of order when the selector, sent to the
  // earlier member with the later one, answers exactly 1.
  void insertionSort(const std::string& selector);
  // Merge sort through replaceObjectAtIndex; ascending, not stable.
  void sortUsingFunction(Comparator function, void* context);
  // sortUsingFunction with the selector sent to the first object with the second.
  void sortUsingSelector(const std::string& selector);

  platform::Object** begin() const { return data->slots; }
  platform::Object** end() const { return data->slots + data->count; }

  std::string description() const override;

  ccArray* data = nullptr;

 protected:
  ~CCArray() override;
};
