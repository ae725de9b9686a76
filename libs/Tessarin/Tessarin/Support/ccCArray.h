#pragma once
// Plain arrays for the engine's hot paths.
//
// ccArray: an ordered list of objects that retains what it stores, releases
// what it removes, grows by doubling and looks members up by pointer identity.
// Node children, the scheduler's timer lists and the action manager's action
// lists use these functions directly on the record.
//
// ccCArray: the same layout for plain 32-bit values, neither retained nor
// released (tile-map atlas indexes).
//
// Slots are pointer-sized; every swap and sort moves whole pointers.

#include <cstdint>
#include <string>

#include "platform/Object.h"

// The index that stands for an absent member.
inline constexpr unsigned CC_INVALID_INDEX = 0x7fffffffu;

struct ccArray {
  unsigned count;            // members in use
  unsigned capacity;         // slots allocated, never 0
  platform::Object** slots;  // members 0 .. count - 1, each retained once
};

// A new record; capacity 0 becomes 1; slots zero-filled.
ccArray* ccArrayCreate(unsigned capacity);
// Releases the members and frees the record; null does nothing.
void ccArrayDestroy(ccArray* arr);
// Releases every member, last to first; capacity kept.
void ccArrayReleaseAll(ccArray* arr);
void ccArrayDoubleCapacity(ccArray* arr);
// Doubles the capacity until count + extra members fit.
void ccArrayReserveExtra(ccArray* arr, unsigned extra);
// Capacity = count (1 when empty).
void ccArrayShrink(ccArray* arr);

// The first index holding exactly that pointer, or CC_INVALID_INDEX.
unsigned ccArrayIndexOfObject(const ccArray* arr, const platform::Object* object);
bool ccArrayHasObject(const ccArray* arr, const platform::Object* object);

// Appends without growing: the caller has made room.
void ccArrayAddObjectNoResize(ccArray* arr, platform::Object* object);
void ccArrayAddObject(ccArray* arr, platform::Object* object);
void ccArrayAddArrayNoResize(ccArray* arr, const ccArray* plusArr);
void ccArrayAddArray(ccArray* arr, const ccArray* plusArr);
// Asserts index <= count.
void ccArrayInsertObjectAtIndex(ccArray* arr, platform::Object* object, unsigned index);
// Exchanges two slots without retaining or releasing; asserts both < count.
void ccArraySwapObjectsAtIndexes(ccArray* arr, unsigned index1, unsigned index2);

// Removes the member at index (< count), keeping the order.
void ccArrayEraseObjectAt(ccArray* arr, unsigned index);
// Removes the member at index (< count); the last member fills the hole.
void ccArrayQuickEraseAt(ccArray* arr, unsigned index);
void ccArrayQuickEraseObject(ccArray* arr, const platform::Object* object);
// Removes the first occurrence; absent does nothing.
void ccArrayEraseObject(ccArray* arr, const platform::Object* object);
// Removes one occurrence of each member of minusArr.
void ccArrayEraseArray(ccArray* arr, const ccArray* minusArr);

// Sends a named method (registered for `purpose`) to each member, index 0
// upwards; the count is re-read before each member, so members appended during
// the loop are reached too. Receivers must not remove members meanwhile.
void ccArraySendToAll(ccArray* arr, const std::string& selector,
                      platform::Purpose purpose = platform::Purpose::Callback);
void ccArraySendToAllWithObject(ccArray* arr, const std::string& selector, platform::Object* object,
                                platform::Purpose purpose = platform::Purpose::Callback);
// Sends the selector to `object` once per member, with the member as argument.
void ccArraySendEachToObject(ccArray* arr, platform::Object* object, const std::string& selector,
                             platform::Purpose purpose = platform::Purpose::Callback);

// Comparators receive pointers to two slots.
typedef int (*ccSlotComparator)(const void*, const void*);
// Insertion sort: a pair is out of order only when the comparator returns exactly 1.
void ccArrayInsertionSortSlots(ccArray* arr, ccSlotComparator comparator);
// Stable ascending bottom-up merge sort over the slots. The slots are always
// pointer-sized; width is accepted for callers and not used. Returns 0.
int ccArrayMergeSortSlots(ccArray* arr, size_t width, ccSlotComparator comparator);
// Exchanges two pointer-sized slots (width not used).
void ccSwapSlots(void* a, void* b, size_t width);

// Plain values, not retained.
typedef uint32_t CCARRAY_ID;

struct ccCArray {
  unsigned count;
  unsigned capacity;
  CCARRAY_ID* slots;
};

ccCArray* ccCArrayCreate(unsigned capacity);
void ccCArrayDestroy(ccCArray* arr);
void ccCArrayClear(ccCArray* arr);
// Inserts at index without growing. Refuses (asserts, nothing written) a full
// array or an index past the count.
void ccCArrayInsertValueAtIndex(ccCArray* arr, CCARRAY_ID value, unsigned index);
// Removes the value at index (< count), keeping the order.
void ccCArrayEraseValueAt(ccCArray* arr, unsigned index);
