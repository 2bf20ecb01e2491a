/*
 * Dialog that collects one new column for an existing table and turns it into a single ALTER TABLE
 * ... ADD statement. The user gives a name and either a domain or a type with length and
 * precision. A not-null flag, a default and, through the check button, a check built for a chosen
 * subject complete it. done() refuses acceptance when typed text could end the statement early, or
 * when the check was made for a different column name. ShowAddFieldDialog runs the dialog and,
 * only on acceptance, returns the column name and the text from BuildStatement.
 */
#include "FieldEditAddFrm.h"

#include "CheckPropertyFrm.h"
#include "catalogue/DMMixed.h"
#include "platform/fb/SqlNames.h"
#include "platform/ui/Prompts.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBLookupCombo.h"
#include "platform/widgets/DialogKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The type items and what each writes; Firebird knows no bare DOUBLE.
const QStringList kTypeItems = {
    QStringLiteral("BLOB"),     QStringLiteral("CHAR"),      QStringLiteral("DATE"),  QStringLiteral("VARCHAR"),
    QStringLiteral("DECIMAL"),  QStringLiteral("DOUBLE"),    QStringLiteral("FLOAT"), QStringLiteral("INTEGER"),
    QStringLiteral("SMALLINT"), QStringLiteral("TIMESTAMP"), QStringLiteral("TIME"),  QStringLiteral("BIGINT"),
    QStringLiteral("BOOLEAN"),
};

// The DOUBLE item becomes DOUBLE PRECISION; any other item or typed text passes unchanged.
QString TypeText(const QString& item)
{
    return item == QLatin1String("DOUBLE") ? QStringLiteral("DOUBLE PRECISION") : item;
}

} // namespace

// True when text contains a line break anywhere or a ';' outside single or double quotes. A quote
// opens on ' or " and closes only on the same character, so 'a;b' gives false and a;b gives true.
// An unclosed quote hides every later ';', but not a line break.
bool EndsStatement(const QString& text)
{
    QChar quote;
    for (QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar(); // a doubled quote closes and opens again
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            return true;
        }
    }
    return false;
}

TFrmFieldEditAdd::TFrmFieldEditAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmFieldEditAdd"));
    setWindowTitle(QStringLiteral("Add Field"));
    setModal(true);

    FieldNameEdit = new widgets::DBEdit(this);
    FieldNameEdit->setObjectName(QStringLiteral("FieldNameEdit"));
    FieldNameEdit->setUpperCase(true);
    FieldNameEdit->setKeyFilter(widgets::CharSet::Name);
    // Names are limited to 31 characters, typed in upper case, and only name characters are
    // accepted.
    FieldNameEdit->setMaxLength(31);
    FieldTypeEdit = new QComboBox(this);
    FieldTypeEdit->setObjectName(QStringLiteral("FieldTypeEdit"));
    FieldTypeEdit->setEditable(true);
    // Typed types are used as they are without being added to the item list.
    FieldTypeEdit->setInsertPolicy(QComboBox::NoInsert);
    FieldTypeEdit->addItems(kTypeItems);
    // Starts with no type chosen.
    FieldTypeEdit->setCurrentIndex(-1);
    FieldTypeEdit->setMaxVisibleItems(kTypeItems.size());
    // What is typed is what is written: "varchar" must not turn into the item VARCHAR.
    FieldTypeEdit->completer()->setCaseSensitivity(Qt::CaseSensitive);
    FieldLengthEdit = new widgets::DBEdit(this);
    FieldLengthEdit->setObjectName(QStringLiteral("FieldLengthEdit"));
    FieldLengthEdit->setKeyFilter(widgets::CharSet::Digits);
    FieldPrecEdit = new widgets::DBEdit(this);
    FieldPrecEdit->setObjectName(QStringLiteral("FieldPrecEdit"));
    FieldPrecEdit->setKeyFilter(widgets::CharSet::Name);
    // Room for five digits plus a 16-pixel margin, shared by the length and precision fields.
    const int numberWidth = fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16;
    FieldLengthEdit->setFixedWidth(numberWidth);
    FieldPrecEdit->setFixedWidth(numberWidth);
    FieldManCheckBox = new QCheckBox(QStringLiteral("mand."), this);
    FieldManCheckBox->setObjectName(QStringLiteral("FieldManCheckBox"));
    DMLookUp = new widgets::DBLookupCombo(this);
    DMLookUp->setObjectName(QStringLiteral("DMLookUp"));
    // A domain once picked can be taken back: the list starts with an empty entry.
    DMLookUp->setClearable(true);
    // Without MixedDM the lookup gets no source and offers no domains.
    if (MixedDM) {
        DMLookUp->setLookupDisplay(QStringLiteral("RDB$FIELD_NAME"));
        DMLookUp->setLookupSource(MixedDM->DomainsSrc);
    }
    FieldDmCheckBtn = widgets::Button(this, "FieldDmCheckBtn", QStringLiteral("Check"));
    DefaultEdit = new widgets::DBEdit(this);
    DefaultEdit->setObjectName(QStringLiteral("DefaultEdit"));

    const widgets::ButtonRow row = widgets::MakeButtonRow(this);
    BitBtn1 = row.ok;
    BitBtn2 = row.cancel;
    BitBtn3 = row.help;

    using widgets::Label;
    auto* grid = new QGridLayout;
    grid->addWidget(Label(this, QStringLiteral("Name"), FieldNameEdit, "FieldNameEditLabel"), 0, 0);
    grid->addWidget(FieldNameEdit, 0, 1, 1, 5);
    grid->addWidget(Label(this, QStringLiteral("Type"), FieldTypeEdit, "FieldTypeEditLabel"), 1, 0);
    grid->addWidget(FieldTypeEdit, 1, 1);
    grid->addWidget(Label(this, QStringLiteral("Length"), FieldLengthEdit, "FieldLengthEditLabel"), 1, 2);
    grid->addWidget(FieldLengthEdit, 1, 3);
    grid->addWidget(Label(this, QStringLiteral("Prec."), FieldPrecEdit, "FieldPrecEditLabel"), 1, 4);
    grid->addWidget(FieldPrecEdit, 1, 5);
    grid->addWidget(Label(this, QStringLiteral("Domain"), DMLookUp, "DMLookUpLabel"), 2, 0);
    grid->addWidget(DMLookUp, 2, 1);
    auto* flags = new QHBoxLayout;
    flags->addWidget(FieldManCheckBox);
    flags->addStretch(1);
    flags->addWidget(FieldDmCheckBtn);
    grid->addLayout(flags, 2, 2, 1, 4);
    grid->addWidget(Label(this, QStringLiteral("Default"), DefaultEdit, "DefaultEditLabel"), 3, 0);
    grid->addWidget(DefaultEdit, 3, 1, 1, 5);
    grid->setColumnStretch(1, 1);
    // Wide enough to show DOUBLE PRECISION, the longest type text written.
    grid->setColumnMinimumWidth(1, fontMetrics().horizontalAdvance(QStringLiteral("DOUBLE PRECISION")) + 40);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(row.layout);
    setMinimumWidth(460);

    setTabOrder(FieldNameEdit, FieldTypeEdit);
    setTabOrder(FieldTypeEdit, FieldLengthEdit);
    setTabOrder(FieldLengthEdit, FieldPrecEdit);
    setTabOrder(FieldPrecEdit, DMLookUp);
    setTabOrder(DMLookUp, FieldManCheckBox);
    setTabOrder(FieldManCheckBox, FieldDmCheckBtn);
    setTabOrder(FieldDmCheckBtn, DefaultEdit);
    setTabOrder(DefaultEdit, BitBtn1);

    connect(FieldDmCheckBtn, &QPushButton::clicked, this, &TFrmFieldEditAdd::FieldDmCheckBtnClick);
    // Clears the check state so the dialog starts without a check clause.
    FormCreate();
}

TFrmFieldEditAdd::~TFrmFieldEditAdd() = default;

void TFrmFieldEditAdd::FormCreate()
{
    FCheckText.clear();
    FCheckSubject.clear();
}

// The subject is taken from the name field on the first click and kept afterwards, so a later
// rename does not change what the check refers to; done() compares the two. The check text is
// stored with a leading space, so an empty result leaves a single space that counts as no check.
void TFrmFieldEditAdd::FieldDmCheckBtnClick()
{
    if (FCheckSubject.isEmpty())
        FCheckSubject = FieldNameEdit->text();
    if (FCheckSubject.isEmpty()) {
        ui::ShowMessage(QStringLiteral("Field name must be given to create check constraint"));
        return;
    }
    QString text;
    ShowDomainCheckDialog(FCheckSubject, text);
    FCheckText = QLatin1Char(' ') + text;
}

// Returns an empty string, after a message, when VARCHAR has no length. Table and column names are
// quoted; type, length, precision and default text go in as typed.
QString TFrmFieldEditAdd::BuildStatement(const QString& table) const
{
    const QString name = FieldNameEdit->text();
    const QString domain = DMLookUp->currentText();
    // A reserved word (POSITION) or a table named in lower case only works quoted.
    QString s = QStringLiteral("ALTER TABLE ") + fb::QuoteName(table) + QLatin1Char('\r') + QStringLiteral("    ADD ")
              + fb::QuoteName(name) + QLatin1Char(' ');
    // A picked domain replaces the type and ignores the length and precision fields.
    if (!domain.isEmpty()) {
        s += fb::QuoteName(domain);
    } else {
        const QString type = FieldTypeEdit->currentText();
        const QString length = FieldLengthEdit->text();
        const QString precision = FieldPrecEdit->text();
        s += TypeText(type);
        // Only the exact upper-case item texts get their size handling; a type typed in any other
        // case is written bare.
        if (type == QLatin1String("VARCHAR")) {
            if (length.isEmpty()) {
                ui::ShowMessage(QStringLiteral("Length needet for a varchar definition."));
                return QString();
            }
            s += QStringLiteral(" (") + length + QLatin1Char(')');
        } else if (type == QLatin1String("CHAR")) {
            s += QLatin1Char('(') + length + QLatin1Char(')');
        } else if (type == QLatin1String("DECIMAL")) {
            // Length 10 and precision 2 give (10,2); length 10 alone gives (10); precision 2 alone
            // gives (0,2); neither gives no parentheses.
            if (!length.isEmpty() && !precision.isEmpty())
                s += QLatin1Char('(') + length + QLatin1Char(',') + precision + QLatin1Char(')');
            else if (!length.isEmpty())
                s += QLatin1Char('(') + length + QLatin1Char(')');
            else if (!precision.isEmpty())
                s += QStringLiteral("(0,") + precision + QLatin1Char(')');
        }
    }
    if (!DefaultEdit->text().isEmpty())
        s += QStringLiteral(" default ") + DefaultEdit->text() + QLatin1Char(' ');
    if (FieldManCheckBox->isChecked())
        s += QStringLiteral(" NOT NULL ");
    s += FCheckText;
    s += QLatin1Char(';');
    return s;
}

// The checks run only on acceptance; returning without calling QDialog::done keeps the dialog open
// for correction. The type is checked only when no domain is picked, since otherwise it is not
// written.
void TFrmFieldEditAdd::done(int result)
{
    if (result == QDialog::Accepted) {
        // The statement runs as a script of its own: nothing typed may end it early
        // and let a second statement follow.
        if (DMLookUp->currentText().isEmpty() && EndsStatement(FieldTypeEdit->currentText())) {
            ui::ShowMessage(QStringLiteral("The type must not contain a ';' outside quotes or a line break."));
            return;
        }
        if (EndsStatement(DefaultEdit->text())) {
            ui::ShowMessage(QStringLiteral("The default value must not contain a ';' outside quotes or a line break."));
            return;
        }
        QString check = FCheckText;
        // Line breaks are removed first, so a check spread over lines passes and only a ';'
        // outside quotes is refused.
        check.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        if (EndsStatement(check)) {
            ui::ShowMessage(QStringLiteral("The check must not contain a ';' outside quotes."));
            return;
        }
        // The check names its column: made for another name it would check another column.
        if (!FCheckText.trimmed().isEmpty() && FCheckSubject != FieldNameEdit->text()) {
            ui::ShowMessage(QStringLiteral("The check was made for the field ") + FCheckSubject
                            + QStringLiteral(": give the field this name again."));
            return;
        }
    }
    QDialog::done(result);
}

void ShowAddFieldDialog(const QString& table, QString& column, QString& statement)
{
    // Both outputs are cleared first, so they are empty after cancel. After acceptance statement
    // can still be empty when BuildStatement refused, while column holds the name.
    column.clear();
    statement.clear();
    TFrmFieldEditAdd dialog(QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return;
    column = dialog.FieldNameEdit->text();
    statement = dialog.BuildStatement(table);
}
