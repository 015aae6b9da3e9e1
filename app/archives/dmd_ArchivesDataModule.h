// The archive data module: two shared queries on the main connection that the archive
// windows run their statements on and hand to the record objects they make. Services never
// use it: they take the connection they are handed and make their records on it.
//
// One instance, owned by the application and held in POSDM; the first archive window that
// is shown creates it, and it lives until the program ends. Every user closes a query with
// CloseQuery before it runs a new statement on it and again after use.
#pragma once

#include "cls_DataSet.h"

class TPOSDM {
public:
    TPOSDM();
    ~TPOSDM();
    TPOSDM(const TPOSDM &) = delete;
    TPOSDM &operator=(const TPOSDM &) = delete;

    // Look-ups of the archive windows.
    TDataSet *POSUpdate;
    // The query the archive windows hand to their record objects.
    TDataSet *POSelect;

private:
    // Binds both queries to the main connection.
    void DataModuleCreate();
};

extern TPOSDM *POSDM;

// Creates the module when POSDM is still empty; returns it.
TPOSDM *CreatePOSDM();
// Frees the module and empties POSDM (the end of the program, and tests that replace the
// main data module).
void FreePOSDM();
