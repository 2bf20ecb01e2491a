/*
 * Expands snippet text: ExpandSnippet makes a prompt table and calls ExpandReferences, which
 * replaces each <§name§> reference by macro text or by a user's answer and then drops (% ... %)
 * constructs. Macro text is split into lines for ProcessLoops, which cuts out REPEAT ... END
 * blocks and hands each body to RunLoop. RunLoop repeats the body a counted number of times, until
 * the user declines, or once per row of a catalogue query, and each pass sets $$name. variables
 * that SubstituteVariables fills in. Nesting is shared through globals: LoopDepth and
 * LoopPositions hold each level's cursor row, ConstraintLoop allows one constraint loop at a time,
 * and a macro stack catches macros that refer to themselves. When any step throws, ExpandSnippet
 * resets depth, stack and constraint state and rethrows.
 */
#include "TemplateExpander.h"

#include "DMMacros.h"
#include "catalogue/DMRelations.h"
#include "platform/data/Guards.h"
#include "platform/ui/Prompts.h"
#include "platform/data/FieldAccess.h"

#include <algorithm>
#include <optional>
#include <vector>

// RunLoop raises this on entry and lowers it on exit; it is the index of the innermost loop's slot
// in LoopPositions.
int LoopDepth = -1;
// Each slot holds the cursor row of the loop at that depth, so moves made between passes, as by a
// nested loop on the same query, do not lose that loop's place.
QStringList LoopPositions;
int ConstraintLoop = constraintloop::None;

namespace {

const QString kOpenMissing = QStringLiteral("Error while Parsing : missing \">\" ");
const QString kCloseWithoutOpen = QStringLiteral("Error while Parsing : missing \"<\" found \">\" ");
const QString kCrLf = QStringLiteral("\r\n");

QHash<QString, QString> g_variables; // upper-cased name -> value, for the whole run
QHash<QString, QString> g_variableNames; // upper-cased name -> name as first set
// When set, it replaces the lookup in MacrosDM entirely.
MacroFinder g_macroFinder;
QStringList g_macroStack; // macros being expanded, outermost first

QString ReferenceText(const QString& name)
{
    return QStringLiteral("<") + SectionSign + name + SectionSign + QStringLiteral(">");
}

bool FindMacroText(const QString& name, QString& text)
{
    // With no finder and no macros module, no name counts as a macro, so every reference becomes a
    // prompt.
    if (g_macroFinder)
        return g_macroFinder(name, text);
    return MacrosDM && MacrosDM->FindMacro(name, text);
}

// Removes leading and trailing blanks and control characters.
QString TrimControls(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    // Any character up to U+0020 counts, so tabs, CR and LF go with the spaces; a string of only
    // such characters becomes empty.
    while (b < e && s[b].unicode() <= 0x20)
        ++b;
    while (e > b && s[e - 1].unicode() <= 0x20)
        --e;
    return s.mid(b, e - b);
}

void SetVariable(const QString& name, const QString& value)
{
    // Names match without regard to case: $$RpCount. and $$rpcount. write the same entry, and
    // g_variableNames keeps the spelling set first.
    const QString key = name.toUpper();
    g_variables.insert(key, value);
    if (!g_variableNames.contains(key))
        g_variableNames.insert(key, name);
}

// Replaces the first occurrence of every collected reference by its expansion.
QString ReplaceReferences(QString text, TPromptTable& table)
{
    // A name that occurs twice is listed twice, and each turn replaces the first occurrence still
    // left.
    const QStringList names = CollectReferences(text);
    for (const QString& name : names) {
        const QString reference = ReferenceText(name);
        // Each name is expanded before its reference is looked for, so prompts come in order of
        // appearance.
        const QString value = ExpandReference(name, table);
        const qsizetype at = text.indexOf(reference);
        // Names are rebuilt without §, < and >, so a reference whose text held one of these is
        // expanded, and may be prompted for, but is not found and stays as written.
        if (at >= 0)
            text.replace(at, reference.size(), value);
    }
    return text;
}

bool IsCursorLoop(int code)
{
    return code == AllColLoop || code == PkColnLoop || code == FkKeysLoop || code == FkColnLoop;
}

bool CatalogueOpen()
{
    // False with no relations module or a closed relation list; loops then run no passes and
    // catalogue variables are set empty.
    return RelationsDM && RelationsDM->Relations->Active();
}

// The query a cursor loop walks.
data::TSqlQuery* LoopCursor(int code)
{
    switch (code) {
    case AllColLoop: return RelationsDM->RelationFields;
    case PkColnLoop:
    case FkColnLoop: return RelationsDM->RelConstIndexSegInformation;
    case FkKeysLoop: return RelationsDM->RelationConstraints;
    // Counted and asking loops have no cursor.
    default: return nullptr;
    }
}

void EndConstraintLoop()
{
    // Selecting all constraint kinds again is what a finished PKCOLN or FKKEYS loop leaves behind;
    // without the relations module only the flag is cleared.
    if (RelationsDM)
        RelationsDM->SelectConstraintKind(constraintkind::All);
    ConstraintLoop = constraintloop::None;
}

// Starts the cursor of a loop kind; false when its set is empty.
bool StartCursor(int code)
{
    switch (code) {
    case PkColnLoop:
        if (ConstraintLoop != constraintloop::None)
            throw TemplateError(QStringLiteral("Could not create PKColn loop inside an other constraint loop"));
        // The flag is set before the catalogue is checked, so it stays set on a false return;
        // RunLoop then ends the constraint loop.
        ConstraintLoop = constraintloop::PrimaryKey;
        if (!CatalogueOpen())
            return false;
        RelationsDM->SelectConstraintKind(constraintkind::PrimaryKey);
        RelationsDM->RelationConstraints->First();
        // With no primary-key constraint on the table the loop has no passes.
        if (RelationsDM->RelationConstraints->IsEmpty())
            return false;
        break;
    case FkKeysLoop:
        if (ConstraintLoop != constraintloop::None)
            throw TemplateError(QStringLiteral("Could not create Foreign Key loop inside an other constraint loop"));
        ConstraintLoop = constraintloop::ForeignKey;
        if (!CatalogueOpen())
            return false;
        RelationsDM->SelectConstraintKind(constraintkind::ForeignKey);
        break;
    case FkColnLoop:
        if (ConstraintLoop != constraintloop::ForeignKey)
            throw TemplateError(QStringLiteral("Could not create FKColumn loop outside an foreign key loop"));
        // FKCOLN reads the columns of the foreign key an enclosing FKKEYS loop is on, so it needs
        // one.
        if (!CatalogueOpen() || RelationsDM->RelationConstraints->IsEmpty())
            return false;
        break;
    case AllColLoop:
        if (!CatalogueOpen())
            return false;
        break;
    // RunLoop calls this only for the four cursor loops.
    default: return true;
    }
    data::TSqlQuery* cursor = LoopCursor(code);
    if (!cursor->Active())
        return false;
    cursor->First();
    if (cursor->IsEmpty())
        return false;
    // The first row is kept in the slot of the depth RunLoop has just entered.
    LoopPositions[LoopDepth] = cursor->GetPosition();
    return true;
}

// Moves a loop's cursor on from the row remembered for this depth; true when it
// has passed its last row.
bool AdvanceCursor(int code)
{
    if (code == FkColnLoop && ConstraintLoop != constraintloop::ForeignKey)
        throw TemplateError(QStringLiteral("Could not create FKColumn loop outside an foreign key loop"));
    data::TSqlQuery* cursor = LoopCursor(code);
    // The pass's expansion may have moved the query since the last pass, so the remembered row is
    // restored before stepping.
    cursor->SetPosition(LoopPositions[LoopDepth]);
    cursor->Next();
    if (cursor->Eof())
        return true;
    LoopPositions[LoopDepth] = cursor->GetPosition();
    return false;
}

} // namespace

// ------------------------------------------------------------------ text pieces

QStringList TextLines(const QString& text)
{
    // For "a\r\nb\rc\n" the lines are a, b, c and a final empty one; an empty text gives one empty
    // line, so joining with LinesText turns every break into CR LF.
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << text.mid(start, i - start);
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    lines << text.mid(start);
    return lines;
}

QString LinesText(const QStringList& lines) { return lines.join(kCrLf); }

QStringList CollectReferences(const QString& text)
{
    QStringList names;
    bool open = false;
    QString name;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // For "<§A§>" the '<' opens, both § are skipped, 'A' is taken and the '>' after § closes,
        // giving the name A.
        if (c == QLatin1Char('<') && i + 1 < n && text[i + 1] == SectionSign) {
            // A second opening before a close ends the collection; the names found so far are
            // still replaced.
            if (open) {
                ui::ShowMessage(kOpenMissing);
                return names;
            }
            open = true;
            name.clear();
        } else if (c == QLatin1Char('>') && i > 0 && text[i - 1] == SectionSign) {
            if (!open) {
                ui::ShowMessage(kCloseWithoutOpen);
                return names;
            }
            open = false;
            names << name;
        } else if (open && c != SectionSign && c != QLatin1Char('<') && c != QLatin1Char('>') && !c.isNull()) {
            name += c;
        }
    }
    return names;
}

QString RemovePercentConstructs(const QString& text)
{
    std::vector<std::pair<qsizetype, qsizetype>> found; // [from, to] inclusive
    qsizetype openAt = -1;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // In "(%)" the one % both opens and closes, so it counts as a whole construct.
        if (c == QLatin1Char('(') && i + 1 < n && text[i + 1] == QLatin1Char('%')) {
            // An unclosed construct stays as text; the new one counts.
            if (openAt >= 0)
                ui::ShowMessage(kOpenMissing);
            openAt = i;
        } else if (c == QLatin1Char(')') && i > 0 && text[i - 1] == QLatin1Char('%')) {
            if (openAt < 0) {
                ui::ShowMessage(kCloseWithoutOpen);
                continue;
            }
            found.emplace_back(openAt, i);
            openAt = -1;
        }
    }
    QString result = text;
    // Removing from the last construct back keeps earlier offsets valid; in "a(%x%)b" the pair 1
    // to 5 goes, leaving "ab". An unclosed "(%" stays as text.
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        result.remove(it->first, it->second - it->first + 1);
    return result;
}

bool ParseDirective(const QString& line, QString& keyword, QString& argument)
{
    // The colons may stand anywhere, so what precedes them is ignored: "-- :::repeat  allcol"
    // gives keyword REPEAT and argument ALLCOL.
    const qsizetype colons = line.indexOf(QLatin1String(":::"));
    if (colons < 0)
        return false;
    const QString rest = TrimControls(line.mid(colons + 3)).toUpper();
    // Only a space separates keyword and argument; with a tab between them both stay in the
    // keyword.
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    if (blank < 0) {
        keyword = rest;
        argument.clear();
    } else {
        keyword = rest.left(blank);
        argument = TrimControls(rest.mid(blank + 1));
    }
    return true;
}

int ArgumentCode(const QString& argument)
{
    // No argument means a loop that asks after each pass.
    if (argument.isEmpty())
        return AskingLoop;
    if (argument == QLatin1String("ALLCOL"))
        return AllColLoop;
    if (argument == QLatin1String("FKCOLN"))
        return FkColnLoop;
    if (argument == QLatin1String("PKCOLN"))
        return PkColnLoop;
    if (argument == QLatin1String("FKKEYS"))
        return FkKeysLoop;
    // Any other argument must be a whole decimal number; negative or large values pass here, and
    // ProcessLoops limits REPEAT counts.
    bool ok = false;
    const int n = argument.toInt(&ok, 10);
    if (!ok)
        throw TemplateError(QStringLiteral("'%1' is not a valid integer value").arg(argument));
    return n;
}

// ------------------------------------------------------------------ variables

const QHash<QString, QString>& LoopVariables() { return g_variables; }

QString LoopVariable(const QString& name) { return g_variables.value(name.toUpper()); }

void ResetLoopState()
{
    LoopDepth = -1;
    LoopPositions = QStringList();
    // Twenty empty slots; RunLoop grows the list when nesting goes deeper.
    LoopPositions.resize(20);
}

void ReleaseLoopState()
{
    LoopDepth = -1;
    // RunLoop still grows the emptied list on demand.
    LoopPositions.clear();
}

void SetMacroFinder(MacroFinder finder) { g_macroFinder = std::move(finder); }

void SetLoopVariables(int pass, int code)
{
    // Passes count from 1, since RunLoop increments before calling.
    SetVariable(QStringLiteral("$$rpcount."), QString::number(pass));
    SetVariable(QStringLiteral("$$table_name."), CatalogueOpen() ? data::CurrentStr(RelationsDM->Relations, "RDB$RELATION_NAME")
                                                                 : QString());
    // Variables are never removed, so names not set here keep their values from earlier passes and
    // snippets.
    if (!CatalogueOpen()) {
        SetVariable(QStringLiteral("$$pkkey_name."), QString());
        return;
    }
    auto* r = RelationsDM;
    data::TSqlQuery* cursor = LoopCursor(code);
    // The body's expansion may have moved this query; the pass's own row is read.
    if (cursor)
        cursor->SetPosition(LoopPositions[LoopDepth]);
    // Only a running PKCOLN loop gives the primary key's index a meaning.
    SetVariable(QStringLiteral("$$pkkey_name."),
                ConstraintLoop == constraintloop::PrimaryKey
                    ? data::CurrentStr(r->RelConstIndexSegInformation, "RDB$INDEX_NAME")
                    : QString());
    switch (code) {
    case AllColLoop:
        SetVariable(QStringLiteral("$$columnname."), data::CurrentStr(r->RelationFields, "RDB$FIELD_NAME"));
        break;
    case PkColnLoop:
        SetVariable(QStringLiteral("$$pcolumnname."), data::CurrentStr(r->RelConstIndexSegInformation, "RDB$FIELD_NAME"));
        break;
    case FkKeysLoop:
        SetVariable(QStringLiteral("$$fkkeyname."), data::CurrentStr(r->RelationConstraints, "RDB$INDEX_NAME"));
        SetVariable(QStringLiteral("$$fkparent."), data::CurrentStr(r->RefConstInd, "RDB$RELATION_NAME"));
        SetVariable(QStringLiteral("$$fkpkeyname."), data::CurrentStr(r->RefConstInd, "RDB$INDEX_NAME"));
        break;
    case FkColnLoop: {
        SetVariable(QStringLiteral("$$fkkeyname."), data::CurrentStr(r->RelationConstraints, "RDB$INDEX_NAME"));
        SetVariable(QStringLiteral("$$fkparent."), data::CurrentStr(r->RefConstInd, "RDB$RELATION_NAME"));
        SetVariable(QStringLiteral("$$fkpkey_name."), data::CurrentStr(r->RefConstInd, "RDB$INDEX_NAME"));
        SetVariable(QStringLiteral("$$fcolumnname."), data::CurrentStr(r->RelConstIndexSegInformation, "RDB$FIELD_NAME"));
        QString parentColumn;
        auto* segment = r->RelConstIndexSegInformation;
        auto* referenced = r->RefConstIndexSegment;
        // The parent column is the referenced index segment at the same field position as the
        // current foreign key segment; it stays empty when either query is closed, the segment
        // query is empty or no position matches.
        if (segment->Active() && !segment->IsEmpty() && referenced->Active()
            && referenced->Locate(QStringLiteral("RDB$FIELD_POSITION"),
                                  segment->FieldByName(QStringLiteral("RDB$FIELD_POSITION"))->AsVariant()))
            parentColumn = data::CurrentStr(referenced, "RDB$FIELD_NAME");
        SetVariable(QStringLiteral("$$fpcolumnname."), parentColumn);
        break;
    }
    default: break;
    }
}

QString SubstituteVariables(const QString& input)
{
    // A value may hold variables of its own, which are substituted in turn. The
    // spans of inserted values are tracked so that a value leading back to its
    // own variable is reported instead of growing forever.
    struct Span {
        QString key;
        qsizetype start;
        qsizetype end; // exclusive
    };
    std::vector<Span> spans;
    QString text = input;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(QLatin1String("$$"), from);
        if (at < 0)
            break;
        // A name runs from "$$" through the next dot, both included; a "$$" with no later dot
        // raises.
        const qsizetype dot = text.indexOf(QLatin1Char('.'), at + 2);
        if (dot < 0)
            throw TemplateError(QStringLiteral(" line end on variable ") + text.mid(at)
                                + QStringLiteral("before found \".\" "));
        const QString name = text.mid(at, dot - at + 1);
        const QString key = name.toUpper();
        const auto found = g_variables.constFind(key);
        if (found == g_variables.cend())
            throw TemplateError(QStringLiteral("no such variable ") + name);
        // A span ending at or before this name can no longer contain it.
        std::erase_if(spans, [at](const Span& s) { return s.end <= at; });
        for (const Span& s : spans) {
            // If $$A. holds "$$A.", its inserted span is 0 to 4 and the name found again at 0 to 3
            // lies inside it, so this raises instead of growing forever.
            if (s.key == key && s.start <= at && dot < s.end)
                throw TemplateError(QStringLiteral("variable ") + name + QStringLiteral(" refers to itself"));
        }
        const QString& value = *found;
        const qsizetype removed = dot - at + 1;
        text.replace(at, removed, value);
        // Spans past the replaced name shift by the change in length; a span the name cut into
        // loses the cut part.
        for (Span& s : spans) {
            if (dot >= s.end)
                s.end = at; // the name ran past this value's end: the value is done
            else if (s.start > at) {
                s.start = at + value.size(); // the name took the value's first characters
                s.end += value.size() - removed;
            } else
                s.end += value.size() - removed;
        }
        std::erase_if(spans, [](const Span& s) { return s.end <= s.start; });
        // The new value is searched from its start, so variables inside it are substituted next.
        spans.push_back({key, at, at + value.size()});
        // Nothing before the replacement can form a new pair but its last character.
        from = at > 0 ? at - 1 : 0;
    }
    return text;
}

// ------------------------------------------------------------------ expansion

QString ExpandSnippet(const QString& text)
{
    // One table per snippet: an answer serves every later reference of that name in the snippet.
    TPromptTable prompts;
    // The expansion walks the macro and snippet lists: their controls hold still.
    std::optional<data::ControlsDisabled> quiet;
    if (MacrosDM)
        quiet.emplace(std::initializer_list<data::TDataSet*>{MacrosDM->Makros, MacrosDM->Snippets});
    const int depth = LoopDepth;
    try {
        return ExpandReferences(text, prompts);
    } catch (...) {
        // An abandoned expansion leaves no loop running and all constraint kinds selected.
        g_macroStack.clear();
        LoopDepth = depth;
        if (ConstraintLoop != constraintloop::None) {
            try {
                // Errors while resetting the selection are swallowed so the first error is the one
                // rethrown.
                EndConstraintLoop();
            } catch (...) {
            }
            ConstraintLoop = constraintloop::None;
        }
        throw;
    }
}

QString ExpandReferences(const QString& text, TPromptTable& table)
{
    // Constructs are dropped after replacement, so (% ... %) brought in by a macro or an answer
    // goes too.
    return RemovePercentConstructs(ReplaceReferences(text, table));
}

QString ExpandReference(const QString& name, TPromptTable& table)
{
    QString macro;
    if (FindMacroText(name, macro)) {
        if (g_macroStack.contains(name)) {
            // With stack A, B, C and B asked again, the message shows B -> C -> B.
            QStringList chain = g_macroStack.mid(g_macroStack.indexOf(name));
            chain << name;
            throw TemplateError(QStringLiteral("Macro \"%1\" refers to itself (%2)").arg(name, chain.join(QStringLiteral(" -> "))));
        }
        g_macroStack << name;
        // Loop directives are honoured only in macro text; the loop output goes through reference
        // replacement once more, so references that appear only after expansion or substitution
        // are replaced as well.
        const QString expanded = ReplaceReferences(LinesText(ProcessLoops(TextLines(macro), table)), table);
        // Skipped when expansion throws; ExpandSnippet clears the stack then.
        g_macroStack.removeLast();
        return expanded;
    }
    const QString known = table.Value(name);
    // An empty answer counts as none, so the same name is asked for again at its next occurrence.
    if (!known.isEmpty())
        return known;
    QString value;
    if (ui::InputQuery(name, QStringLiteral("Value"), value)) {
        table.SetValue(name, value);
        return value;
    }
    // Cancelling the prompt yields an empty value and stores nothing.
    return QString();
}

QStringList ProcessLoops(const QStringList& lines, TPromptTable& table)
{
    // Each REPEAT ... END block splits the lines into before, body and after; the
    // after part is processed the same way in turn.
    QStringList result;
    QStringList rest = lines;
    while (!rest.isEmpty()) {
        enum { Before, Body, After } state = Before;
        QStringList before;
        QStringList body;
        QStringList after;
        int code = 0;
        for (const QString& line : std::as_const(rest)) {
            if (state == After) {
                after << line;
                continue;
            }
            QString keyword;
            QString argument;
            const bool directive = ParseDirective(line, keyword, argument);
            // Every directive line before the END goes to ArgumentCode, so one whose argument is
            // neither a loop keyword nor a number raises, whatever its keyword.
            const int lineCode = directive ? ArgumentCode(argument) : 0;
            if (state == Before) {
                if (directive && keyword == QLatin1String("REPEAT")) {
                    // Counts beyond 0..999 would collide with the loop kinds' codes.
                    bool numeric = false;
                    const int count = argument.toInt(&numeric, 10);
                    if (numeric && (count < 0 || count > 999))
                        throw TemplateError(QStringLiteral("'%1' is not a valid repeat count (0 to 999)").arg(argument));
                    // A count of 0 stays code 0, for which RunLoop runs no pass.
                    code = lineCode;
                    state = Body;
                } else if (directive && keyword == QLatin1String("END")) {
                    throw TemplateError(QStringLiteral(" Replace Sequence ends before it starts"));
                } else {
                    before << line;
                }
            } else {
                if (directive && keyword == QLatin1String("END"))
                    state = After;
                else if (directive && keyword == QLatin1String("REPEAT"))
                    throw TemplateError(QStringLiteral(" could not start a repeat sequence  inside a repeat sequence "));
                else
                    body << line;
            }
        }
        // The lines before a block are expanded as one text, so a reference or a percent construct
        // may span lines.
        if (!before.isEmpty())
            result << TextLines(ExpandReferences(LinesText(before), table));
        // REPEAT directly followed by END, or on the last line, has no body and yields nothing; a
        // REPEAT without END takes every later line as its body.
        if (!body.isEmpty())
            result << RunLoop(code, body, table);
        // With no REPEAT left every line went to before and after is empty, which ends the loop.
        rest = after;
    }
    return result;
}

QStringList RunLoop(int code, const QStringList& body, TPromptTable& table)
{
    QStringList generated;
    ++LoopDepth;
    if (LoopPositions.size() <= LoopDepth)
        LoopPositions.resize(LoopDepth + 1);
    // Cleared so a cursor loop that does not start leaves no row from an earlier loop at this
    // depth.
    LoopPositions[LoopDepth].clear();
    const bool constraintLoop = code == PkColnLoop || code == FkKeysLoop;
    // Code 0 runs no pass; a count n runs n passes and an asking loop at least one.
    bool any = code != 0;
    if (any && IsCursorLoop(code)) {
        any = StartCursor(code);
        if (!any && constraintLoop)
            EndConstraintLoop();
    }
    if (any) {
        const QString bodyText = LinesText(body);
        int pass = 0;
        bool last = false;
        while (!last) {
            // Answers given inside a pass are forgotten after it.
            TPromptTable scratch = table;
            QString text = ReplaceReferences(bodyText, scratch);
            ++pass;
            // Set after the body's references are expanded, so the pass count and this loop kind's
            // variables hold this loop's values, not those a nested loop set.
            SetLoopVariables(pass, code);
            if (code == AskingLoop) {
                last = !ui::Confirm(QStringLiteral("Yet another loop ?"));
            } else if (IsCursorLoop(code)) {
                // The cursor steps on before substitution, but the values were already read from
                // this pass's row.
                last = AdvanceCursor(code);
                if (last && constraintLoop)
                    EndConstraintLoop();
            } else {
                // For REPEAT 3 passes 1, 2 and 3 run, the last when pass reaches 3.
                last = pass >= code;
            }
            generated << TextLines(SubstituteVariables(text));
        }
    }
    // Not undone when a pass throws; ExpandSnippet then puts the depth back.
    --LoopDepth;
    return generated;
}
