#include <QStringList>
#include <QFontDatabase>
#include <gtest/gtest.h>

// Without these families Qt draws empty boxes silently, and every text picture is wrong.
TEST(InstalledFonts, FamiliesTheProgramMapsToExist)
{
    const QStringList families = QFontDatabase::families();
    for (const char *family : {"Liberation Sans", "DejaVu Sans"}) {
        SCOPED_TRACE(family);
        EXPECT_TRUE(families.contains(QString::fromLatin1(family)));
    }
}
