/*
 * Moves a submodel's stored diagram blob into a diagram box and back. box->Stream keeps the stamp
 * of the stream last loaded or saved, whether the stored stream was refused, and why. Loading
 * reads the blob afresh; an empty, unreadable or failing read leaves an empty picture. Saving
 * reads the stored header and compares its stamp with the kept one, asks before overwriting a
 * refused stream or someone else's later save, then writes under a new stamp and keeps it.
 */
#include "StoredDiagram.h"

#include "DiagramRecords.h"
#include "TableShapes.h"
#include "platform/diagram/DiagramBox.h"
#include "platform/ui/Prompts.h"

using dc::TDCDiagramBox;

namespace {

QString notFound(const QString& submodel) { return QStringLiteral("Error, could not locate Submodel ") + submodel; }

// Clearing drops the style library too, so the table template is put back when one exists.
void emptyPicture(TDCDiagramBox* box)
{
    box->Clear();
    if (TabellenTemplate)
        box->setStyleLibrary(*TabellenTemplate);
}

} // namespace

bool LoadSubmodelDiagram(TDCDiagramBox* box, const QString& submodel)
{
    QByteArray bytes;
    bool found = false;
    try {
        found = ReadStoredDiagram(submodel, bytes);
    } catch (const std::exception& e) {
        emptyPicture(box);
        // Marked as refused, so a later save asks before replacing what is stored.
        box->Stream = {{}, true, QString::fromUtf8(e.what())};
        ui::ShowMessage(QStringLiteral("The diagram of submodel %1 cannot be read: %2").arg(submodel, box->Stream.reason));
        return false;
    }
    if (!found) {
        ui::ShowMessage(notFound(submodel));
        return false;
    }
    bool ok = true;
    if (bytes.isEmpty()) {
        emptyPicture(box);
        // Nothing stored gives an empty stamp and no refusal.
        box->Stream = {};
    } else {
        QString reason;
        dc::TDCStreamHeader header;
        if (box->LoadFromStream(bytes, reason, &header)) {
            // This stamp is what the next save compares the stored header against.
            box->Stream = {header.stamp, false, {}};
        } else {
            emptyPicture(box);
            box->Stream = {{}, true, reason};
            ui::ShowMessage(QStringLiteral("The stored diagram of submodel %1 cannot be shown: %2.").arg(submodel, reason));
            ok = false;
        }
    }
    // New objects get ids above every id the submodel's rows carry.
    box->ReserveIds(HighestRecordId(submodel));
    box->Redraw();
    return ok;
}

bool SaveSubmodelDiagram(TDCDiagramBox* box, const QString& submodel)
{
    QByteArray stored;
    bool found = false;
    try {
        found = ReadStoredDiagram(submodel, stored);
    } catch (const std::exception& e) {
        ui::ShowMessage(QStringLiteral("The diagram of submodel %1 could not be saved: %2").arg(submodel, QString::fromUtf8(e.what())));
        return false;
    }
    if (!found) {
        ui::ShowMessage(notFound(submodel));
        return false;
    }
    // A refused stream is overwritten only on Yes. If the stored blob has since become empty, the
    // save goes ahead without asking.
    if (box->Stream.refused && !stored.isEmpty()) {
        if (!ui::Confirm(QStringLiteral("The stored diagram of submodel %1 could not be read when it was opened (%2). "
                                        "Replace it with the diagram shown now?")
                             .arg(submodel, box->Stream.reason)))
            return false;
    } else if (!stored.isEmpty()) {
        // Someone saved since this picture was loaded or last saved here.
        dc::TDCStreamHeader header;
        QString reason;
        const bool readable = dc::ReadDiagramHeader(stored, header, reason);
        // An unreadable header counts as another user's save, the same as a stamp that differs
        // from the one loaded or last written here.
        if (!readable || header.stamp != box->Stream.stamp) {
            if (!ui::Confirm(QStringLiteral("Submodel %1 was saved by another user after it was opened here. "
                                            "Overwrite that diagram with this one?")
                                 .arg(submodel))) {
                // After a No, the user may reload the stored picture; the save fails either way.
                if (ui::Confirm(QStringLiteral("Load the diagram of submodel %1 as it was saved?").arg(submodel)))
                    LoadSubmodelDiagram(box, submodel);
                return false;
            }
        }
    }
    // A fresh stamp for every save, so the next save can tell its own write from anyone else's.
    const QUuid stamp = QUuid::createUuid();
    const QByteArray bytes = box->SaveToStream(TabellenTemplate, stamp);
    QString error;
    if (!WriteStoredDiagram(submodel, bytes, error)) {
        ui::ShowMessage(QStringLiteral("The diagram of submodel %1 could not be saved: %2").arg(submodel, error));
        return false;
    }
    // Recorded only after the write succeeded.
    box->Stream = {stamp, false, {}};
    return true;
}
