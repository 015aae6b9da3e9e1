// The system parameters as the parameters editor shows them, and the code-level schemes as
// the level dialog edits them: what is read from TbSysMsg into which control, what is
// written back in which order, and the rules of a level scheme. No window in sight: the
// windows move values between their controls and these records.
#pragma once

#include "Database.h"

#include <QList>
#include <QPair>
#include <QString>
#include <array>

// The values of the editor's controls.
struct TSysMsgValues {
    // Page "单位信息": the parameters' texts.
    QString DWMC, DWBM, ZH, KHH, SH, DZ, DH, CZ, WZ, DZXX;
    // Page "系统参数". The period and the start date are shown only; 0 means not shown.
    int periodYear = 0, periodNo = 0;
    int startYear = 0, startMonth = 0, startDay = 0;
    QString SJKBBH, CLJB, BMJB, GYSJB, XMCBJB, KHJB;
    int QSSL = 17; // percent
    int SLJD = 2, DJJD = 2, HSDJJD = 0, YXJD = 2;
    int CBHSFF = -1, JJLX = -1; // item index, -1 when nothing is selected
    // Page "其他": true for "是".
    bool PCHS = false, CWGL = false, SaveBeforePrint = false, XGCKDJ = false, RKQRSX = false;
    bool YXJY = false, FKCXS = false, FDJCL = true, CBHS = false;
    QString CJ;
};

// Reads the parameters. A stored decimal, tax-rate, index, period or date piece that is not
// a whole number throws EConvertError.
TSysMsgValues LoadSysMsgValues(mv::Connection &conn);

// The writes of a save, in their order: parameter name and value. CJ is among them.
QList<QPair<QString, QString>> SysMsgWrites(const TSysMsgValues &values);

// Empty when CJ may be stored (empty, or a number); otherwise the message that refuses it.
QString CheckPriceDifference(const QString &cj);

struct TSysMsgSaveResult {
    bool written = false; // every parameter went in
    QString message;      // what the window shows; empty when all went well
};

// Saves the values: refuses a CJ that is no number before anything is written; then writes
// them all in order in one unit of work, then reloads the program's settings. A write that
// fails leaves every parameter at its old value, with the database layer's words for a
// failure it recognises (a full disk, a file that cannot be written, the server gone), else
// "写入时出错!".
TSysMsgSaveResult SaveSysMsgValues(mv::Connection &conn, const TSysMsgValues &values);

// ---------------------------------------------------------------------------------------
// Code levels

constexpr int kMaxLevels = 7;

struct TLevelScheme {
    std::array<int, kMaxLevels> levels{};   // digits of levels 1 to 7
    std::array<bool, kMaxLevels> enabled{}; // whether each level may be changed
    int locked = 0;                         // levels 1..locked carry codes already
    int maximum = 20;                       // most digits of a whole code

    int sum() const;
    int remaining() const { return maximum - sum(); }
    // Sets a level (1 to 7) and applies the rules that follow from it.
    void setLevel(int level, int digits);
    // A level is filled only after the one before it; a cleared level clears all after it.
    void applyRules();
    // The non-zero levels, one digit each.
    QString text() const;
};

// The highest level f_jb in the archive's table of the current period (0 when it has no
// rows). A missing table throws mv::DbError.
int HighestUsedLevel(mv::Connection &conn, const QString &period, const QString &tableSuffix);

// The scheme text in the seven levels, levels 1..locked locked. A character that is not a
// digit, or more than seven levels, throws EConvertError.
TLevelScheme MakeLevelScheme(const QString &scheme, int locked, int maximum);

// Empty when the scheme may be confirmed; otherwise "级别之和大于" + the maximum.
QString CheckLevelScheme(const TLevelScheme &scheme);
