// Filling a bill line's material part, as every entry window does: from a material picked in
// the material lookup, and from a row of a kit's contents. The kind's own fields (planned
// cost, shelf life, last price) are the window's to add.
#pragma once

class TDataSet;
struct TBillLine;
struct TCailiaoInfo;

// Code, names, size and model, the three units with their ratios and the tax rate; the line's
// unit becomes unit 1.
void FillLineFromMaterialInfo(TBillLine &line, const TCailiaoInfo &material);
// The same from the current row of a kit's contents (the material archive's columns).
void FillLineFromKitRow(TBillLine &line, const TDataSet &kitRow);
