#pragma once

// Whether the tests run under AddressSanitizer, where the seeded comparisons that build
// half-megabyte tables by the thousand take fewer rounds.
namespace tesmadil::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif
#else
inline constexpr bool kUnderSanitizer = false;
#endif

}  // namespace tesmadil::test
