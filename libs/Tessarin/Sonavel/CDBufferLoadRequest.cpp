/*
 * Holds only the class-definition macro for CDBufferLoadRequest, whose members are all inline in
 * its header.
 */
#include "CDBufferLoadRequest.h"

OBJECT_DEFINE_CLASS(CDBufferLoadRequest, platform::Object)
