/*
 * A file-scope integer behind a getter and setter, starting at 0.
 */
#include "StoreAppID.h"

namespace {
int32_t currentStoreAppID = 0;
}

int32_t storeAppID() { return currentStoreAppID; }
void setStoreAppID(int32_t identifier) { currentStoreAppID = identifier; }
