#pragma once
// The device identifier used where the system offers no vendor identifier
// (system version 6.0 and older): one stable string per machine, the MD5 of
// its machine id (of its host name when there is none), as 32 lowercase
// hexadecimal digits. It does not change when the app is reinstalled.

#include <string>

std::string deviceIdentifierFallback();
