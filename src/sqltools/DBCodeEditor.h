#pragma once
// A code editor bound to one text field of a data source: it shows the current
// row's text, and typing puts the dataset into edit state and writes the field
// at once. Posting is left to the navigator or the dataset's user.

#include "platform/widgets/TextFieldBinding.h"

#include <Qsci/qsciscintilla.h>

namespace data {
class TDataSource;
}

class DBCodeEditor : public QsciScintilla, public widgets::TextFieldBinding {
    Q_OBJECT
public:
    explicit DBCodeEditor(QWidget* parent = nullptr);
    ~DBCodeEditor() override;

private:
    void updateState();
};

// The font of the program's code editors: Courier New, 13 pixels high on the given
// device (96 dpi without one).
QFont CodeEditorFont(const QPaintDevice* device = nullptr);

// The settings of the program's code editors: Courier New 13 px black on white,
// line numbers, word wrap, tabs of 8; the margin line only where asked.
void SetUpCodeEditor(QsciScintilla* editor, bool marginLine);

// A read-only code editor of SQL, named `name`, whose marker 1 tints a line's background.
QsciScintilla* ReadOnlySqlView(QWidget* parent, const char* name);
// Shows `text` with the lines that `other` does not hold tinted (none when either is empty).
void ShowMarkedLines(QsciScintilla* view, const QString& text, const QString& other, const QColor& tint);
