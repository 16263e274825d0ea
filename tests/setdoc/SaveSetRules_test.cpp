#include <gtest/gtest.h>

#include <utility>

#include "setdoc/MyFrameSave.h"

namespace {

TEST(SaveSetRules, ABareNameGetsTheSetExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/sets/Alps", "/sets/Alps.vxl"},
        {"/sets/Alps.vxl", "/sets/Alps.vxl"},
        {"/sets/Alps.VXL", "/sets/Alps.VXL"},
        {"/sets/Alps.txt", "/sets/Alps.txt"},  // the user's own choice of extension stays
        {"/my.sets/Alps", "/my.sets/Alps.vxl"},
        {"/sets/.alps", "/sets/.alps.vxl"},
        {"/sets/Alps.", "/sets/Alps.vxl"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(WithSetExtension(path), expected) << path;
}

}  // namespace
