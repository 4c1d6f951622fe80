#pragma once

#include "PortMap.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

// "Порты": the serial devices present and what each of COM1..COM16 names now;
// assigning a device to a COM number writes its ports/COMn link, removing the
// assignment deletes the link. The main
// window's port list itself stays COM1..COM16.
class TPortMapForm : public QDialog
{
    Q_OBJECT
public:
    enum DeviceColumn { DeviceName, DeviceNode };
    enum PortColumn { PortName, PortDevice, PortState };

    TPortMapForm(const QString& programDir, QWidget* mainWindow);

    // Where devices are looked for; tests give trees of their own.
    void setDeviceRoots(const QString& devRoot, const QString& byIdRoot);

    // Lists the devices and the ports afresh, then shows the window modally.
    void ShowModal();

    QLabel* L_Devices = nullptr;
    QTableView* Grid_Devices = nullptr;
    QLabel* L_Ports = nullptr;
    QTableView* Grid_Ports = nullptr;
    QLabel* L_States = nullptr; // what "назначен", "по умолчанию" and "отсутствует" mean
    QPushButton* FB_Assign = nullptr;
    QPushButton* FB_Unassign = nullptr;
    QPushButton* FB_Refresh = nullptr;
    QPushButton* FB_Close = nullptr;

    QStandardItemModel* devices() const { return m_devices; }
    QStandardItemModel* ports() const { return m_ports; }

public slots:
    void FB_AssignClick();
    void FB_UnassignClick();
    void FB_RefreshClick();

private:
    void fillDevices();
    void fillPorts();
    int selectedRow(const QTableView* view) const;

    QString m_programDir;
    QString m_devRoot = QStringLiteral("/dev");
    QString m_byIdRoot = QStringLiteral("/dev/serial/by-id");
    QStandardItemModel* m_devices = nullptr;
    QStandardItemModel* m_ports = nullptr;
};
