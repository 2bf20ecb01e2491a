#pragma once
// The template expander: turns a snippet into text. References <§name§> stand for
// macros of the selected language or, failing that, for values the user is asked
// for; ":::REPEAT arg" / ":::END" lines in macros generate loop passes from the
// catalogue's current table; $$name. loop variables are filled in those passes;
// (% ... %) constructs are dropped from the result.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

// A fault of a template; abandons the whole expansion.
class TemplateError : public std::runtime_error {
public:
    explicit TemplateError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The section sign that marks references.
inline constexpr QChar SectionSign = QChar(0x00A7);

// Loop codes of a REPEAT argument besides a count 0..999.
enum LoopCode : int {
    AskingLoop = 1000, // no argument: "Yet another loop ?" after every pass
    AllColLoop = 4000, // ALLCOL: columns of the current table
    FkColnLoop = 5000, // FKCOLN: columns of the current foreign key
    PkColnLoop = 6000, // PKCOLN: primary-key columns
    FkKeysLoop = 7000, // FKKEYS: foreign keys of the current table
};

// Answers to prompt variables, by name without regard to case.
class TPromptTable {
public:
    QString Value(const QString& name) const { return m_values.value(name.toUpper()); }
    void SetValue(const QString& name, const QString& value) { m_values.insert(name.toUpper(), value); }
    int Count() const { return static_cast<int>(m_values.size()); }

private:
    QHash<QString, QString> m_values;
};

// ---- expansion
QString ExpandSnippet(const QString& text);
QString ExpandReferences(const QString& text, TPromptTable& table);
QString ExpandReference(const QString& name, TPromptTable& table);
QStringList ProcessLoops(const QStringList& lines, TPromptTable& table);
QStringList RunLoop(int code, const QStringList& body, TPromptTable& table);
void SetLoopVariables(int pass, int code);
QString SubstituteVariables(const QString& text);

// ---- parsing pieces
// The names of the references in order of appearance; parse faults are shown
// (not raised) and end the collection.
QStringList CollectReferences(const QString& text);
// Drops every (% ... %) construct.
QString RemovePercentConstructs(const QString& text);
// A line with ":::": the upper-cased keyword and argument after the colons.
bool ParseDirective(const QString& line, QString& keyword, QString& argument);
// The loop code of a directive's argument; raises for an argument that is
// neither a loop keyword nor a whole number.
int ArgumentCode(const QString& argument);
// Lines of a text: CR LF, CR and LF each separate two lines.
QStringList TextLines(const QString& text);
// Lines joined with CR LF between them.
QString LinesText(const QStringList& lines);

// Which constraint loop runs (ConstraintLoop): at most one at a time.
namespace constraintloop {
enum : int {
    None = 0,
    PrimaryKey = 1, // a PKCOLN loop
    ForeignKey = 2, // an FKKEYS loop (FKCOLN runs only inside one)
};
} // namespace constraintloop

// ---- state kept between expansions
// The loop variables set so far in this run (name -> value); never emptied.
const QHash<QString, QString>& LoopVariables();
QString LoopVariable(const QString& name); // empty when never set
extern int LoopDepth;                      // -1 while no loop runs
extern QStringList LoopPositions;          // cursor position per depth
extern int ConstraintLoop;                 // the constraint loop running, a constraintloop code
// Depth -1 with room for 20 depths (the snippets window opening).
void ResetLoopState();
void ReleaseLoopState();
