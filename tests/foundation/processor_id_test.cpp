/** @file processor_id_test.cpp Tests of foundation/processor_id. */
#include "foundation/processor_id.h"

#include <cstring>

#include <gtest/gtest.h>

namespace ProcessorIdTest {

uint32_t FakeMaxExtended = 0;
int FakeCalls = 0;

uint32_t Chars(const char *four)
{
    uint32_t v = 0;
    std::memcpy(&v, four, 4);
    return v;
}

// A processor with basic leaves up to 1 and extended leaves up to FakeMaxExtended; the brand
// leaves hold "  Fake CPU 3000 " padded with blanks and ends in NUL bytes.
TCPUIDResult FakeCPUID(uint32_t leaf)
{
    ++FakeCalls;
    switch (leaf) {
    case 0:
        return {1, Chars("Genu"), Chars("ntel"), Chars("ineI")};
    case 0x80000000u:
        return {FakeMaxExtended, 0, 0, 0};
    case 0x80000002u:
        return {Chars("  Fa"), Chars("ke C"), Chars("PU 3"), Chars("000 ")};
    case 0x80000003u:
        return {Chars("    "), Chars("    "), Chars("    "), Chars("    ")};
    case 0x80000004u:
        return {Chars("    "), Chars("    "), Chars("    "), 0};
    default:
        return {0xDEAD, 0xBEEF, 0, 0};
    }
}

class FakeProcessor : public ::testing::Test {
protected:
    void SetUp() override
    {
        FakeMaxExtended = 0x80000004u;
        FakeCalls = 0;
        Previous = SetCPUIDFunction(&FakeCPUID);
    }
    void TearDown() override { SetCPUIDFunction(Previous); }
    TCPUIDFunction Previous = nullptr;
};



TEST_F(FakeProcessor, BrandStringKeepsThePadding)
{
    const QString brand = GetProcessorBrandString();
    ASSERT_EQ(brand.size(), 48);
    EXPECT_TRUE(brand.startsWith(QStringLiteral("  Fake CPU 3000 ")));
    EXPECT_EQ(brand.right(4), QString(4, QChar(u'\0')));
    EXPECT_EQ(QString(brand).remove(QChar(u'\0')).trimmed(), QStringLiteral("Fake CPU 3000"));
}

TEST_F(FakeProcessor, MissingBrandLeavesAreLeftOut)
{
    FakeMaxExtended = 0x80000003u;
    EXPECT_TRUE(CPUIDLeafText(0x80000004u).isEmpty());
    const QString brand = GetProcessorBrandString();
    EXPECT_EQ(brand.size(), 32);
    EXPECT_TRUE(brand.startsWith(QStringLiteral("  Fake CPU 3000 ")));
}

TEST_F(FakeProcessor, LeavesBeyondTheHighestAreRefused)
{
    TCPUIDResult out{1, 2, 3, 4};
    EXPECT_FALSE(GetCPUIDLeaf(2, 1, out)); // basic leaves end at 1
    EXPECT_FALSE(GetCPUIDLeaf(0x80000005u, 1, out));
    EXPECT_EQ(out.EAX, 1u);

    EXPECT_TRUE(GetCPUIDLeaf(1, 0, out)); // count 0 runs nothing
    EXPECT_EQ(out.EAX, 1u);
    EXPECT_EQ(out.EDX, 4u);

    FakeCalls = 0;
    EXPECT_TRUE(GetCPUIDLeaf(0x80000002u, 3, out));
    EXPECT_EQ(out.EAX, Chars("  Fa"));
    EXPECT_EQ(FakeCalls, 4); // the range query and three runs
    EXPECT_EQ(GetMaxBasicLeaf(), 1);
    // EAX, EBX, ECX, EDX in this order, each lowest byte first
    EXPECT_EQ(CPUIDLeafText(0), QString(QChar(1)) + QString(3, QChar(u'\0')) + QStringLiteral("GenuntelineI"));
}

TEST_F(FakeProcessor, NoBrandLeavesFallBackToTheSystemDescription)
{
    FakeMaxExtended = 0x80000000u;
    EXPECT_TRUE(CPUIDLeafText(0x80000002u).isEmpty());
    // /proc/cpuinfo names the processor on every Linux machine we build on.
    EXPECT_FALSE(GetProcessorBrandString().trimmed().isEmpty());
}

TEST(ProcessorId, RealProcessorHasABrand)
{
    QString brand = GetProcessorBrandString();
    brand.remove(QChar(u'\0'));
    EXPECT_FALSE(brand.trimmed().isEmpty());
#if defined(__x86_64__)
    EXPECT_TRUE(IsCPUIDAvailable());
    EXPECT_GE(GetMaxExtendedLeaf(), 0x80000000u);
#endif
}

TEST(ProcessorId, ModelNameFromCpuInfo)
{
    EXPECT_EQ(CpuInfoModelName(QStringLiteral("processor\t: 0\nvendor_id\t: X\nmodel name\t: Some CPU @ 2GHz \n"
                                              "model name\t: Second\n")),
              QStringLiteral("Some CPU @ 2GHz"));
    EXPECT_TRUE(CpuInfoModelName(QStringLiteral("processor\t: 0\nBogoMIPS\t: 50\n")).isEmpty());
}

} // namespace ProcessorIdTest
