#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

// "Прочитать статистику": whole archive or a date interval, asked before every
// read from a controller. Created once; the choices persist between reads.
class TReadForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ClientWidth = 265;
    static constexpr int ClientHeight = 164;
    static constexpr int DefaultIntervalDays = 30;

    explicit TReadForm(QWidget* mainWindow);

    // Shows the dialog modally; true when confirmed with "Продолжить".
    bool Execute();

    int Confirmed = -1;
    QDate StartDay;
    QDate EndDay;
    bool WholeArchive = true;

    QRadioButton* mxFCB_ReadAll = nullptr;
    QRadioButton* mxFRB_ReadInterval = nullptr;
    QLabel* Label1 = nullptr;
    QDateEdit* mxFDTP_StartDate = nullptr;
    QLabel* Label2 = nullptr;
    QDateEdit* mxFDTP_EndDate = nullptr;
    QPushButton* FB_Continue = nullptr;
    QPushButton* FB_Cancel = nullptr;

public slots:
    void mxFRB_ReadIntervalClick();
    void FB_ContinueClick();
    void FB_CancelClick();

private:
    void FormCreate();
};
