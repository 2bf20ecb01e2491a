/*
 * Converts between the scaled-integer form and text or double. Parsing works digit by digit in a
 * 64-bit integer, so exact values never pass through floating point.
 */
#include "FbNumeric.h"

#include <cmath>
#include <limits>

namespace fb {

namespace {

qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

} // namespace

QString Numeric::toString() const
{
    if (scale >= 0)
        return QString::number(value * pow10(scale));
    const int digits = -scale;
    const bool negative = value < 0;
    // Work in unsigned to survive the minimum value.
    quint64 magnitude = negative ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    QString text = QString::number(magnitude);
    if (text.size() <= digits)
        text = QString(digits - text.size() + 1, QLatin1Char('0')) + text;
    text.insert(text.size() - digits, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + text : text;
}

double Numeric::toDouble() const { return static_cast<double>(value) * std::pow(10.0, scale); }

bool Numeric::fromString(const QString& text, int scale, Numeric& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    // For "12.3456" at scale -2, digits is 2. The loop builds 1234 and skips the 5 and the 6, so
    // extra fraction digits are cut off, not rounded.
    const int digits = scale < 0 ? -scale : 0;
    qint64 v = 0;
    int fraction = -1;
    bool any = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.') && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (!c.isDigit())
            return false;
        any = true;
        if (fraction >= 0) {
            if (fraction == digits)
                continue; // further digits are cut off
            ++fraction;
        }
        // The check stops before 10*v+9 could pass the 64-bit maximum, and such text is rejected.
        // A lone "." or "-" has no digits and is rejected too.
        if (v > (std::numeric_limits<qint64>::max() - 9) / 10)
            return false;
        v = v * 10 + c.digitValue();
    }
    if (!any)
        return false;
    // Missing fraction digits are filled with zeros: "-7" at scale -2 becomes value -700, scale
    // -2.
    for (int f = fraction < 0 ? 0 : fraction; f < digits; ++f) {
        if (v > std::numeric_limits<qint64>::max() / 10)
            return false;
        v *= 10;
    }
    out.value = negative ? -v : v;
    out.scale = -digits;
    return true;
}

bool Numeric::operator==(const Numeric& o) const
{
    if (scale == o.scale)
        return value == o.value;
    // Values with different scales are compared by their text. So 1.5 (15, -1) and 1.50 (150, -2)
    // print as "1.5" and "1.50" and are unequal.
    return toString() == o.toString();
}

} // namespace fb
