#pragma once
// The main window: the multiple-document frame of the diagram windows, its tool
// bars, menus and status bar, and the navigator with the submodels of the open
// model and the tables of the target database.

#include "Navigator.h"
#include "diagrams/DiagramWindowIntf.h"
#include "platform/widgets/DBGrid.h"

#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <functional>

class QAction;
class QDockWidget;
class QDrag;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;
class QRadioButton;
class QSplitter;
class QToolBar;
class QToolButton;

namespace widgets {
class IncrementalSearchEdit;
}

class TfrmMain : public QMainWindow, public IDiagramHost {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    QMdiArea* MdiArea() const { return m_mdiArea; }

    // ---- navigator
    QDockWidget* NavigatorPanel;
    QSplitter* Splitter1;
    QWidget* SubModPanel;
    widgets::IncrementalSearchEdit* LocateSubModell;
    widgets::DBGrid* SubModellGrid;
    QPushButton* NewSubMBtn;
    QPushButton* DeleteSubModellBtn;
    QWidget* RelationsPanel;
    widgets::IncrementalSearchEdit* LocateRelation;
    QRadioButton* CheckAll;
    QRadioButton* CheckUsed;
    QRadioButton* CheckUnused;
    TRelationsGrid* RelationsGrid;
    QPushButton* NewRelBtn;
    QPushButton* DeleteRelBtn;

    // ---- tool bars
    QToolBar* MasterTools;
    QToolBar* DiagramTools;
    QToolButton* BtnOpenModel;
    QToolButton* NewSubModellBtn;
    QToolButton* SpeedButton4;
    QToolButton* UndoButton;
    QToolButton* EditActorBtn;
    QToolButton* SpeedButton1;
    QToolButton* AddReferenceActorBtn;
    QToolButton* SpeedButton3;
    QToolButton* ShowOverview;
    QToolButton* PrintPreviewBtn;
    QToolButton* SpeedButton6;
    QToolButton* SpeedButton2;
    QToolButton* WinTile;
    QToolButton* WinCascade;

    // ---- MainActions
    QObject* MainActions;
    QAction* OpenModellAct;
    QAction* NewSubModell;
    QAction* OpenSubModel;
    QAction* DeleteSubModel;
    QAction* SaveAllForms;
    QAction* CloseAllForms;
    QAction* DeleteRelationFromDataBase;
    QAction* DeleteForeignKeyFromDataBase;
    // Further actions of the menus and tool bars.
    QAction* UndoAct;
    QAction* EditActorAct;
    QAction* PlaceTableAct;
    QAction* AddReferenceAct;
    QAction* ZoomAct;
    QAction* OverviewAct;
    QAction* PrintPreviewAct;
    QAction* UpdateGraphicsAct;
    QAction* RedrawAct;
    QAction* TileAct;
    QAction* CascadeAct;
    QAction* NewTableAct;
    QAction* LocateTableAct;
    QAction* LocateSubmodelAct;
    QAction* FieldsInfoAct;
    QAction* IndexInfoAct;
    QAction* PrimaryKeyInfoAct;
    QAction* ForeignKeyInfoAct;
    QAction* DependenciesAct; // of the current table; the navigator's popup holds it
    QAction* SqlEditorAct;
    QAction* SnippetsAct;
    QAction* CompareSchemasAct;
    QAction* DocumentModelAct;
    QAction* HelpAct;
    QAction* AboutAct;
    QAction* ExitAct;

    // The seven key marker pictures, by key marker code, for the table shapes.
    QList<QPixmap> Images;

    // Status bar fields.
    QLabel* StatusModel;
    QLabel* StatusVersion;
    QLabel* StatusUser;
    QLabel* StatusDatabase;

    // A login closed with OK: the model-dependent parts come alive.
    void ModelOpened();

    // ---- handlers
    void OpenModellActExecute();
    void NewSubModellExecute();
    void OpenSubModelExecute();
    void DeleteSubModellBtnClick();
    // False when a diagram could not be saved (its window said why).
    bool SaveAllFormsExecute();
    void CloseAllFormsExecute();
    // Asks for a folder and writes the open model's data dictionary there; says how it went.
    void DocumentModelActExecute();
    // The target's data dictionary with the model's diagrams (open windows saved first)
    // into `folder`; `report` is what the user is told.
    bool DocumentModel(const QString& folder, QString& report);
    void CheckAllClick();
    void CheckUsedClick();
    void CheckUnusedClick();
    void NewRelBtnClick();
    void DeleteRelBtnClick();
    // On the catalogue's current table / foreign key (the diagram windows' menus).
    void DeleteRelationFromDataBaseExecute();
    void DeleteForeignKeyFromDataBaseExecute();
    void EditActorBtnClick();
    void SpeedButton1Click();
    void AddReferenceActorBtnClick();
    void SpeedButton3Click();
    void ShowOverviewClick();
    void SpeedButton6Click();
    void SpeedButton2Click();
    // One above the other, each as wide as the area.
    void WinTileClick();
    // Side by side, each as high as the area.
    void WinCascadeClick();

    // ---- IDiagramHost
    QList<IDiagramWindow*> DiagramWindows() const override;
    IDiagramWindow* ActiveDiagramWindow() const override;
    int OpenModellId() const override { return m_openModellId; }

    bool ModelIsOpen() const { return m_openModellId >= 0; }
    // The window of a submodel, by exact name; nullptr when it is not open.
    IDiagramWindow* FindDiagramWindow(const QString& submodel) const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildActions();
    void buildToolBars();
    void buildMenus();
    void buildNavigator();
    void buildStatusBar();
    void updateActions();
    void updateStatus();
    QMdiSubWindow* addDiagramWindow(IDiagramWindow* window, const QString& name);
    void forgetGeometry(QMdiSubWindow* sub);
    void withActiveDiagram(const std::function<void(IDiagramWindow*)>& step);
    void arrange(bool oneAboveTheOther);
    void showSqlEditor();
    void showSnippets();
    void showAbout();

    QMdiArea* m_mdiArea;
    int m_openModellId = -1;
    // Where each submodel's window was, for reopening it in the same place in this run.
    QHash<QString, QRect> m_windowPlaces;
};

extern TfrmMain* frmMain;
