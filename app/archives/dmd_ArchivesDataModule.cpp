/*
 * Creates, hands out and frees the one shared pair of archive queries.
 */
#include "dmd_ArchivesDataModule.h"

#include "dmd_DataModule.h"

TPOSDM *POSDM = nullptr;

TPOSDM::TPOSDM() : POSUpdate(new TDataSet), POSelect(new TDataSet)
{
    DataModuleCreate();
}

TPOSDM::~TPOSDM()
{
    delete POSUpdate;
    delete POSelect;
}

void TPOSDM::DataModuleCreate()
{
    // Bound only at construction, so DM must exist before the module is created.
    mv::Connection *conn = DM ? &DM->g_conn : nullptr;
    POSUpdate->setConnection(conn);
    POSelect->setConnection(conn);
}

TPOSDM *CreatePOSDM()
{
    if (!POSDM)
        POSDM = new TPOSDM;
    return POSDM;
}

void FreePOSDM()
{
    delete POSDM;
    POSDM = nullptr;
}
