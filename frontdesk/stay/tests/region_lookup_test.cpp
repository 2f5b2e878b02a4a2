/*
 * Checks that a region is found only for a six-character resident ID prefix the lookup file knows,
 * and that a missing file gives an error text and no result.
 */
#include "frontdesk/stay/region_lookup.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// The sfz.mdb that the build puts beside the front desk.
TEST(RegionLookup, LooksUpOnlyAtTheSixthCharacterOfAResidentId)
{
    RegionLookup lookup(QStringLiteral(HOTEL_REGION_LOOKUP_FILE));
    ASSERT_TRUE(lookup.isAvailable()) << qPrintable(lookup.errorText());

    const QString id = QStringLiteral("110101199003070011");
    // Lengths 5, 6, 7 and 18 of one ID: only 6 answers, so a complete number gives nothing either.
    EXPECT_EQ(lookup.regionFor("身份证", id.left(5)), std::nullopt);
    EXPECT_EQ(lookup.regionFor("身份证", id.left(6)), std::optional<QString>("北京市东城区"));
    EXPECT_EQ(lookup.regionFor("身份证", id.left(7)), std::nullopt);
    EXPECT_EQ(lookup.regionFor("身份证", id), std::nullopt);

    EXPECT_EQ(lookup.regionFor("身份证", "330106"), std::optional<QString>("浙江省杭州市西湖区"));
    EXPECT_EQ(lookup.regionFor("身份证", "429004"), std::optional<QString>("湖北省仙桃市"));
    EXPECT_EQ(lookup.regionFor("护照", "110101"), std::nullopt);
    EXPECT_EQ(lookup.regionFor("身份证", "999999"), std::nullopt);
    // Six characters long, so the length alone does not turn it away; the quote must end as no
    // match.
    EXPECT_EQ(lookup.regionFor("身份证", "11010'"), std::nullopt);
}

TEST(RegionLookup, MissingFileIsReportedNotCreated)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sfz.mdb"));
    RegionLookup lookup(file);
    EXPECT_FALSE(lookup.isAvailable());
    EXPECT_TRUE(lookup.errorText().contains(file));
    EXPECT_EQ(lookup.regionFor("身份证", "110101"), std::nullopt);
    // Neither opening nor looking up may leave a file at the path.
    EXPECT_FALSE(QFile::exists(file));
}
