/*
 * Checks that a name can be held once per folder: acquire returns a guard that keeps the name
 * until destroyed, and null while another guard has it. The tests lock inside a TempTree, away
 * from the real runtime folder.
 */
#include "platform/InstanceGuard.h"

#include "tests/support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace vorpel {
namespace {

TEST(InstanceGuardTest, secondAcquireOfSameNameFailsWhileFirstIsHeld)
{
    test::TempTree tree;
    const std::string folder = tree.root().string();
    {
        const auto first = InstanceGuard::acquire("vorpel", folder);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(InstanceGuard::acquire("vorpel", folder), nullptr);
        // Another file name is another program.
        EXPECT_NE(InstanceGuard::acquire("vorpel-copy", folder), nullptr);
    }
    // Released with the first guard.
    EXPECT_NE(InstanceGuard::acquire("vorpel", folder), nullptr);
}

TEST(InstanceGuardTest, defaultFolder_isTheRuntimeFolder)
{
    test::TempTree tree;
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    // Copied, because the setenv below may invalidate the pointer from getenv.
    const std::optional<std::string> saved =
        before ? std::optional<std::string>(before) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", tree.root().c_str(), 1);
    const auto guard = InstanceGuard::acquire("vorpel");
    // Restored before the assertions, because a failing ASSERT_NE returns at once and would leave
    // the changed variable to later tests.
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->lockPath(), (tree.root() / "vorpel.lock").string());
}

TEST(InstanceGuardTest, lockFileThatCannotBeMade_doesNotStopTheProgram)
{
    test::TempTree tree;
    // The folder does not exist, yet the result is a guard with an empty path; null means the name
    // is taken.
    const auto guard = InstanceGuard::acquire("vorpel", (tree.root() / "missing").string());
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->lockPath(), "");
}

} // namespace
} // namespace vorpel
