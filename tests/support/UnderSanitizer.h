// Whether the tests were built with AddressSanitizer, whichever compiler built them: gcc defines a macro of its
// own, clang answers a feature test. Tests that measure memory or limit the address space skip under it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TESSARO_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSARO_UNDER_ASAN 1
#endif
#endif
