/*
 * Parses version texts into three numbers and compares those; both public functions rest on
 * versionParts, one turning its failure into false, the other into an exception.
 */
#include "fun_Version.h"

#include "fun_PublicUnit.h"

#include <QStringList>
#include <array>
#include <optional>

namespace {

std::optional<std::array<qlonglong, 3>> versionParts(const QString &version)
{
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    std::array<qlonglong, 3> numbers{};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[size_t(i)] = parts[i].trimmed().toLongLong(&ok);
        // Rejects "8.-1.2", and "8.1." too, whose empty last part does not convert.
        if (!ok || numbers[size_t(i)] < 0)
            return std::nullopt;
    }
    return numbers;
}

std::array<qlonglong, 3> requireParts(const QString &version)
{
    const auto parts = versionParts(version);
    if (!parts)
        throw EConvertError(QStringLiteral("“%1”不是有效的版本号").arg(version));
    return *parts;
}

} // namespace

bool IsVersionText(const QString &version)
{
    return versionParts(version).has_value();
}

bool IsLowerVersion(const QString &a, const QString &b)
{
    // The first differing part decides: 8.2.0 is not lower than 8.1.20.
    return requireParts(a) < requireParts(b);
}
