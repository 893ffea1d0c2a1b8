/*
 * Checks the subprogram lookup table against a second copy of its contents typed here.
 * expectedRows() turns the two key strings into rows, and the tests compare these with
 * subprogramTable() row by row and with what subprogramFolder() answers for each key. The last two
 * tests fix the limits of the match: names that find nothing, and keys that never overlap.
 */
#include "core/SubprogramTable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vorpel {
namespace {

// The table typed out again, apart from the program's copy: keys in lookup order, a "*" marking
// the rows whose folder is "Jk".
constexpr const char* kTwKeys =
    "O9500 O9502 O9610 O9612 O9636 O9503 O9570 O9571 O9504 O9572 O9528 O9529 O9530 O9531 O9532 "
    "O9550 O9583 O9533 O9534 O9538 O9537 O9535 O9536 O9589 O9505 O9506 O9509 O9510 O9511 O9512 "
    "O9513 O9514 O9508 O9555 O9556 O9557 O9558 O9559 O9560 O9561 O9562 O9563 O9625 O9626 O9627 "
    "O9628 O9629 O9630 O9633 O9637 O9638 O9580 O9639 O9640 O9641 O9565 O9566 O9567 O9507 O9576 "
    "O9622 O9579 O9520 O9521 O9522 O9523 O9577 O9524 O9710 O9525 O9526 O9587 O9631 O9632 O9527 "
    "O9578 O9581 O9582 O9584 O9585 O9540 O9568 O9551 O9573 O9541 O9542 O9543 O9544 O9545 O9546 "
    "O9547 O9548 O9574 O9586 O9575 O9635 O9592 O9590 O9615 O9616 O9606 O9597 O9623 O9598 O9604 "
    "O9634 O9609 O9613 O9599 O9601 O9614 O9603 O9617 O9618 O9619 O9620 O9621 O9591 ";
constexpr const char* kJkKeys =
    "O9001 O9002 O9010 O9011 O9012* O9013 O9014 O9015 O9016 O9017 O9018 O9020 O9021 O9022 "
    "O9023* O9024 O9025 O9026 O9027 O9028 O9029 O9100 O9101 O9102 O9103 O9104 O9105 O9110* "
    "O9111* O9112 O9113 O9116 O9117 O9118 O9300 O9301 O9302 O9303 O9304* O9305 O9306 O9307 "
    "O9308 O9309 O9400 O9401 O9402 O9403 O9405 O9406 O9407 O9408 O9409 O9412 O9450 O9456 PLGSB "
    "TRVSB SHLSB ENKSB DRSS1* DRSS2 SUB1 SUB2 SUB3 ";

struct ExpectedRow {
    std::string key;
    std::string folder;
};

// The TW rows come first and the JK rows after them, because the table is compared with this list
// index by index.
std::vector<ExpectedRow> expectedRows()
{
    std::vector<ExpectedRow> rows;
    std::istringstream tw(kTwKeys);
    for (std::string key; tw >> key;)
        rows.push_back({key, "TW"});
    std::istringstream jk(kJkKeys);
    for (std::string key; jk >> key;) {
        // The star is only a mark, so it is cut off before the key is stored: "O9012*" gives the
        // key "O9012" with the folder "Jk".
        if (key.back() == '*')
            rows.push_back({key.substr(0, key.size() - 1), "Jk"});
        else
            rows.push_back({key, "JK"});
    }
    return rows;
}

TEST(SubprogramTable, holdsEveryRowInLookupOrderWithItsFolderText)
{
    const std::vector<ExpectedRow> expected = expectedRows();
    ASSERT_EQ(expected.size(), 183u);
    const auto table = subprogramTable();
    // The loop indexes expected up to the table's size, so unequal sizes have to stop the test
    // here.
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].key, expected[i].key) << "row " << i + 1;
        EXPECT_EQ(table[i].folder, expected[i].folder) << "row " << i + 1;
    }
}

TEST(SubprogramTable, everyKeyFindsItsFolder_asWholeNameOrAsPrefix)
{
    for (const ExpectedRow& row : expectedRows()) {
        EXPECT_EQ(subprogramFolder(row.key), row.folder) << row.key;
        EXPECT_EQ(subprogramFolder(row.key + "7.NC0"), row.folder) << row.key;
    }
}

TEST(SubprogramTable, namesThatMatchNoRow)
{
    // Near misses: "O950" is only the beginning of a key, "XO9500" does not start with one, and
    // "o9500" and "Sub1" differ in case.
    for (const char* name : {"", "O950", "O95", "SUB", "SUB4.NC0", "o9500", "09500", "XO9500",
                             "O9499", "DRSS3", "O 9500", "Sub1"}) {
        EXPECT_EQ(subprogramFolder(name), std::nullopt) << name;
    }
}

TEST(SubprogramTable, noNameCanMatchTwoRows)
{
    const auto table = subprogramTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (std::size_t j = 0; j < table.size(); ++j) {
            if (i != j) {
                // Both orders of a pair are tried, as a prefix works one way only. Equal keys fail
                // too, so the order of the rows cannot change which folder a name finds.
                EXPECT_FALSE(table[j].key.starts_with(table[i].key))
                    << table[i].key << " / " << table[j].key;
            }
        }
    }
}

} // namespace
} // namespace vorpel
