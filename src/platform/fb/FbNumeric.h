#pragma once
// The value type of scaled NUMERIC and DECIMAL columns. Apart from the client layer, so
// that datasets and controls can handle it without seeing the client library's headers.

#include <QMetaType>
#include <QString>

namespace fb {

// An exact scaled number: value * 10^scale (scale <= 0).
struct Numeric {
    qint64 value = 0;
    int scale = 0;
    QString toString() const;
    double toDouble() const;
    // Parses "-12.345" exactly; false when the text is no number.
    static bool fromString(const QString& text, int scale, Numeric& out);
    bool operator==(const Numeric& o) const;
};

} // namespace fb

Q_DECLARE_METATYPE(fb::Numeric)
