/*
 * Turns the catalogue rows RelationsDM is positioned on into DDL text or into rows of the
 * VirtualDataDM working copy. LoadTableDefinition and LoadColumnDefinition fill RelationProps and
 * RelationFields. LoadConstraintKey fills the foreign key tables or marks key columns. The script
 * builders read the same cursors to produce CREATE TABLE, ALTER TABLE and CREATE INDEX text. The
 * functions near the end instead load the current table afresh with ddl::LoadSchema on the default
 * database and ask the schema code for the statements. An openedHere flag tells the caller which
 * working tables were opened here so that it can close them again.
 */
#include "ReverseEngineering.h"

#include "schema/CatalogueSchema.h"
#include "schema/SchemaKinds.h"
#include "DMVirtualData.h"
#include "catalogue/DMRelations.h"
#include "platform/fb/FbError.h"
#include "platform/fb/FbStatement.h"
#include "platform/fb/SqlNames.h"
#include "platform/ui/Prompts.h"
#include "repository/DMIbMaster.h"
#include "platform/data/FieldAccess.h"

#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>

using data::TDataSet;
using fb::QuoteName;

using data::Int;
using data::Set;
using data::Str;
namespace {

int TargetDialect()
{
    // Without a master or a default database, dialect 3 is assumed.
    return IbMasterDM && IbMasterDM->DefaultDatabase ? IbMasterDM->DefaultDatabase->dialect() : 3;
}

// RDB$FIELD_LENGTH counts bytes; with a multi-byte character set a CHAR or VARCHAR
// holds fewer characters than that, and its definition names characters.
int ColumnLength(const TDataSet* fields)
{
    const int type = Int(fields, "RDB$FIELD_TYPE");
    // Types 14 and 37 are the ones MapCatalogueType maps to Char and Varchar. Example: a VARCHAR
    // of 10 characters in a four-byte character set has field length 40 and character length 10,
    // so 10 is returned. A null or missing character length falls back to the byte length.
    if (type == 14 || type == 37) {
        const data::TField* chars = fields->FindField(QStringLiteral("RDB$CHARACTER_LENGTH"));
        if (chars && !chars->IsNull())
            return chars->AsInteger();
    }
    return Int(fields, "RDB$FIELD_LENGTH");
}

QString RuleText(const TDataSet* refConstraints, const char* field)
{
    const QString rule = Str(refConstraints, field).trimmed();
    // The rule is trimmed, then RESTRICT is written as NO ACTION; every other rule text passes
    // unchanged.
    return rule == QLatin1String("RESTRICT") ? QStringLiteral("NO ACTION") : rule;
}

int RuleCode(const QString& rule)
{
    if (rule == QLatin1String("CASCADE"))
        return rulecode::Cascade;
    if (rule == QLatin1String("SET DEFAULT"))
        return rulecode::SetDefault;
    if (rule == QLatin1String("SET NULL"))
        return rulecode::SetNull;
    return rulecode::NoAction; // NO ACTION, RESTRICT and anything unknown
}

// The RDB$FIELD_NAME of every row of a segment query, in key order, joined by ",".
QString SegmentList(TDataSet* segments)
{
    QStringList names;
    // Walks from the first row, so the cursor is left at Eof. Two segments give their two quoted
    // names joined by one comma and no space.
    for (segments->First(); !segments->Eof(); segments->Next())
        names << QuoteName(Str(segments, "RDB$FIELD_NAME"));
    return names.join(QLatin1Char(','));
}

// The type of the constraint row at hand; nullopt for a type this file does not script.
std::optional<ddl::ConstraintType> CurrentConstraintType()
{
    // Trimmed before lookup, so trailing blanks in the stored type do not make it unknown.
    return ddl::ConstraintTypeOf(Str(RelationsDM->RelationConstraints, "RDB$CONSTRAINT_TYPE").trimmed());
}

} // namespace

int MapCatalogueType(int typeNumber) { return MapCatalogueType(typeNumber, TargetDialect()); }

int MapCatalogueType(int typeNumber, int dialect)
{
    switch (typeNumber) {
    case 7: return typecode::SmallInt;
    case 8: return typecode::Integer;
    case 9: return typecode::DoublePrecision;
    case 10: return typecode::Float;
    case 11: return typecode::DoublePrecision;
    case 12: return typecode::Date; // DATE of dialect 3
    case 13: return typecode::Time;
    case 14: return typecode::Char;
    case 16: return typecode::BigInt; // scaled, it is a decimal (LoadColumnDefinition)
    case 23: return typecode::Boolean;
    case 27: return typecode::DoublePrecision;
    case 35: return dialect >= 3 ? typecode::Timestamp : typecode::Date;
    case 37: return typecode::Varchar;
    case 261: return typecode::Blob;
    // Unknown numbers give -1, which LoadColumnDefinition stores in TYPE as it is.
    default: return -1;
    }
}

void LoadColumnDefinition(const QString& tableName, bool& openedHere)
{
    TVirtualDataDM* v = VirtualDataDM;
    // A closed RelationProps is opened with one row naming the table. openedHere is only ever set
    // to true here, so the caller must start it at false.
    if (!v->RelationProps->Active()) {
        v->RelationProps->Open();
        v->RelationProps->Edit();
        Set(v->RelationProps, "RELATION_NAME", tableName);
        v->RelationProps->Post();
        openedHere = true;
    }
    if (!v->RelationFields->Active()) {
        v->RelationFields->Open();
        openedHere = true;
    }
    const TDataSet* fields = RelationsDM->Fields;
    // Appends one column row built from the current rows of RelationsDM->RelationFields and
    // RelationsDM->Fields; the caller positions both.
    v->RelationFields->Insert();
    Set(v->RelationFields, "NAME", Str(RelationsDM->RelationFields, "RDB$FIELD_NAME"));
    int length = ColumnLength(fields);
    int scale = Int(fields, "RDB$FIELD_SCALE");
    const int typeNumber = Int(fields, "RDB$FIELD_TYPE");
    int code = MapCatalogueType(typeNumber);
    // A scaled number is a decimal, whatever it is stored as.
    const bool number = code == typecode::DoublePrecision || code == typecode::Float || code == typecode::Integer
        || code == typecode::SmallInt || code == typecode::BigInt;
    // Example: an INTEGER with scale -2 becomes Decimal.
    if (scale != 0 && number)
        code = typecode::Decimal;
    Set(v->RelationFields, "TYPE", code);
    const data::TField* declared = fields->FindField(QStringLiteral("RDB$FIELD_PRECISION"));
    // Example: NUMERIC(15,2) stored as type 16 with precision 15 and scale -2 gives length 15 and
    // precision 2. Without a declared precision, field length 8 and scale -2 give length 6 and
    // precision 2.
    if (scale != 0 && declared && declared->AsInteger() > 0) {
        // The digits as declared: NUMERIC(15,2) stays 15 digits, not the 8 bytes it is stored in.
        scale = std::abs(scale);
        length = declared->AsInteger();
    } else if (length != 0 && scale != 0) {
        scale = std::abs(scale);
        length -= scale;
    }
    // A zero length or scale is left unset rather than stored as 0.
    if (length != 0)
        Set(v->RelationFields, "LENGTH", length);
    if (scale != 0)
        Set(v->RelationFields, "PRECISION", scale);
    v->RelationFields->Post();
}

void LoadTableDefinition(bool& openedHere)
{
    TVirtualDataDM* v = VirtualDataDM;
    // Reset here, unlike in LoadColumnDefinition, so the flag reports only this call.
    openedHere = false;
    if (!v->RelationFields->Active() || !v->RelationProps->Active()) {
        v->RelationProps->Open();
        v->RelationFields->Open();
        openedHere = true;
    }
    const QString table = Str(RelationsDM->Relations, "RDB$RELATION_NAME");
    // Writes the table name into the props row, then appends one working column per catalogue
    // column, walking RelationsDM->RelationFields from its first row to Eof.
    v->RelationProps->Edit();
    Set(v->RelationProps, "RELATION_NAME", table);
    v->RelationProps->Post();
    TDataSet* columns = RelationsDM->RelationFields;
    for (columns->First(); !columns->Eof(); columns->Next()) {
        // Both tables are already active here, so the per-column flag would stay false and is
        // discarded.
        bool unused = false;
        LoadColumnDefinition(table, unused);
    }
}

int LoadConstraintKey(bool& openedHere, int mode)
{
    TVirtualDataDM* v = VirtualDataDM;
    TRelationsDM* r = RelationsDM;
    openedHere = false;
    // Only FKeyProps decides; the two key tables are opened together and reported through one
    // flag.
    if (!v->FKeyProps->Active()) {
        v->FKeyFieldProps->Open();
        v->FKeyProps->Open();
        openedHere = true;
    }
    const QString name = Str(r->RefConstraints, "RDB$CONSTRAINT_NAME");
    const QString updateRule = mode == ForeignKeyMode ? RuleText(r->RefConstraints, "RDB$UPDATE_RULE") : QString();
    const QString deleteRule = mode == ForeignKeyMode ? RuleText(r->RefConstraints, "RDB$DELETE_RULE") : QString();

    TDataSet* own = r->RelConstIndexSegInformation;
    // In foreign key mode this writes one FKeyProps row and one FKeyFieldProps row per own
    // segment, each holding the child column in CFIELDNAME.
    if (mode == ForeignKeyMode) {
        v->FKeyProps->Insert();
        Set(v->FKeyProps, "KEYNAME", name);
        Set(v->FKeyProps, "UPDATERULE", RuleCode(updateRule));
        Set(v->FKeyProps, "DELETERULE", RuleCode(deleteRule));
        Set(v->FKeyProps, "PARENTTABLE", Str(r->RefConstInd, "RDB$RELATION_NAME"));
        v->FKeyProps->Post();
        for (own->First(); !own->Eof(); own->Next()) {
            v->FKeyFieldProps->Insert();
            Set(v->FKeyFieldProps, "CFIELDNAME", Str(own, "RDB$FIELD_NAME"));
            v->FKeyFieldProps->Post();
        }
    } else {
        // In key mode no key tables are written. Matching working columns are marked primary and
        // mandatory, and own segments with no working column are skipped.
        TDataSet* columns = v->RelationFields;
        for (own->First(); !own->Eof(); own->Next()) {
            if (!columns->Active() || !columns->Locate(QStringLiteral("NAME"), Str(own, "RDB$FIELD_NAME")))
                continue;
            columns->Edit();
            Set(columns, "PRIMARY", 1);
            Set(columns, "MANDANTORY", 1);
            columns->Post();
        }
        return 0;
    }

    TDataSet* pairs = v->FKeyFieldProps;
    TDataSet* referenced = r->RefConstIndexSegment;
    // Pairs the referenced key's segments with the FKeyFieldProps rows in order, writing each into
    // PFIELDNAME. Example: two own columns against three referenced ones end in a mismatch, and
    // three against two leave pairs short of Eof; both report an error.
    pairs->First();
    referenced->First();
    bool mismatch = false;
    while (!referenced->Eof()) {
        if (pairs->Eof()) {
            mismatch = true;
            break;
        }
        pairs->Edit();
        Set(pairs, "PFIELDNAME", Str(referenced, "RDB$FIELD_NAME"));
        pairs->Post();
        pairs->Next();
        referenced->Next();
    }
    if (mismatch || !pairs->Eof()) {
        ui::ShowMessage(QStringLiteral("Error reverse engeneering an Foreign Key"));
        // Only tables opened by this call are closed; rows already inserted stay in tables that
        // were open before.
        if (openedHere) {
            v->FKeyFieldProps->Close();
            v->FKeyProps->Close();
        }
        return -1;
    }
    return 0;
}

QString CatalogueTypeText(int typeNumber, int length, int scale, int subType)
{
    return CatalogueTypeText(typeNumber, length, scale, subType, TargetDialect());
}

QString CatalogueTypeText(int typeNumber, int length, int scale, int subType, int dialect)
{
    // Example: length 9 and scale 0 give " DECIMAL (9) ", and length 15 and scale 2 give " DECIMAL
    // (15,2) ".
    auto decimal = [&] {
        QString text = QStringLiteral(" DECIMAL (");
        if (length != 0)
            text += QString::number(length);
        text += scale != 0 ? QStringLiteral(",%1) ").arg(scale) : QStringLiteral(") ");
        return text;
    };
    // Appends the length in parentheses only when it is nonzero.
    auto sized = [&](const char* word) {
        QString text = QLatin1String(word);
        if (length != 0)
            text += QStringLiteral(" (%1) ").arg(length);
        return text;
    };
    switch (typeNumber) {
    // SMALLINT only in the plain two-byte unscaled case; any scale or other length becomes DECIMAL
    // with the given length and scale.
    case 7: return length == 2 && scale == 0 ? QStringLiteral(" SMALLINT ") : decimal();
    case 8: return length == 4 && scale == 0 ? QStringLiteral(" INTEGER ") : decimal();
    case 10: return QStringLiteral(" FLOAT ");
    case 12: return QStringLiteral(" DATE ");
    case 13: return QStringLiteral(" TIME ");
    case 14: return sized(" CHAR ");
    case 16: return scale == 0 ? QStringLiteral(" BIGINT ") : decimal();
    case 23: return QStringLiteral(" BOOLEAN ");
    case 27: return length == 8 && scale == 0 ? QStringLiteral(" DOUBLE PRECISION ") : decimal();
    // Type 35 is the dialect 1 DATE, which keeps a time; in dialect 3 that is TIMESTAMP.
    case 35: return dialect >= 3 ? QStringLiteral(" TIMESTAMP ") : QStringLiteral(" DATE ");
    case 37: return sized(" VARCHAR ");
    case 261: {
        QString text = QStringLiteral(" BLOB ");
        if (subType != 0)
            text += QStringLiteral(" SUB_TYPE ") + QString::number(subType);
        return text;
    }
    // Unmapped type numbers give empty text, so the column line carries only its name.
    default: return QString();
    }
}

// A cursor form kept for its worked examples; the program uses CatalogueColumnRecreateText.
void CatalogueColumnText(QString& text)
{
    const TDataSet* fields = RelationsDM->Fields;
    // Padding the quoted name to 31 characters lines up the types of successive column lines.
    text = QuoteName(Str(RelationsDM->RelationFields, "RDB$FIELD_NAME")).leftJustified(31, QLatin1Char(' '));
    // The catalogue stores scale as a negative number, so it is made positive before it is
    // written.
    text += CatalogueTypeText(Int(fields, "RDB$FIELD_TYPE"), ColumnLength(fields), std::abs(Int(fields, "RDB$FIELD_SCALE")),
                              Int(fields, "RDB$FIELD_SUB_TYPE"));
    const QString computed = Str(fields, "RDB$COMPUTED_SOURCE");
    // A computed column ends at its expression: no default, NOT NULL or check clause is added
    // after it.
    if (!computed.isEmpty()) {
        text += QStringLiteral(" COMPUTED BY ") + computed;
        return;
    }
    const QString defaultSource = Str(fields, "RDB$DEFAULT_SOURCE");
    if (!defaultSource.isEmpty())
        text += QLatin1Char(' ') + defaultSource + QLatin1Char(' ');
    if (Int(fields, "RDB$NULL_FLAG") == 1)
        text += QStringLiteral(" NOT NULL ");
    const QString validation = Str(fields, "RDB$VALIDATION_SOURCE");
    if (!validation.isEmpty())
        text += QLatin1Char(' ') + validation + QLatin1Char(' ');
}

int KeyConstraintScript(QStringList& script, int mode)
{
    TRelationsDM* r = RelationsDM;
    // Any standard exception while reading empties the whole list, including lines the caller had
    // put there earlier, and returns -1.
    try {
        const QString table = QuoteName(Str(r->RelationConstraints, "RDB$RELATION_NAME"));
        const QString name = QuoteName(Str(r->RelationConstraints, "RDB$CONSTRAINT_NAME"));
        const QString columns = SegmentList(r->RelConstIndexSegInformation);
        if (mode == ForeignKeyMode) {
            const QString parent = QuoteName(Str(r->RefConstInd, "RDB$RELATION_NAME"));
            const QString parentColumns = SegmentList(r->RefConstIndexSegment);
            const QString updateRule = RuleText(r->RefConstraints, "RDB$UPDATE_RULE");
            const QString deleteRule = RuleText(r->RefConstraints, "RDB$DELETE_RULE");
            // Produces four lines. With table T, constraint F, column A, parent P and column B,
            // they are "ALTER TABLE T", "   ADD CONSTRAINT F", "     foreign key  (A)" and
            // "references P(B)  on update ... on delete ...;", with names quoted.
            script << QStringLiteral("ALTER TABLE ") + table << QStringLiteral("   ADD CONSTRAINT ") + name
                   << QStringLiteral("     foreign key  (") + columns + QLatin1Char(')')
                   << QStringLiteral("references ") + parent + QLatin1Char('(') + parentColumns + QStringLiteral(") ")
                          + QStringLiteral(" on update ") + updateRule + QStringLiteral(" on delete ") + deleteRule
                          + QLatin1Char(';');
        } else if (mode == KeyMode) {
            // The primary key form closes with a separate ";" line.
            script << QStringLiteral("ALTER TABLE ") + table << QStringLiteral("   ADD CONSTRAINT ") + name
                   << QStringLiteral("     primary key  (") + columns + QLatin1Char(')') << QStringLiteral(";");
        }
    } catch (const std::exception&) {
        script.clear();
        return -1;
    }
    return 0;
}

int CheckConstraintScript(QStringList& script)
{
    TRelationsDM* r = RelationsDM;
    try {
        const QString table = QuoteName(Str(r->RelationConstraints, "RDB$RELATION_NAME"));
        const QString name = QuoteName(Str(r->RelationConstraints, "RDB$CONSTRAINT_NAME"));
        // The check's trigger source supplies the whole clause after the constraint name, so
        // RelConstraintTrigger must be on that check's trigger row.
        const QString source = Str(r->RelConstraintTrigger, "RDB$TRIGGER_SOURCE");
        script << QStringLiteral("ALTER TABLE ") + table << QStringLiteral("ADD constraint ") + name
               << source + QLatin1Char(';');
    } catch (const std::exception&) {
        script.clear();
        return -1;
    }
    return 0;
}

int ConstraintScript(QStringList& script, bool keyAllowed)
{
    // A row of unknown type is treated as NotNull, which like NotNull itself falls to the default
    // and returns -1.
    switch (CurrentConstraintType().value_or(ddl::ConstraintType::NotNull)) {
    case ddl::ConstraintType::ForeignKey: return KeyConstraintScript(script, ForeignKeyMode);
    case ddl::ConstraintType::Check: return CheckConstraintScript(script);
    // With keyAllowed false a primary key gives -1 and adds nothing; CatalogueTableScript relies
    // on this because it writes the key inside CREATE TABLE.
    case ddl::ConstraintType::PrimaryKey: return keyAllowed ? KeyConstraintScript(script, KeyMode) : -1;
    default: return -1;
    }
}

// A cursor form kept for its worked examples; the program uses CatalogueTableRecreateScript.
void CatalogueTableScript(QStringList& script)
{
    TRelationsDM* r = RelationsDM;
    TVirtualDataDM* v = VirtualDataDM;
    // All constraint kinds are selected so the walk below sees keys, foreign keys and checks.
    r->SelectConstraintKind(constraintkind::All);
    // The terminator is switched to "#" for the CREATE TABLE and back to ";" afterwards; the
    // collected constraint statements follow in ";" form.
    script << QStringLiteral("SET TERM #;") << QString()
           << QStringLiteral("CREATE TABLE ") + QuoteName(Str(r->Relations, "RDB$RELATION_NAME")) + QStringLiteral(" ( ");

    bool tablesOpened = false;
    bool keysOpened = false;
    // Recorded before the walk so that a failure can still tell whether the key tables were opened
    // during it.
    const bool keysClosed = !v->FKeyProps->Active();
    auto closeOpened = [&](bool keys) {
        if (tablesOpened) {
            v->RelationProps->Close();
            v->RelationFields->Close();
        }
        if (keys) {
            v->FKeyFieldProps->Close();
            v->FKeyProps->Close();
        }
    };

    // One walk over the constraints marks the key columns and collects the constraint
    // scripts, which go after the CREATE TABLE. Only keys, foreign keys and checks read
    // the constraint's details; the walk holds the details still on the other rows,
    // since running them costs a scan of RDB$INDICES each time.
    QStringList constraintLines;
    TDataSet* constraints = r->RelationConstraints;
    // A caller that holds the details itself gets the plain walk.
    const bool mayHold = !constraints->ControlsDisabled();
    // While set, held owns a data::ControlsDisabled on the constraints; emplacing it holds the
    // details and resetting it releases them.
    std::optional<data::ControlsDisabled> held;
    auto hold = [&](bool on) {
        // Repeated calls with the same state do nothing, and nothing is held when the caller
        // already holds the details.
        if (!mayHold || held.has_value() == on)
            return;
        if (on)
            held.emplace(constraints);
        else
            held.reset();
    };
    try {
        LoadTableDefinition(tablesOpened);
        hold(true);
        for (constraints->First(); !constraints->Eof(); constraints->Next()) {
            const auto type = CurrentConstraintType();
            const bool key = type == ddl::ConstraintType::PrimaryKey;
            if (!key && type != ddl::ConstraintType::ForeignKey && type != ddl::ConstraintType::Check)
                continue;
            // Released before reading, so the detail queries follow the constraint row at hand.
            hold(false); // the details follow this row
            if (key) {
                bool opened = false;
                // Marks the key's columns in the working copy; the key's own statement comes from
                // those marks inside CREATE TABLE.
                LoadConstraintKey(opened, KeyMode);
                keysOpened = keysOpened || opened;
            }
            // Appends foreign key and check statements to constraintLines; for a primary key it
            // adds nothing.
            ConstraintScript(constraintLines, false);
            hold(true);
        }
        hold(false);
    } catch (...) {
        hold(false);
        // A half-loaded working copy must not outlive the failure.
        closeOpened(keysOpened || (keysClosed && v->FKeyProps->Active()));
        throw;
    }

    QString keyList;
    // Marks where the column lines begin, so the chop below never touches the CREATE TABLE line.
    const qsizetype firstColumn = script.size();
    for (v->RelationFields->First(); !v->RelationFields->Eof(); v->RelationFields->Next()) {
        QString line;
        // BuildColumnLine adds key columns to keyList behind a separator, and mid(1) drops that
        // first character.
        v->BuildColumnLine(keyList, line);
        script << line + QLatin1Char(',');
    }
    // Each column line ends in a comma. The comma stays when a primary key line follows; otherwise
    // it is removed from the last column line, and nothing is removed when there are no columns.
    if (!keyList.isEmpty())
        script << QStringLiteral("primary key (") + keyList.mid(1) + QLatin1Char(')');
    else if (script.size() > firstColumn)
        script.last().chop(1);
    script << QStringLiteral(");") << QString() << QStringLiteral("#") << QStringLiteral("SET TERM ;#") << QString();
    script << constraintLines;
    // Closes only what this call opened; tables the caller had open stay open.
    closeOpened(keysOpened);
}

void CatalogueIndexStatement(QString& text)
{
    TRelationsDM* r = RelationsDM;
    const TDataSet* index = r->RelationIndexes;
    text = Int(index, "RDB$UNIQUE_FLAG") == 1 ? QStringLiteral("CREATE UNIQUE ") : QStringLiteral("CREATE ");
    // A descending index re-created ascending would sort the other way round.
    if (Int(index, "RDB$INDEX_TYPE") == 1)
        text += QStringLiteral("DESCENDING ");
    text += QStringLiteral("INDEX ") + QuoteName(Str(index, "RDB$INDEX_NAME")) + QStringLiteral(" ON ")
          + QuoteName(Str(index, "RDB$RELATION_NAME"));
    const QString expression = Str(index, "RDB$EXPRESSION_SOURCE").trimmed();
    if (!expression.isEmpty()) {
        // An expression index ignores its segments. Example: "UPPER(NAME)" becomes
        // "(UPPER(NAME))", while text already starting with "(" is kept as it is.
        text += QStringLiteral(" COMPUTED BY ")
              + (expression.startsWith(QLatin1Char('(')) ? expression : QLatin1Char('(') + expression + QLatin1Char(')'))
              + QLatin1Char(';');
        return;
    }
    text += QStringLiteral(" (") + SegmentList(r->RelationIndexFields) + QStringLiteral(");");
}

namespace {

// The current table as the catalogue holds it, read through the target connection.
ddl::Schema CurrentTableSchema()
{
    const QString table = Str(RelationsDM->Relations, "RDB$RELATION_NAME");
    // Loads the schema of this one table only, straight from the default database.
    return ddl::LoadSchema(IbMasterDM->DefaultDatabase, {table});
}

const ddl::Table& OnlyTable(const ddl::Schema& schema)
{
    // Zero tables and several tables both count as not found.
    if (schema.tables.size() != 1)
        throw std::runtime_error("The current table is not in the catalogue.");
    return schema.tables.first();
}

const ddl::Column& CurrentColumn(const ddl::Table& table)
{
    const QString name = Str(RelationsDM->RelationFields, "RDB$FIELD_NAME");
    // A column missing from the loaded table throws rather than returning an empty definition.
    const ddl::Column* column = table.column(name);
    if (!column)
        throw std::runtime_error("The current column is not in the catalogue.");
    return *column;
}

} // namespace

void CatalogueTableRecreateScript(QStringList& script)
{
    const ddl::Schema schema = CurrentTableSchema();
    script << ddl::TableScript(schema, OnlyTable(schema));
}

void CatalogueColumnRecreateText(QString& text)
{
    const ddl::Schema schema = CurrentTableSchema();
    text = ddl::ColumnDefinition(schema, CurrentColumn(OnlyTable(schema)));
}

void CatalogueDroppedColumnScript(QStringList& script)
{
    const ddl::Schema schema = CurrentTableSchema();
    const ddl::Table& table = OnlyTable(schema);
    script << ddl::DroppedColumnScript(schema, table, CurrentColumn(table));
}

bool CatalogueConstraintRecreateText(QString& text)
{
    // Cleared first, so a false return leaves the text empty; the constraint is matched by its
    // exact name in the loaded table.
    text.clear();
    const ddl::Schema schema = CurrentTableSchema();
    const ddl::Table& table = OnlyTable(schema);
    const QString name = Str(RelationsDM->RelationConstraints, "RDB$CONSTRAINT_NAME");
    for (const ddl::Constraint& c : table.constraints) {
        if (c.name == name) {
            text = ddl::ConstraintStatement(table, c);
            return true;
        }
    }
    return false;
}

bool CatalogueColumnUndoBlocked()
{
    const ddl::Schema schema = CurrentTableSchema();
    const ddl::Table& table = OnlyTable(schema);
    const ddl::Column& column = CurrentColumn(table);
    // Undo can be blocked only for a stored NOT NULL column, whether NOT NULL comes from the
    // column or its source, and only when neither has a default.
    if (!column.computed.isEmpty() || !(column.columnNotNull || column.sourceNotNull))
        return false;
    // Otherwise re-adding it would leave existing rows without a value, so the answer depends on
    // whether the table has any rows.
    if (!column.columnDefault.isEmpty() || !column.sourceDefault.isEmpty())
        return false;
    fb::Connection* db = IbMasterDM->DefaultDatabase;
    try {
        fb::Statement st(db, db->defaultTransaction());
        // FIRST 1 reads at most one row, which is enough to tell an empty table from one with
        // rows.
        st.prepare(QStringLiteral("SELECT FIRST 1 1 FROM ") + QuoteName(table.name));
        st.execute();
        const bool rows = st.fetch();
        // The cursor is closed before returning, so the default transaction is not left with an
        // open cursor.
        st.closeCursor();
        return rows;
    } catch (const fb::Error&) {
        return true; // a table we may not read may well have rows
    }
}
