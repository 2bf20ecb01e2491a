#pragma once
// How a text reads as a boolean, for the datasets and for parameters alike:
// "TRUE", "T", "Y" and "1" (any case, blanks around ignored) are true,
// everything else false.

#include <QString>

namespace fb {

inline bool TextIsTrue(const QString& text)
{
    const QString s = text.trimmed().toUpper();
    return s == QLatin1String("TRUE") || s == QLatin1String("T") || s == QLatin1String("Y") || s == QLatin1String("1");
}

} // namespace fb
