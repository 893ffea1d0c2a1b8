#include "core/CompleteMask.h"

#include <gtest/gtest.h>

namespace vorpel {
namespace {

struct MaskCase {
    const char* typed;
    const char* mask;
};

class CompleteMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(CompleteMaskTest, completesTypedExtension)
{
    EXPECT_EQ(CompleteMask(GetParam().typed), GetParam().mask);
}

INSTANTIATE_TEST_SUITE_P(Masks, CompleteMaskTest,
                         ::testing::Values(MaskCase{"nc", "*.nc"},   // bare extension, case kept
                                           MaskCase{".nc", "*.nc"},  // leading dot
                                           MaskCase{"*.nc", "*.nc"}, // already a mask
                                           MaskCase{"*", "*.*"},     // lone asterisk: all files
                                           MaskCase{"a.b",
                                                    "*a.b"}, // a dot anywhere: only "*" in front
                                           MaskCase{"*.", "*."},       // files without extension
                                           MaskCase{"NC*.*", "NC*.*"}, // "*." in the middle
                                           MaskCase{"\x95\x5C", "*.\x95\x5C"})); // double-byte 表

} // namespace
} // namespace vorpel
