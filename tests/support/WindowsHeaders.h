// The Windows API for the Windows-only tests and test helpers, without the parts of <windows.h>
// that clash with the standard library (the min and max macros) or that they do not use.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
