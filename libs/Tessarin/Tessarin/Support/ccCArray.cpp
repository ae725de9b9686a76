/*
 * Implements the two array records as free functions on a plain struct. ccArray members are
 * retained when stored and released when removed or when the record is destroyed. Growth goes
 * through ccArrayReserveExtra, which doubles the capacity, so the NoResize adders rely on the
 * caller having reserved room first. Removals either shift later slots down with memmove or move
 * the last member into the hole. Either way, they release the removed member only after count and
 * slots agree again. ccCArray uses the same layout for plain values, with a fixed capacity and no
 * reference counting.
 */
#include "Support/ccCArray.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ccMacros.h"

using platform::Object;

namespace {

// Wraps realloc, which returns null on failure and leaves the old block valid. Callers therefore
// assert before storing the result or changing the capacity.
template <class T>
T* reallocSlots(T* slots, unsigned capacity) {
  return static_cast<T*>(std::realloc(slots, sizeof(T) * capacity));
}

}  // namespace

ccArray* ccArrayCreate(unsigned capacity) {
  if (capacity == 0) capacity = 1;
  auto* arr = static_cast<ccArray*>(std::malloc(sizeof(ccArray)));
  CCAssert(arr != nullptr, "ccArrayCreate failed. Not enough memory");
  arr->count = 0;
  arr->capacity = capacity;
  arr->slots = static_cast<Object**>(std::calloc(capacity, sizeof(Object*)));
  CCAssert(arr->slots != nullptr, "ccArrayCreate failed. Not enough memory");
  return arr;
}

void ccArrayDestroy(ccArray* arr) {
  if (!arr) return;
  ccArrayReleaseAll(arr);
  std::free(arr->slots);
  std::free(arr);
}

void ccArrayReleaseAll(ccArray* arr) {
  // The count drops before each release, so a member whose destructor inspects the array does not
  // see itself still counted.
  while (arr->count > 0) {
    --arr->count;
    arr->slots[arr->count]->release();
  }
}

void ccArrayDoubleCapacity(ccArray* arr) {
  Object** grown = reallocSlots(arr->slots, arr->capacity * 2);
  CCAssert(grown != nullptr, "ccArrayDoubleCapacity failed. Not enough memory");
  arr->capacity *= 2;
  arr->slots = grown;
}

// The loop ends because the capacity is never 0. Example: capacity 3 holding 3 members with extra
// 5 doubles to 6 and then to 12.
void ccArrayReserveExtra(ccArray* arr, unsigned extra) {
  while (arr->capacity < arr->count + extra) ccArrayDoubleCapacity(arr);
}

void ccArrayShrink(ccArray* arr) {
  // Nothing to do when the slots are already full, or when an empty array is already at its
  // minimum of one slot.
  if (arr->count >= arr->capacity || (arr->count == 0 && arr->capacity == 1)) return;
  unsigned capacity = arr->count == 0 ? 1 : arr->count;
  Object** shrunk = reallocSlots(arr->slots, capacity);
  CCAssert(shrunk != nullptr, "could not reallocate the memory");
  arr->capacity = capacity;
  arr->slots = shrunk;
}

unsigned ccArrayIndexOfObject(const ccArray* arr, const Object* object) {
  for (unsigned i = 0; i < arr->count; ++i)
    if (arr->slots[i] == object) return i;
  return CC_INVALID_INDEX;
}

bool ccArrayHasObject(const ccArray* arr, const Object* object) {
  return ccArrayIndexOfObject(arr, object) != CC_INVALID_INDEX;
}

void ccArrayAddObjectNoResize(ccArray* arr, Object* object) {
  CCAssert(object != nullptr, "Invalid parameter!");
  object->retain();
  arr->slots[arr->count++] = object;
}

void ccArrayAddObject(ccArray* arr, Object* object) {
  ccArrayReserveExtra(arr, 1);
  ccArrayAddObjectNoResize(arr, object);
}

void ccArrayAddArrayNoResize(ccArray* arr, const ccArray* plusArr) {
  // Read the count once: adding an array to itself doubles it.
  unsigned n = plusArr->count;
  for (unsigned i = 0; i < n; ++i) ccArrayAddObjectNoResize(arr, plusArr->slots[i]);
}

void ccArrayAddArray(ccArray* arr, const ccArray* plusArr) {
  ccArrayReserveExtra(arr, plusArr->count);
  ccArrayAddArrayNoResize(arr, plusArr);
}

void ccArrayInsertObjectAtIndex(ccArray* arr, Object* object, unsigned index) {
  CCAssert(index <= arr->count, "Invalid index. Out of bounds");
  CCAssert(object != nullptr, "Invalid parameter!");
  ccArrayReserveExtra(arr, 1);
  unsigned remaining = arr->count - index;
  // memmove, because the source and destination ranges overlap. With index == count nothing moves
  // and the object is appended.
  if (remaining > 0) std::memmove(&arr->slots[index + 1], &arr->slots[index], sizeof(Object*) * remaining);
  object->retain();
  arr->slots[index] = object;
  ++arr->count;
}

void ccArraySwapObjectsAtIndexes(ccArray* arr, unsigned index1, unsigned index2) {
  CCAssert(index1 < arr->count, "(1) Invalid index. Out of bounds");
  CCAssert(index2 < arr->count, "(2) Invalid index. Out of bounds");
  std::swap(arr->slots[index1], arr->slots[index2]);
}

void ccArrayEraseObjectAt(ccArray* arr, unsigned index) {
  CCAssert(index < arr->count, "Invalid index. Out of bounds");
  Object* removed = arr->slots[index];
  --arr->count;
  // Example: with count 5 and index 1, count becomes 4 and the three slots 2..4 slide down to
  // 1..3.
  unsigned remaining = arr->count - index;
  if (remaining > 0) std::memmove(&arr->slots[index], &arr->slots[index + 1], sizeof(Object*) * remaining);
  // Released after the slots are consistent again: the member's destructor may
  // look at this array.
  removed->release();
}

void ccArrayQuickEraseAt(ccArray* arr, unsigned index) {
  CCAssert(index < arr->count, "Invalid index. Out of bounds");
  Object* removed = arr->slots[index];
  unsigned last = --arr->count;
  // When index is the last slot this copies a slot onto itself; the order of the remaining members
  // is not kept.
  arr->slots[index] = arr->slots[last];
  removed->release();
}

void ccArrayQuickEraseObject(ccArray* arr, const Object* object) {
  unsigned index = ccArrayIndexOfObject(arr, object);
  if (index != CC_INVALID_INDEX) ccArrayQuickEraseAt(arr, index);
}

void ccArrayEraseObject(ccArray* arr, const Object* object) {
  unsigned index = ccArrayIndexOfObject(arr, object);
  if (index != CC_INVALID_INDEX) ccArrayEraseObjectAt(arr, index);
}

void ccArrayEraseArray(ccArray* arr, const ccArray* minusArr) {
  // Each member of minusArr removes at most one occurrence, so a pointer listed twice in minusArr
  // removes two occurrences here.
  for (unsigned i = 0; i < minusArr->count; ++i) ccArrayEraseObject(arr, minusArr->slots[i]);
}

void ccArraySendToAll(ccArray* arr, const std::string& selector, platform::Purpose purpose) {
  for (unsigned i = 0; i < arr->count; ++i) arr->slots[i]->performSelector(selector, purpose);
}

void ccArraySendToAllWithObject(ccArray* arr, const std::string& selector, Object* object, platform::Purpose purpose) {
  for (unsigned i = 0; i < arr->count; ++i) arr->slots[i]->performSelector(selector, purpose, {object});
}

void ccArraySendEachToObject(ccArray* arr, Object* object, const std::string& selector, platform::Purpose purpose) {
  // Reverses the roles of ccArraySendToAllWithObject: there is one receiver, and each member is
  // passed to it in turn.
  for (unsigned i = 0; i < arr->count; ++i) object->performSelector(selector, purpose, {arr->slots[i]});
}

void ccArrayInsertionSortSlots(ccArray* arr, ccSlotComparator comparator) {
  unsigned n = arr->count;
  for (unsigned i = 1; i < n; ++i) {
    // j is unsigned, so the test j >= 1 comes before the comparison to keep j - 1 in range. Any
    // comparator result other than 1 stops the inner walk.
    for (unsigned j = i; j >= 1 && comparator(&arr->slots[j - 1], &arr->slots[j]) == 1; --j)
      std::swap(arr->slots[j - 1], arr->slots[j]);
  }
}

int ccArrayMergeSortSlots(ccArray* arr, size_t, ccSlotComparator comparator) {
  // The slots hold pointers whatever width the caller names: a 4-byte width
  // would move half pointers on a 64-bit machine.
  long n = arr->count;
  if (n < 2) return 0;
  Object** slots = arr->slots;
  // A left run never exceeds half the count: it is at most w and at most rightEnd - w, so n / 2 +
  // 1 pointers suffice.
  auto* scratch = static_cast<Object**>(std::malloc(sizeof(Object*) * (static_cast<size_t>(n) / 2 + 1)));
  CCAssert(scratch != nullptr, "ccArrayMergeSortSlots failed. Not enough memory");
  // Runs of width w are merged pairwise from the end towards the start; the
  // front run of the first pair may be short. The left run is copied out and
  // merged back with the right run, taking left on ties (stable).
  for (long w = 1; w < n; w *= 2) {
    // Example with n = 5. Width 1 merges slot 3 with 4 and slot 1 with 2, leaving slot 0 alone.
    // Width 2 merges [1,3) with [3,5). Width 4 merges [0,1) with [1,5).
    for (long rightEnd = n; rightEnd > w; rightEnd -= 2 * w) {
      long mid = rightEnd - w;
      long left = std::max(mid - w, 0L);
      long leftCount = mid - left;
      std::memcpy(scratch, &slots[left], sizeof(Object*) * static_cast<size_t>(leftCount));
      long i = 0, j = mid, k = left;
      // If the left copy runs out first, the rest of the right run already sits in its final
      // place, so only left leftovers are copied back afterwards.
      while (i < leftCount && j < rightEnd) {
        if (comparator(&scratch[i], &slots[j]) <= 0)
          slots[k++] = scratch[i++];
        else
          slots[k++] = slots[j++];
      }
      while (i < leftCount) slots[k++] = scratch[i++];
    }
  }
  std::free(scratch);
  return 0;
}

// Goes through a local pointer; memmove in the middle step keeps the call defined when a and b are
// the same slot.
void ccSwapSlots(void* a, void* b, size_t) {
  void* tmp;
  std::memcpy(&tmp, a, sizeof tmp);
  std::memmove(a, b, sizeof tmp);
  std::memcpy(b, &tmp, sizeof tmp);
}

ccCArray* ccCArrayCreate(unsigned capacity) {
  if (capacity == 0) capacity = 1;
  auto* arr = static_cast<ccCArray*>(std::malloc(sizeof(ccCArray)));
  CCAssert(arr != nullptr, "ccCArrayCreate failed. Not enough memory");
  arr->count = 0;
  arr->capacity = capacity;
  // Unlike ccArrayCreate, the slots are not zero-filled; only indexes below count hold values.
  arr->slots = static_cast<CCARRAY_ID*>(std::malloc(sizeof(CCARRAY_ID) * capacity));
  CCAssert(arr->slots != nullptr, "ccCArrayCreate failed. Not enough memory");
  return arr;
}

void ccCArrayDestroy(ccCArray* arr) {
  if (!arr) return;
  ccCArrayClear(arr);
  std::free(arr->slots);
  std::free(arr);
}

// Values are not owned, so clearing only resets the count; the capacity and the memory stay.
void ccCArrayClear(ccCArray* arr) { arr->count = 0; }

void ccCArrayInsertValueAtIndex(ccCArray* arr, CCARRAY_ID value, unsigned index) {
  // The array never grows: inserting into a full one, or past the end, would
  // write outside the slots.
  CCAssert(index <= arr->count, "ccCArrayInsertValueAtIndex: invalid index");
  CCAssert(arr->count < arr->capacity, "ccCArrayInsertValueAtIndex: array is full");
  unsigned remaining = arr->count - index;
  if (remaining > 0) std::memmove(&arr->slots[index + 1], &arr->slots[index], sizeof(CCARRAY_ID) * remaining);
  ++arr->count;
  arr->slots[index] = value;
}

void ccCArrayEraseValueAt(ccCArray* arr, unsigned index) {
  CCAssert(index < arr->count, "ccCArrayEraseValueAt: invalid index");
  --arr->count;
  unsigned remaining = arr->count - index;
  // The same shift as ccArrayEraseObjectAt, with nothing to release.
  if (remaining > 0) std::memmove(&arr->slots[index], &arr->slots[index + 1], sizeof(CCARRAY_ID) * remaining);
}
