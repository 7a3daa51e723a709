/*
 * Compares the policy text built from a list of script digests, once in full and once for an empty
 * list. The digests arrive already quoted and are placed after 'self' in script-src in the order
 * given.
 */
#include <gtest/gtest.h>

#include "platform/content_policy.h"

namespace tavrine::platform {
namespace {

// The comparison is exact, so the order of directives, the "; " between them and the missing one
// at the end all matter.
TEST(ContentPolicy, TenDirectivesInOrderWithTheScriptDigests) {
    EXPECT_EQ(build_content_policy({"'sha256-AAA='", "'sha256-BBB='"}),
              "default-src 'self' tavrine-ipc: tavrine-ipc://localhost; "
              "script-src 'self' 'sha256-AAA=' 'sha256-BBB='; "
              "style-src 'self' 'unsafe-inline'; "
              "img-src 'self' data: blob: tavrine-asset: tavrine-asset://localhost; "
              "font-src 'self' data:; "
              "connect-src 'self' tavrine-ipc: tavrine-ipc://localhost; "
              "object-src 'none'; "
              "base-uri 'self'; "
              "form-action 'none'; "
              "frame-ancestors 'none'");
}

TEST(ContentPolicy, WithoutDigestsScriptsComeFromTheOwnOriginOnly) {
    const std::string policy = build_content_policy({});
    // Including the neighbouring directives in the search proves that nothing, not even a stray
    // space, follows 'self'.
    EXPECT_NE(policy.find("; script-src 'self'; style-src"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
}

}  // namespace
}  // namespace tavrine::platform
