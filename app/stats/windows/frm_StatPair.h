// What a statistics pair's result window adds to the result-window base for the condition
// routine (MDIStatForm.h): its dialog class, its one instance, the search button that
// reopens the dialog in mode 2, and the saved conditions written back into the dialog.
#pragma once

#include "MDIStatForm.h"
#include "frm_StatCondition.h"
#include "frm_StatResult.h"

#include <QPointer>

template <class Self, class DialogT>
class TStatPairWindow : public TfrmStatResult {
public:
    using Dialog = DialogT;
    using TfrmStatResult::TfrmStatResult;

    static QPointer<Self> &Instance()
    {
        static QPointer<Self> window;
        return window;
    }
    static Dialog *MakeDialog() { return new Dialog(); }
    void btnSearchClick() override { ShowStatCondition<Self>(2); }
    void FillDialog(Dialog &dialog) const { FillConditions(dialog); }
};
