// The layout design window "打印单据设计": users pick a bill kind and one of its layout
// projects, move and size its head cells, labels, lines and line table with the mouse or
// by typing the numbers, choose the table's columns, and save the project back.
#pragma once

#include "SorrelRender.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace mv {
class Connection;
}

namespace sorrel {

// The paper of one layout, drawn as it prints, with its items to pick and drag. A picked
// item can be moved with the mouse or the arrow keys (0.5 mm a step) and sized by the
// handle at its lower right corner or with Shift and the arrow keys; a line is moved
// whole or by either end.
class LayoutCanvas : public QWidget {
    Q_OBJECT
public:
    enum class ItemType { None, Cell, Label, Line, Table };
    struct Selection {
        ItemType type = ItemType::None;
        int index = -1;
        bool operator==(const Selection &o) const { return type == o.type && index == o.index; }
    };

    explicit LayoutCanvas(QWidget *parent = nullptr);

    // The bill being designed (its layout is edited in place); nullptr shows nothing.
    void setJob(BillJob *job);
    // Pixels to the millimetre.
    void setZoom(double pixelsPerMm);
    double zoom() const { return m_zoom; }

    Selection selection() const { return m_sel; }
    void select(const Selection &selection);
    Selection itemAt(const QPointF &widgetPos) const;

    QPointF toPage(const QPointF &widgetPos) const;
    QPointF toWidget(const QPointF &pagePos) const;
    // The rectangle of a cell, label or the table in millimetres.
    QRectF itemRect(const Selection &selection) const;
    // Redraws after the layout was changed from outside.
    void layoutEdited();

    QSize sizeHint() const override;
    static constexpr double kSnap = 0.5;

signals:
    void selectionChanged();
    void layoutChanged();
    void deleteRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Drag { None, Move, Resize, LineBegin, LineEnd };
    void setItemRect(const Selection &selection, const QRectF &rect);
    void changed();
    QRectF handleRect(const QPointF &widgetPoint) const;
    BillJob *m_job = nullptr;
    double m_zoom = 3.0;
    Selection m_sel;
    Drag m_drag = Drag::None;
    QPointF m_pressPage;
    QPointF m_pressWidget;
    bool m_moved = false;
    QRectF m_startRect;
    QPointF m_startBegin;
    QPointF m_startEnd;
    QImage m_picture;
    bool m_stale = true;
};

class SorrelDesigner : public QDialog {
    Q_OBJECT
public:
    explicit SorrelDesigner(mv::Connection &conn, QWidget *parent = nullptr);
    ~SorrelDesigner() override;

    const QList<BillKind> &kinds() const { return m_kinds; }
    // Switch to another kind or project; unsaved changes are offered for saving first.
    // False when the user chose to stay or there is no such kind or project.
    bool selectKind(const QString &invKind);
    bool selectProject(int prjNo);
    const BillKind *kind() const;
    // The project shown; nullptr when the kind has none yet.
    BillLayout *layout();
    QList<ProjectInfo> projects() const { return m_projects; }
    LayoutCanvas *canvas() const { return m_canvas; }
    bool isModified() const { return m_modified; }

    // The window's commands.
    bool save();
    bool newProject();
    bool deleteShownProject();
    void makeShownProjectCurrent();
    void addHeadCell(int dataNo);
    void addLabel(const QString &text);
    void addLine();
    void removeSelected();
    void addColumn(int dataNo);
    void removeColumn(int index);
    void moveColumn(int index, int delta);
    void setColumnWidth(int index, double width);

public slots:
    void reject() override;

private:
    void buildUi();
    void loadKind(int index);
    void loadProject(int prjNo);
    void reloadProjects(int selectPrjNo);
    bool confirmDiscard();
    void markModified();
    void showLayout();
    void showPaper();
    void fillProjectBox(int prjNo);
    void showSelection();
    void showColumns();
    void applyPaper();
    void applyItem();
    void applyColumn();
    void chooseFont();
    void askHeadCell();
    void askColumn();
    void askLabel();
    void refreshTitle();

    mv::Connection &m_conn;
    QList<BillKind> m_kinds;
    int m_kindIndex = -1;
    QList<ProjectInfo> m_projects;
    BillJob m_job;
    bool m_hasLayout = false;
    bool m_modified = false;
    bool m_filling = false;

    LayoutCanvas *m_canvas = nullptr;
    QComboBox *m_kindBox = nullptr;
    QComboBox *m_projectBox = nullptr;
    QComboBox *m_zoomBox = nullptr;
    QPushButton *m_newProject = nullptr;
    QPushButton *m_deleteProject = nullptr;
    QPushButton *m_currentProject = nullptr;
    QWidget *m_panel = nullptr;

    QLineEdit *m_prjName = nullptr;
    QComboBox *m_paper = nullptr;
    QComboBox *m_orientation = nullptr;
    QDoubleSpinBox *m_paperW = nullptr;
    QDoubleSpinBox *m_paperH = nullptr;
    QDoubleSpinBox *m_offTop = nullptr;
    QDoubleSpinBox *m_offLeft = nullptr;
    QCheckBox *m_prjPkg = nullptr;

    QLabel *m_itemKind = nullptr;
    QComboBox *m_itemData = nullptr;
    QLineEdit *m_itemText = nullptr;
    QLabel *m_capX = nullptr;
    QLabel *m_capY = nullptr;
    QLabel *m_capW = nullptr;
    QLabel *m_capH = nullptr;
    QDoubleSpinBox *m_x = nullptr;
    QDoubleSpinBox *m_y = nullptr;
    QDoubleSpinBox *m_w = nullptr;
    QDoubleSpinBox *m_h = nullptr;
    QComboBox *m_align = nullptr;
    QSpinBox *m_lineWidth = nullptr;
    QSpinBox *m_rows = nullptr;
    QPushButton *m_font = nullptr;
    QCheckBox *m_itemPkg = nullptr;

    QListWidget *m_columns = nullptr;
    QDoubleSpinBox *m_colWidth = nullptr;
    QComboBox *m_colAlign = nullptr;
    QPushButton *m_colAdd = nullptr;
    QPushButton *m_colRemove = nullptr;
    QPushButton *m_colUp = nullptr;
    QPushButton *m_colDown = nullptr;

    QLabel *m_status = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace sorrel
