#pragma once

#include "ArchiveRecords.h"
#include "TReadForm.h"

#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>

// Answers the interval dialog of "Прочитать статистику" as a user would: the
// whole archive, or the interval's first and last day; then "Продолжить".
inline void answerReadInterval(TReadForm& dialog, const ReadInterval& interval = {})
{
    if (interval.wholeArchive) {
        dialog.mxFCB_ReadAll->click();
    } else {
        dialog.mxFRB_ReadInterval->click();
        dialog.mxFDTP_StartDate->setDate(interval.startDay);
        dialog.mxFDTP_EndDate->setDate(interval.endDay);
    }
    dialog.FB_Continue->click();
}
