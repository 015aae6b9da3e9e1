// The printer and drawing helpers: cell text, font specs, papers, zero-filling.
#include "PrintTestSupport.h"

#include "Printer.h"

using namespace lantra;
using printtest::RecordingTarget;

namespace {

class HelpersTest : public printtest::PrintTest {};

TEST_F(HelpersTest, ParseFontSpecReadsFieldsUpToTheLastComma)
{
    struct Case {
        QString spec;
        // The colour held before the call: 77 shows afterwards whether the parser wrote to it or
        // left it alone.
        qint32 colourBefore;
        bool bold, italic;
        QString name;
        double size;
        bool strike, underline;
        qint32 colour;
    };
    // A field counts only if a comma follows it, so the spec ending in 255 without one keeps 77. A
    // blank spec yields the default font and sets the colour to 0. The size 12.8 becomes 12, cut
    // and not rounded.
    const QList<Case> cases = {
        {QString(), 77, false, false, QStringLiteral("宋体"), 9, false, false, 0},
        {QStringLiteral("   "), 77, false, false, QStringLiteral("宋体"), 9, false, false, 0},
        {QStringLiteral("1,0,宋体,15,0,0,255,"), 0, true, false, QStringLiteral("宋体"), 15, false, false, 255},
        // The bridge's spec has no final comma: the colour is not read, the blank stays.
        {QStringLiteral("1, 0, 宋体, 14, 0, 0, 255"), 77, true, false, QStringLiteral(" 宋体"), 14, false, false, 77},
        {QStringLiteral("0,1,黑体,12.8,1,1,65280,"), 0, false, true, QStringLiteral("黑体"), 12, true, true, 65280},
    };
    for (const Case &c : cases) {
        FontAttr font;
        // Starting with bold set makes sure that a 0 in the spec, or a blank spec, really clears
        // it.
        font.bold = true;
        qint32 colour = c.colourBefore;
        ParseFontSpec(font, colour, c.spec);
        SCOPED_TRACE(c.spec.toStdString());
        EXPECT_EQ(font.bold, c.bold);
        EXPECT_EQ(font.italic, c.italic);
        EXPECT_EQ(font.name, c.name);
        EXPECT_EQ(font.size, c.size);
        EXPECT_EQ(font.strikethrough, c.strike);
        EXPECT_EQ(font.underline, c.underline);
        EXPECT_EQ(colour, c.colour);
    }
    FontAttr font;
    qint32 colour = 0;
    // The exception is caught by hand because its number and the half-filled font are both
    // examined. The bad size is the fourth field, so the bold flag from the first is already set.
    try {
        ParseFontSpec(font, colour, QStringLiteral("1,0,宋体,大,0,0,0,"));
        FAIL() << "a size that is no number must be refused";
    } catch (const EngineError &e) {
        EXPECT_EQ(e.number(), errTypeMismatch);
        EXPECT_TRUE(font.bold) << "the fields before the bad one are set";
    }
}

TEST_F(HelpersTest, DrawCellTextWrapsAlignsAndInsets)
{
    RecordingTarget target; // pixels are twips
    target.setFont(FontAttr(), 9);
    const double cw = target.textWidth(QStringLiteral("中"));
    const double lineH = target.textHeight(QStringLiteral("中"));
    // Room for eight and a half characters inside the 15-twip insets.
    const qint32 width = qint32(8.5 * cw) + 30;
    const QString twenty = QString(20, QChar(0x4E2D));

    // The half character to spare keeps rounding of the width from moving the break: 20 characters
    // at 8 a line give 8, 8 and 4.
    DrawCellText(target, twenty, RectL{1000, 2000, 1000 + width, 2000 + qint32(10 * lineH)}, 0, 1.0);
    ASSERT_EQ(target.texts.size(), 1);
    EXPECT_EQ(target.texts[0].text, QString(8, QChar(0x4E2D)) + '\n' + QString(8, QChar(0x4E2D)) + '\n' + QString(4, QChar(0x4E2D)));
    EXPECT_EQ(target.texts[0].rect.top(), 2015) << "code 0 starts at the inner top";
    EXPECT_EQ(target.texts[0].rect.left(), 1015);
    EXPECT_EQ(target.texts[0].flag, int(Qt::AlignLeft));

    target.reset();
    // The insets take 15 twips from each side, so of the height of 1000 there remain 970, from 15
    // to 985. The expected positions below are worked out from these figures.
    const RectL cell{0, 0, 3000, 1000};
    const double h = target.textHeight(QStringLiteral("12.50"));
    DrawCellText(target, QStringLiteral("12.50"), cell, 9, 1.0);
    DrawCellText(target, QStringLiteral("ABC"), cell, 9, 1.0);
    // Code 10 records nothing, so the third recorded text below is the one drawn with code 5.
    DrawCellText(target, QStringLiteral("ABC"), cell, 10, 1.0);
    DrawCellText(target, QStringLiteral("ABC"), cell, 5, 1.0);
    ASSERT_EQ(target.texts.size(), 3) << "code 10 draws nothing";
    EXPECT_EQ(target.texts[0].flag, int(Qt::AlignRight)) << "a number under code 9 goes right";
    EXPECT_EQ(target.texts[0].rect.top(), RoundL(15 + (970 - h) / 2)) << "and is centred vertically";
    EXPECT_EQ(target.texts[1].flag, int(Qt::AlignLeft));
    EXPECT_EQ(target.texts[2].flag, int(Qt::AlignHCenter));
    EXPECT_EQ(target.texts[2].rect.top(), RoundL(985 - target.textHeight(QStringLiteral("ABC")) - 30))
        << "bottom-aligned text ends 30 twips above the inner bottom";

    // A cell no wider than a pixel of the target draws nothing.
    RecordingTarget printer(true, 15);
    // A pixel is 15 twips here. A width of 44 less 30 for the insets leaves 14 and draws nothing;
    // 46 leaves 16 and draws.
    DrawCellText(printer, QStringLiteral("X"), RectL{0, 0, 44, 1000}, 0, 1.0);
    EXPECT_TRUE(printer.texts.isEmpty());
    DrawCellText(printer, QStringLiteral("X"), RectL{0, 0, 46, 1000}, 0, 1.0);
    EXPECT_EQ(printer.texts.size(), 1);
}

TEST_F(HelpersTest, PaperByOrientationAndZeroFilling)
{
    EXPECT_EQ(PaperWidthByOrientation(210, 297, 2), 297);
    EXPECT_EQ(PaperWidthByOrientation(210, 297, 0), 297) << "anything but 1 is landscape";
    EXPECT_EQ(PaperHeightByOrientation(210, 297, 1), 297);
    EXPECT_EQ(PaperHeightByOrientation(210, 297, 2), 210);

    EXPECT_EQ(PadLeftZeros(QStringLiteral("1A2B"), 6), QStringLiteral("001A2B"));
    // Blanks around the text are removed before the length is measured, so nothing is added here.
    // An empty text stays empty and does not become zeros.
    EXPECT_EQ(PadLeftZeros(QStringLiteral("  12345678 "), 8), QStringLiteral("12345678"));
    EXPECT_EQ(PadLeftZeros(QString(), 4), QString(QLatin1String("")));
    // Each Chinese character counts as two places: 2 x 2 plus two zeros makes 6.
    EXPECT_EQ(PadLeftZeros(QStringLiteral("中文"), 6), QStringLiteral("00中文"));
}

TEST_F(HelpersTest, PaperChecksAndPageSetupOnThePdfPrinter)
{
    // The printer is one shared object, and the checks below build on each other: each page setup
    // changes what the following lines read.
    Printer &printer = Printer::instance();
    ASSERT_TRUE(printer.isPdf());
    EXPECT_EQ(printer.PaperSize(), 9) << "A4";
    EXPECT_EQ(printer.Orientation(), 1);
    EXPECT_NEAR(printer.Width(), 11906, 1);

    // For a listed paper the given measurements play no part, so even 5000 x 100 passes. Number
    // 256 is judged by its measurements: 5000 x 5000 is refused and 241 x 140 accepted.
    EXPECT_TRUE(IsPaperSupported(9, 5000, 100)) << "a paper of the printer's list";
    EXPECT_FALSE(IsPaperSupported(256, 5000, 5000));
    EXPECT_TRUE(IsPaperSupported(256, 241, 140));

    // A custom paper goes to the printer as the user-defined size.
    ASSERT_TRUE(SetPrinterPage(printer.DeviceName(), -2, 241, 140, 1));
    // The setup was asked for with -2 but reads back as 256, the number used for the custom size
    // above.
    EXPECT_EQ(printer.PaperSize(), 256);
    EXPECT_NEAR(printer.Width() / kTwipsPerMm, 241, 0.1);
    EXPECT_NEAR(printer.Height() / kTwipsPerMm, 140, 0.1);
    // The zero measurements are not used, as the size comes from paper 8 itself; orientation 2
    // puts its long side of 420 mm across.
    ASSERT_TRUE(SetPrinterPage(printer.DeviceName(), 8, 0, 0, 2));
    EXPECT_EQ(printer.PaperSize(), 8);
    EXPECT_EQ(printer.Orientation(), 2);
    EXPECT_NEAR(printer.Width() / kTwipsPerMm, 420, 0.1) << "A3 across";

    mvtest::DialogScript script;
    // The answer is queued first because the failing setup shows its message box before it returns
    // false.
    script.answer(mv::IDOK);
    EXPECT_FALSE(SetPrinterPage(QStringLiteral("没有这台打印机"), 9, 0, 0, 1));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("Error changing Page settings. Error Code: 1801")});
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("Print Error")});
}

} // namespace
