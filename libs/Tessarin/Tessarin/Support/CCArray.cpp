/*
 * Implements an object array on top of a ccArray buffer held in data. The factories allocate an
 * array, run an init and hand back a Ptr or nullptr. The init forms create the buffer exactly
 * once, after which members can be read, changed, reordered and sorted in place. Conversion to and
 * from NSArray, a vector of Ptrs, backs both copying from other containers and keyed archiving
 * under a single key. Sorting takes either a C comparator for std::qsort or a three-way function
 * or selector; the insertion and merge sorts treat only a result of exactly 1 as out of order.
 */
#include "Support/CCArray.h"

#include <any>
#include <cstdlib>
#include <optional>

#include "ccMacros.h"
#include "platform/KeyedObjectArchiver.h"
#include "platform/KeyedObjectUnarchiver.h"
#include "platform/Log.h"
#include "platform/Random.h"

using platform::Object;
using platform::Ptr;

OBJECT_DEFINE_CLASS(CCArray, platform::Object)

namespace {

constexpr const char* kArchiveKey = "nsarray";

// Registering during static initialisation lets the unarchiver build a CCArray for the class name
// "CCArray"; the comma expression only gives the call a bool to initialise.
[[maybe_unused]] const bool kDecoderRegistered =
    (platform::KeyedObjectUnarchiver::registerClass("CCArray", &platform::KeyedObjectUnarchiver::decode<CCArray>),
     true);

// The freshly allocated array is wrapped first, so a Ptr owns it whether or not its init
// succeeded; on failure nullptr is returned and the wrapper is dropped along with the array.
Ptr<CCArray> made(CCArray* arr, bool ok) {
  auto owned = Ptr<CCArray>::adopt(arr);
  return ok ? owned : nullptr;
}

// The context is the selector name. a is sent that selector with b as the argument, and an int or
// long answer becomes the three-way result, with a long narrowed to int. Any other answer fails
// the assertion and counts as 0, which is not out of order.
int compareBySelector(Object* a, Object* b, void* context) {
  const auto& selector = *static_cast<const std::string*>(context);
  std::any result = a->performSelector(selector, platform::Purpose::Callback, {b});
  if (auto* i = std::any_cast<int>(&result)) return *i;
  if (auto* l = std::any_cast<long>(&result)) return static_cast<int>(*l);
  CCAssert(false, "sort selector " + selector + " must answer an int");
  return 0;
}

}  // namespace

Ptr<CCArray> CCArray::array() {
  auto* arr = new CCArray();
  return made(arr, arr->init());
}

Ptr<CCArray> CCArray::arrayWithCapacity(unsigned capacity) {
  auto* arr = new CCArray();
  return made(arr, arr->initWithCapacity(capacity));
}

Ptr<CCArray> CCArray::arrayWithArray(const CCArray* other) {
  auto* arr = new CCArray();
  return made(arr, arr->initWithArray(other));
}

Ptr<CCArray> CCArray::arrayWithNSArray(const NSArray& other) {
  auto* arr = new CCArray();
  return made(arr, arr->initWithNSArray(other));
}

// A new array starts with room for two members.
bool CCArray::init() { return initWithCapacity(2); }

bool CCArray::initWithCapacity(unsigned capacity) {
  // data must still be null, so that a second init cannot replace the buffer of the first.
  CCAssert(data == nullptr, "CCArray initialised twice");
  data = ccArrayCreate(capacity);
  return true;
}

bool CCArray::initWithArray(const CCArray* other) {
  if (!initWithCapacity(other->count())) return false;
  addObjectsFromArray(other);
  return true;
}

bool CCArray::initWithNSArray(const NSArray& other) {
  if (!initWithCapacity(static_cast<unsigned>(other.size()))) return false;
  addObjectsFromNSArray(other);
  return true;
}

bool CCArray::initWithCoder(platform::KeyedObjectUnarchiver& coder) {
  std::optional<NSArray> members = coder.decodeArrayForKey(kArchiveKey);
  // A missing key logs a message and fails init, so no buffer is created.
  if (!members) {
    CCLOG("CCArray: the archive holds no array under \"%s\"", kArchiveKey);
    return false;
  }
  return initWithNSArray(*members);
}

void CCArray::encodeWithCoder(platform::KeyedObjectArchiver& coder) const {
  coder.encodeArray(getNSArray(), kArchiveKey);
}

CCArray::~CCArray() { ccArrayDestroy(data); }

Ptr<CCArray> CCArray::copy() const { return arrayWithArray(this); }

Object* CCArray::objectAtIndex(unsigned index) const {
  CCAssert(index < data->count,
           platform::format("index out of range in objectAtIndex(%lu), index %lu",
                            static_cast<unsigned long>(data->count), static_cast<unsigned long>(index)));
  return data->slots[index];
}

Object* CCArray::lastObject() const { return data->count > 0 ? data->slots[data->count - 1] : nullptr; }

Object* CCArray::randomObject() const {
  if (data->count == 0) return nullptr;
  // r is random() divided by 2^31; for a count of 10 and an r of 0.55, the index is 5.
  float r = static_cast<float>(platform::random()) / 2147483648.0f;
  auto index = static_cast<unsigned>(static_cast<float>(data->count) * r);
  // In float the product can round up to the count itself.
  if (index >= data->count) index = data->count - 1;
  return data->slots[index];
}

CCArray::NSArray CCArray::getNSArray() const {
  NSArray out;
  out.reserve(data->count);
  for (Object* o : *this) out.emplace_back(o);
  return out;
}

bool CCArray::isEqualToArray(const CCArray* other) const {
  if (other == nullptr || other->count() < count()) return false;
  for (unsigned i = 0; i < data->count; ++i)
    if (!data->slots[i]->isEqual(other->data->slots[i])) return false;
  return true;
}

void CCArray::addObjectsFromArray(const CCArray* other) {
  // A null other is ignored, as in removeObjectsInArray.
  if (other) ccArrayAddArray(data, other->data);
}

void CCArray::addObjectsFromNSArray(const NSArray& other) {
  // Room for all of other is reserved up front, so the per-member adds that follow do not need to
  // grow the buffer.
  ccArrayReserveExtra(data, static_cast<unsigned>(other.size()));
  for (const auto& o : other) ccArrayAddObjectNoResize(data, o.get());
}

void CCArray::removeObjectsInArray(const CCArray* other) {
  if (other) ccArrayEraseArray(data, other->data);
}

void CCArray::removeLastObject() {
  CCAssert(data->count > 0, "no objects added");
  ccArrayEraseObjectAt(data, data->count - 1);
}

void CCArray::exchangeObject(const Object* object1, const Object* object2) {
  unsigned index1 = ccArrayIndexOfObject(data, object1);
  // Nothing changes unless both objects are members.
  if (index1 == CC_INVALID_INDEX) return;
  unsigned index2 = ccArrayIndexOfObject(data, object2);
  if (index2 == CC_INVALID_INDEX) return;
  ccArraySwapObjectsAtIndexes(data, index1, index2);
}

void CCArray::replaceObjectAtIndex(unsigned index, Object* object) {
  CCAssert(index < data->count, "Invalid index. Out of bounds");
  // Inserting first pushes the old member one place on, and it is then erased there: replacing
  // index 1 of [A, B, C] with X gives [A, X, B, C] and then [A, X, C].
  ccArrayInsertObjectAtIndex(data, object, index);
  ccArrayEraseObjectAt(data, index + 1);
}

void CCArray::reverseObjects() {
  if (data->count < 2) return;
  unsigned half = data->count / 2;
  // Swaps pairs from both ends; with 5 members it swaps 0 with 4 and 1 with 3, and the middle
  // member stays.
  for (unsigned i = 0; i < half; ++i) ccArraySwapObjectsAtIndexes(data, i, data->count - 1 - i);
}

void CCArray::qsortUsingCFuncComparator(ccSlotComparator comparator) {
  // std::qsort hands the comparator pointers to two slots, not the objects themselves.
  std::qsort(data->slots, data->count, sizeof(Object*), comparator);
}

void CCArray::insertionSort(const std::string& selector) {
  unsigned n = data->count;
  Object** slots = data->slots;
  for (unsigned i = 1; i < n; ++i) {
    for (unsigned j = i; j >= 1; --j) {
      // Moves slot j back while its left neighbour compares as 1 against it; a result of 0 or -1
      // stops the move, so equal members keep their order.
      if (compareBySelector(slots[j - 1], slots[j], const_cast<std::string*>(&selector)) != 1) break;
      std::swap(slots[j - 1], slots[j]);
    }
  }
}

void CCArray::sortUsingFunction(Comparator function, void* context) {
  long n = data->count;
  if (n < 2) return;
  // A left run never has more members than h or n - h, whichever is smaller, so it never needs
  // more than n/2 slots here.
  std::vector<Object*> scratch(static_cast<size_t>(n) / 2 + 1);
  // Hold every member so that the replacements below never free one.
  for (Object* o : *this) o->retain();
  // A bottom-up merge with runs aligned to the end. For n = 5, width 1 merges slot 3 with 4 and
  // slot 1 with 2, width 2 merges 1..2 with 3..4, and width 4 merges 0 with 1..4.
  for (long h = 1; h < n; h *= 2) {
    for (long m = n - 1 - h; m >= 0; m -= 2 * h) {
      long l = std::max(m - h + 1, 0L);
      long j = 0;
      // The left run l..m is copied aside; the right run m+1..m+h, clipped at n, is merged from
      // where it lies.
      for (long x = l; x <= m; ++x) scratch[static_cast<size_t>(j++)] = objectAtIndex(static_cast<unsigned>(x));
      j = m + 1;
      long i = 0, k = l;
      while (k < j && j <= m + h && j < n) {
        Object* a = objectAtIndex(static_cast<unsigned>(j));
        // A result of 1 means the right member sorts after the left one, so the left one is
        // placed; any other result places the right one first.
        if (function(a, scratch[static_cast<size_t>(i)], context) == 1) {
          replaceObjectAtIndex(static_cast<unsigned>(k), scratch[static_cast<size_t>(i++)]);
        } else {
          replaceObjectAtIndex(static_cast<unsigned>(k), a);
          ++j;
        }
        ++k;
      }
      while (k < j) replaceObjectAtIndex(static_cast<unsigned>(k++), scratch[static_cast<size_t>(i++)]);
    }
  }
  // The members are the ones retained above, in a new order.
  for (Object* o : *this) o->release();
}

void CCArray::sortUsingSelector(const std::string& selector) {
  sortUsingFunction(&compareBySelector, const_cast<std::string*>(&selector));
}

std::string CCArray::description() const {
  // The output reads "<object> = ( a, b, )" with the last separator kept; an empty array gives
  // "<object> = ( )".
  std::string out = Object::description() + " = ( ";
  for (Object* o : *this) out += o->description() + ", ";
  return out + ")";
}
