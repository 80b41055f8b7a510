// A run of fields removed from a delimited text; a joint copied with another gap code.
#include "foundation/shared_routines.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

TEST(ExtractFieldRange, RemovesFieldsAndTheirDelimiters)
{
    struct Case {
        const char *Text;
        int32_t First, Count;
        const char *Result;
    };
    const Case cases[] = {
        {"a|b|c|d|e", 3, 2, "a|b|e"},
        {"a|b|c|d|e", 4, 5, "a|b|c"},   // the text ends first: what stood before, without its delimiter
        {"a|b|c|d|e", 1, 9, ""},
        {"a|b|c|d|e", 7, 1, "a|b|c|d|e"},// fewer fields than asked for
        {"a|b|c|d|e", 5, 1, "a|b|c|d"},
        {"a|b|c|d|e", 1, 1, "b|c|d|e"},
        {"a|b|c|d|e", 0, 1, "a|b|c|d|e"},
        {"a|b|c|d|e", 2, 0, "a|b|c|d|e"},
        {"", 1, 1, ""},
        {"Plans|*.olph|Old plans|*.dat|All|*.*", 3, 2, "Plans|*.olph|All|*.*"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Text) + " " + std::to_string(c.First) + " " + std::to_string(c.Count));
        EXPECT_EQ(ExtractFieldRange(QString::fromLatin1(c.Text), QLatin1Char('|'), c.First, c.Count),
                  QString::fromLatin1(c.Result));
    }
}

TEST(JointWithGapCode, ChangesOnlyTheGapCode)
{
    TJunctionPoint joint;
    joint.X = 3;
    joint.Direction = 90;
    joint.Support = 2;
    joint.GapCode = 1;
    const TJunctionPoint copy = JointWithGapCode(joint, 200);
    EXPECT_EQ(copy.GapCode, 200);
    EXPECT_EQ(copy.X, 3);
    EXPECT_EQ(copy.Support, 2);
}
