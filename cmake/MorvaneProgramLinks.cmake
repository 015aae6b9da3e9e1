# Which of the program's libraries each one may link: one line a library, read at the end of
# the configuration (mv_check_program_links, cmake/MorvaneLayers.cmake), which stops at a link
# between two of them that no line allows and at a library of app/ without a line. A new link
# between parts is a decision: it is written here, where the whole picture stands.

# The libraries without windows, over the core. The ledger alone writes the totals. The bills'
# library holds the bill rows' save, the numbers and the stock check that the other writers of
# stock share: the opening stock, stock-taking, purchasing and the exchange's load.
# Stock-taking runs maintenance's statements as well.
mv_program_links(MorvaneCore)
mv_program_links(MorvaneLedger MAY_LINK MorvaneCore)
mv_program_links(MorvaneBills MAY_LINK MorvaneLedger MorvaneCore)
mv_program_links(MorvaneArchives MAY_LINK MorvaneBills MorvaneCore)
mv_program_links(MorvaneStocktake MAY_LINK MorvaneLedger MorvaneBills MorvaneMaintenance MorvaneCore)
mv_program_links(MorvanePurchase MAY_LINK MorvaneBills MorvaneCore)
mv_program_links(MorvaneQueries MAY_LINK MorvaneCore)
mv_program_links(MorvaneStats MAY_LINK MorvaneLedger MorvaneCore)
mv_program_links(MorvaneMaintenance MAY_LINK MorvaneLedger MorvaneCore)
mv_program_links(MorvaneLinksCore MAY_LINK MorvaneCore)
mv_program_links(MorvaneExchange MAY_LINK MorvaneBills MorvaneLedger MorvaneCore)

# The libraries with windows: each part's windows over its own services, the shared controls
# and the core's windows; the bill windows under the windows built on bills.
mv_program_links(MorvaneControls MAY_LINK MorvaneCore)
mv_program_links(MorvaneCoreWindows MAY_LINK MorvaneControls MorvaneCore)
mv_program_links(MorvaneArchivesWindows MAY_LINK MorvaneArchives MorvaneCoreWindows MorvaneControls)
mv_program_links(MorvaneBillsWindows MAY_LINK MorvaneBills MorvaneCoreWindows MorvaneControls)
mv_program_links(MorvaneStocktakeWindows MAY_LINK MorvaneStocktake MorvaneBillsWindows MorvaneCoreWindows MorvaneControls)
mv_program_links(MorvanePurchaseWindows MAY_LINK MorvanePurchase MorvaneBillsWindows MorvaneCoreWindows MorvaneControls)
mv_program_links(MorvaneQueriesWindows MAY_LINK MorvaneQueries MorvaneCoreWindows MorvaneControls)
mv_program_links(MorvaneStatsWindows MAY_LINK MorvaneStats MorvaneBillsWindows MorvaneQueriesWindows MorvaneCoreWindows
                 MorvaneControls)
mv_program_links(MorvaneMaintenanceWindows MAY_LINK MorvaneMaintenance MorvaneCoreWindows MorvaneControls)
mv_program_links(MorvaneLinks MAY_LINK MorvaneLinksCore MorvaneCoreWindows MorvaneControls MorvaneCore)
mv_program_links(MorvaneExchangeWindows MAY_LINK MorvaneExchange MorvaneCoreWindows MorvaneControls)

# The program's shell: every part's windows.
mv_program_links(MorvaneMain
  MAY_LINK MorvaneArchivesWindows MorvaneBillsWindows MorvaneStocktakeWindows MorvanePurchaseWindows MorvaneStatsWindows
           MorvaneLinks MorvaneMaintenanceWindows MorvaneQueriesWindows MorvaneExchangeWindows MorvaneCoreWindows MorvaneCore)
