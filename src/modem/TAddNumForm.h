#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "Добавить номер": asks for a phone number and its short description.
// Created once; the fields are emptied each time it is shown.
class TAddNumForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAddNumForm(QWidget* mainWindow);

    // Shows the dialog modally; true when closed with "Добавить". The caller
    // then reads E_Num and E_Description.
    bool Execute();

    bool Added = false;

    QLabel* Label1 = nullptr;
    QLineEdit* E_Num = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* E_Description = nullptr;
    QPushButton* FB_Add = nullptr;
    QPushButton* FlatButton1 = nullptr;

public slots:
    void FB_AddClick();
    void FlatButton1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
};
