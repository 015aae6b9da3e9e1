// The preview window's commands that store and remove print schemes and open the print
// settings: "存盘", "删除" and "参数" of its tool bar.
#pragma once

#include "LantraGlobal.h"

#include <QString>

namespace lantra {

class frmPreview;

// "存盘": asks for a name (frmPrjSave) and stores the settings under it.
LANTRA_EXPORT void keySave_Click(frmPreview &preview);
// Stores the engine's settings and the preview's columns under the name; a new name joins
// the scheme list just before "默认值" and is selected. Reports its own failure.
LANTRA_EXPORT void SaveScheme(frmPreview &preview, const QString &name);
// "删除": removes the scheme the list shows, after asking, and shows the first remaining one.
LANTRA_EXPORT void keyDelete_Click(frmPreview &preview);
// "参数": the print-settings dialog over the preview's engine.
LANTRA_EXPORT void keyPara_Click(frmPreview &preview);

} // namespace lantra
