#pragma once
// A column as its designer declared it, beside the catalogue's codes: its type as DDL
// writes it ("DECIMAL(15,2)", "VARCHAR(40) CHARACTER SET WIN1252") and its domain where
// it has one of its own ("D_MONEY"; Firebird's made-up RDB$n domains are no domain).

#include <QMap>
#include <QString>

namespace data {
class TDataSet;
}
namespace fb {
class Connection;
class Transaction;
} // namespace fb

// What the type text needs of the database: its dialect and character sets.
struct DatabaseCharsets {
    int dialect = 3;
    int defaultCharsetId = 0;
    QMap<int, QString> names;
    QMap<int, int> bytesPerCharacter;
};

// Reads the character sets once (one query).
DatabaseCharsets ReadDatabaseCharsets(fb::Connection* connection, fb::Transaction* transaction);

// "DECIMAL(15,2) \u2014 domain D_MONEY", "INTEGER", "" without a current column; from the
// current rows of RDB$RELATION_FIELDS and its RDB$FIELDS.
QString DeclaredTypeLine(const data::TDataSet& relationField, const data::TDataSet& field,
                         const DatabaseCharsets& charsets);
