#include "Gbk.h"

#include <gtest/gtest.h>

TEST(Gbk, RoundTripKeepsChineseText)
{
    const QString text = QStringLiteral("原材料");
    const QByteArray gbk = mv::toGbk(text);
    // 原 D4 AD, 材 B2 C4, 料 C1 CF
    EXPECT_EQ(gbk, QByteArray("\xD4\xAD\xB2\xC4\xC1\xCF"));
    EXPECT_EQ(mv::fromGbk(gbk), text);
    EXPECT_EQ(mv::fromGbk(gbk.constData()), text);
}

TEST(Gbk, MixedTextAndEdges)
{
    for (const QString &t : {QString(), QStringLiteral("ABC 123"), QStringLiteral("材料编码：A-01，数量"), QStringLiteral("全角＇，")})
        EXPECT_EQ(mv::fromGbk(mv::toGbk(t)), t) << t.toStdString();
    EXPECT_EQ(mv::fromGbk(static_cast<const char *>(nullptr)), QString());
}

TEST(Gbk, UnencodableAndDamagedInput)
{
    // An emoji has no GBK form: it becomes "?" and the rest survives.
    EXPECT_EQ(mv::fromGbk(mv::toGbk(QStringLiteral("料😀料"))), QStringLiteral("料?料"));
    // A lead byte with no trail at the end, and an invalid pair in the middle.
    EXPECT_EQ(mv::fromGbk(QByteArray("A\xD4")), QStringLiteral("A\uFFFD"));
    QString mid = mv::fromGbk(QByteArray("\xD4\xAD\xFF\xB2\xC4"));
    EXPECT_TRUE(mid.startsWith(QStringLiteral("原")));
    EXPECT_TRUE(mid.endsWith(QStringLiteral("材")));
    EXPECT_TRUE(mid.contains(QChar(0xFFFD)));
}
