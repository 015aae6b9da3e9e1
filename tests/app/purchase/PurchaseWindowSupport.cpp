// What the purchasing window suites share beyond the purchasing database: the dialogs of a
// save from an entry window.
#include "PurchaseTestSupport.h"

namespace purchtest {

void expectSavedThenPrinted(const mvtest::DialogScript &script, Qt::Key action)
{
    EXPECT_EQ(script.texts().value(0), QStringLiteral("数据是否正确，保存否?"));
    const QString printed = script.captions().value(1);
    if (action == Qt::Key_W) {
        EXPECT_TRUE(printed.startsWith(QStringLiteral("票据预览"))) << printed.toStdString();
    } else if (action == Qt::Key_P) {
        EXPECT_EQ(printed, QStringLiteral("票据打印"));
    }
    EXPECT_EQ(script.count(), action == Qt::Key_S ? 1 : 2) << script.texts().join(QLatin1Char('|')).toStdString();
}

} // namespace purchtest
