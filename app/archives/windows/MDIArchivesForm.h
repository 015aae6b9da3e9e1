// The openers of the archive group's work windows. Each takes the right code of its
// command: it runs the rights check and returns when the check refuses; when its window is
// not open it creates it (owned by the application) into its program-wide variable, which
// the window empties when it closes, and writes the operation-log entry; then it shows the
// window, which brings an open one to the front.
#pragma once

#include <QPointer>
#include <QString>

class TMaterialTreeForm;

void OpenMaterialArchivesForm(const QString &rightCode);
void OpenScanMaterialForm(const QString &rightCode);
// Departments, store rooms, in-store and out-store types, positions, operators, material
// clerks and the opening windows (MDIArchivesForm_Basic.cpp).
void OpenDepartmentArchivesForm(const QString &rightCode);
void OpenStoreRoomArchivesForm(const QString &rightCode);
void OpenInStoreRoomStyleForm(const QString &rightCode);
void OpenOutStoreRoomStyleForm(const QString &rightCode);
void OpenStoreRoomPositionForm(const QString &rightCode);
void OpenOperatorArchivesForm(const QString &rightCode);
void OpenMaterialManArchivesForm(const QString &rightCode);
void OpenStockGoodsInitForm(const QString &rightCode);
void OpenDuesInitForm(const QString &rightCode);
void OpenInTransitGoodsInitForm(const QString &rightCode);
void OpenValuationGoodsInitForm(const QString &rightCode);
// Registers the openers above.
void RegisterBasicArchiveWindows();

// The windows the material search sends its locate message to: set when the material
// archive window and the material browse window are created; a closed window leaves its
// reference empty.
extern QPointer<TMaterialTreeForm> MaterialLocateTarget;
extern QPointer<TMaterialTreeForm> ScanMaterialLocateTarget;

// Registers the openers of this group under their names, so that the main window's
// commands and the navigation window reach them.
void RegisterArchiveWindows();
