/*
 * Works out what the exports share, so that they agree on the variable columns, the cell texts and
 * the alignments. CollectVariableColumns turns the marks among the engine's heads and foots into
 * columns around the grid's own. A caller then asks that layout about each position and fetches a
 * variable cell through VariableCellText, which reads the head grid. Missing grids and bad column
 * numbers end in exceptions, and ExportErrorText turns those into message text.
 */
#include "mdlExport.h"

#include "FlexGrid.h"
#include "clsPrintCore.h"

#include "Database.h"

#include <QLocale>
#include <cmath>

namespace lantra {

namespace {

[[noreturn]] void raiseNoObject()
{
    throw EngineError(91, QStringLiteral("对象变量未设置"));
}

} // namespace

bool IsVariableMark(const QString &text)
{
    // The length test comes first, so the left and right three characters cannot overlap: "KVT012"
    // is a mark, "kvt12" is ordinary text.
    return text.size() == 6 && text.left(3).compare(QLatin1String("kvt"), Qt::CaseInsensitive) == 0 && IsNumericText(text.right(3));
}

QString VariableHeadText(const QString &text)
{
    return IsVariableMark(text) ? QStringLiteral("可变标题") + text.right(3) : text;
}

QString VariableFootText(const QString &text)
{
    return IsVariableMark(text) ? QStringLiteral("可变页尾") + text.right(3) : text;
}

QString ExportHeadText(const QString &text)
{
    return PageMarksFilled(VariableHeadText(text), 1, 1);
}

QString ExportFootText(const QString &text)
{
    return PageMarksFilled(VariableFootText(text), 1, 1);
}

int MarkColumn(const QString &digits)
{
    QString t = digits.trimmed();
    t.remove(',');
    // Text that does not convert counts as column 0; "012" gives 12 and "2.9" gives 2.
    return int(std::floor(t.toDouble()));
}

QString ExportColumns::digits(int position) const
{
    if (isHead(position))
        return heads.at(position).sString;
    // With two variable heads and five grid columns, position 7 is the first foot: 7 - 2 - 5 = 0.
    return foots.at(position - int(heads.size()) - gridCols).sString;
}

ExportColumns CollectVariableColumns(clsPrintCore &engine)
{
    ExportColumns columns;
    columns.gridCols = ExportGrid(engine).Cols();
    for (const clsHeadFoot &h : engine.GetHeads())
        if (IsVariableMark(h.sContent))
            columns.heads.append(clsString{h.sContent.right(3)});
    for (const clsHeadFoot &f : engine.GetFoots())
        if (IsVariableMark(f.sContent))
            columns.foots.append(clsString{f.sContent.right(3)});
    return columns;
}

QString VariableCellText(const clsPrintCore &engine, int row, const QString &digits)
{
    const std::shared_ptr<FlexGrid> heads = engine.HeadDataSource();
    if (!heads)
        raiseNoObject();
    return heads->TextMatrix(row, MarkColumn(digits));
}

const FlexGrid &ExportGrid(const clsPrintCore &engine)
{
    const std::shared_ptr<FlexGrid> grid = engine.DataSource();
    if (!grid)
        raiseNoObject();
    // The local pointer goes at return, so the reference holds only while something else still
    // owns the grid.
    return *grid;
}

HAlign HorizontalAlign(qint32 code)
{
    if (code < 3)
        return HAlign::Left;
    if (code < 6)
        return HAlign::Centre;
    if (code < 9)
        return HAlign::Right;
    return HAlign::General;
}

VAlign VerticalAlign(qint32 code)
{
    // Code 9 is kept out here and fits neither test below, so it ends as None.
    if (code % 3 == 0 && code != 9)
        return VAlign::Top;
    if ((code - 1) % 3 == 0)
        return VAlign::Middle;
    if ((code - 2) % 3 == 0)
        return VAlign::Bottom;
    return VAlign::None;
}

QString PlainNumberText(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("0");
    QString s = QString::number(v, 'g', 15);
    if (s.contains('e')) {
        // Zero never gets here, because its text has no exponent; log10 would give no usable
        // exponent for it.
        const int exponent = int(std::floor(std::log10(std::fabs(v))));
        // For 1.5e-7 the exponent is -7, so 21 decimals keep 15 significant digits; for 1e20 the
        // result is negative and is held at 0.
        const int decimals = qBound(0, 14 - exponent, 340);
        s = QLocale::c().toString(v, 'f', decimals);
        if (s.contains('.')) {
            while (s.endsWith('0'))
                s.chop(1);
            if (s.endsWith('.'))
                s.chop(1);
        }
    }
    return s;
}

const clsColAttr &ColAttrAt(clsPrintCore &engine, int number)
{
    const ColAttrList &list = engine.GetColAttrs();
    if (number < 1 || number > list.size())
        raiseSubscript();
    return list.at(number - 1);
}

QString ExportErrorText(const std::exception &error)
{
    if (const auto *engine = dynamic_cast<const EngineError *>(&error))
        return engine->description();
    return mv::plainFailureText(error);
}

} // namespace lantra
