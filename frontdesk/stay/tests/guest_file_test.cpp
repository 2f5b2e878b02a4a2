/*
 * Checks that a guest is filed once per pair of name and ID number, that a name search matches the
 * whole name, and that filing belongs to the caller's unit of work.
 */
#include "common/tests/support/test_database.h"
#include "common/db/unit_of_work.h"
#include "frontdesk/stay/guest_file.h"

#include <gtest/gtest.h>

namespace {

GuestRecord guest(const QString &name, const QString &idNumber)
{
    return {name, "身份证", idNumber, "男", "浙江", "杭州市西湖区", {}, {}};
}

} // namespace

TEST(GuestFile, OneRowPerNameAndIdNumber)
{
    TestDatabase db;
    EXPECT_TRUE(FileGuestIfMissing(db.session(), guest("张三", "330106199001010011")));
    EXPECT_FALSE(FileGuestIfMissing(db.session(), guest("张三", "330106199001010011")));
    EXPECT_TRUE(FileGuestIfMissing(db.session(), guest("张三", "110101198502020022")));
    EXPECT_TRUE(FileGuestIfMissing(db.session(), guest("李四", "330106199001010011")));
    // The apostrophe must survive both filing and searching. An empty and a null ID number count
    // as the same one, so the second call files nothing.
    EXPECT_TRUE(FileGuestIfMissing(db.session(), guest("O'Neil", "")));
    EXPECT_FALSE(FileGuestIfMissing(db.session(), guest("O'Neil", QString())));

    const auto found = FindGuestsByName(db.session(), "张三");
    ASSERT_EQ(found.size(), 2u);
    // Results come in the order filed here, not by ID number.
    EXPECT_EQ(found[0].idNumber, "330106199001010011");
    EXPECT_EQ(found[0].address, "杭州市西湖区");
    EXPECT_EQ(found[0].classMark, "");
    EXPECT_EQ(found[1].idNumber, "110101198502020022");
    EXPECT_EQ(FindGuestsByName(db.session(), "O'Neil").size(), 1u);
    EXPECT_TRUE(FindGuestsByName(db.session(), "张").empty());
}

TEST(GuestFile, FilingInsideAnAbandonedCheckInLeavesNothing)
{
    TestDatabase db;
    {
        // Never committed, so leaving the block rolls the filing back.
        UnitOfWork work(db.session());
        EXPECT_TRUE(FileGuestIfMissing(db.session(), guest("王五", "1")));
        // A second workstation sees nothing until the check-in commits.
        auto other = db.openSession();
        EXPECT_TRUE(FindGuestsByName(*other, "王五").empty());
    }
    EXPECT_TRUE(FindGuestsByName(db.session(), "王五").empty());
}
